#include "walk/exact_failure_table.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>

namespace quenlor {

namespace {

uint64_t depth_bit(int64_t remain) { return uint64_t(1) << (remain >> 1); }

bool kept(int64_t remain) { return remain >= 0 && remain < ExactFailureTable::MAX_KEPT_REMAIN; }

}  // namespace

ExactFailureTable::ExactFailureTable(int64_t memory_mb) {
  if (memory_mb <= 0) return;
  const double machine = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
  const double budget = std::min(double(memory_mb) * 1024 * 1024, machine / 2);
  if (budget < double(sizeof(Bucket))) return;
  const uint64_t buckets = std::bit_floor(uint64_t(budget / double(sizeof(Bucket))));
  bytes_ = buckets * sizeof(Bucket);
  // Anonymous pages arrive zeroed (every entry empty) and are backed only once touched.
  void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    bytes_ = 0;
    return;
  }
  madvise(p, bytes_, MADV_HUGEPAGE);
  buckets_ = static_cast<Bucket*>(p);
  mask_ = buckets - 1;
}

ExactFailureTable::~ExactFailureTable() {
  if (buckets_) munmap(buckets_, bytes_);
}

bool ExactFailureTable::failed(uint64_t key, int64_t remain, TableCounters& counters) const {
  ++counters.tt_lookups;
  if (!buckets_ || !kept(remain)) return false;
  const Bucket& b = buckets_[key & mask_];
  for (const Entry& e : b.entries) {
    const uint64_t depths = e.depths.load(std::memory_order_relaxed);
    if (depths == 0 || (e.check.load(std::memory_order_relaxed) ^ depths) != key) continue;
    if (!(depths & depth_bit(remain))) return false;
    ++counters.tt_hits;
    return true;
  }
  return false;
}

void ExactFailureTable::record(uint64_t key, int64_t remain, TableCounters& counters) {
  if (!buckets_ || !kept(remain)) return;
  Bucket& b = buckets_[key & mask_];
  Entry* victim = nullptr;
  int victim_top = 64;
  for (Entry& e : b.entries) {
    const uint64_t depths = e.depths.load(std::memory_order_relaxed);
    if (depths != 0 && (e.check.load(std::memory_order_relaxed) ^ depths) == key) {
      const uint64_t grown = depths | depth_bit(remain);
      if (grown == depths) return;
      e.depths.store(grown, std::memory_order_relaxed);
      e.check.store(key ^ grown, std::memory_order_relaxed);
      ++counters.tt_store_updates;
      return;
    }
    // The victim is an empty entry, else the one whose deepest failure saves the least work.
    const int top = depths == 0 ? -1 : 63 - std::countl_zero(depths);
    if (top < victim_top) {
      victim = &e;
      victim_top = top;
    }
  }
  ++counters.tt_stores;
  if (victim_top >= 0) ++counters.tt_evictions;
  const uint64_t depths = depth_bit(remain);
  victim->depths.store(depths, std::memory_order_relaxed);
  victim->check.store(key ^ depths, std::memory_order_relaxed);
}

}  // namespace quenlor
