#include "walk/exact_failure_table.h"

#include <algorithm>
#include <bit>

#include "platform/large_pages.h"
#include "platform/machine.h"

namespace quenlor {

namespace {

uint64_t depth_bit(int64_t remain) { return uint64_t(1) << (remain >> 1); }

bool kept(int64_t remain) { return remain >= 0 && remain < ExactFailureTable::MAX_KEPT_REMAIN; }

// The part a table starts on: one huge page of buckets.
constexpr uint64_t FIRST_BUCKETS = (uint64_t(2) << 20) / 64;
constexpr int GROWTH_SHIFT = 2;  // four times larger at a time

}  // namespace

ExactFailureTable::ExactFailureTable(int64_t memory_mb) {
  if (memory_mb <= 0) return;
  const double machine = double(platform::total_memory_bytes());
  const double budget = std::min(double(memory_mb) * 1024 * 1024, machine / 2);
  if (budget < double(sizeof(Bucket))) return;
  uint64_t buckets = std::bit_floor(uint64_t(budget / double(sizeof(Bucket))));
  // The memory arrives zeroed (every entry empty) and is backed only once touched. A search
  // without its table runs many times longer: a smaller table is far better than none.
  void* p = nullptr;
  for (; buckets > 0; buckets >>= 1, reduced_ = true)
    if ((p = platform::reserve_table_memory(buckets * sizeof(Bucket))) != nullptr) break;
  if (!p) return;
  bytes_ = buckets * sizeof(Bucket);
  buckets_ = static_cast<Bucket*>(p);
  full_mask_ = buckets - 1;
  mask_ = std::min(buckets, FIRST_BUCKETS) - 1;
}

ExactFailureTable::~ExactFailureTable() {
  if (buckets_) platform::release_table_memory(buckets_, bytes_);
}

bool ExactFailureTable::failed(uint64_t key, int64_t remain, TableCounters& counters) const {
  ++counters.tt_lookups;
  if (!buckets_ || !kept(remain)) return false;
  const Bucket& b = buckets_[key & mask_.load(std::memory_order_relaxed)];
  for (const Entry& e : b.entries) {
    const uint64_t depths = e.depths.load(std::memory_order_relaxed);
    if (depths == 0 || (e.check.load(std::memory_order_relaxed) ^ depths) != key) continue;
    if (!(depths & depth_bit(remain))) return false;
    ++counters.tt_hits;
    return true;
  }
  return false;
}

ExactFailureTable::Entry* ExactFailureTable::place_for(Bucket& b, uint64_t key, bool& matched, bool& full) {
  Entry* victim = nullptr;
  int victim_top = 64;
  for (Entry& e : b.entries) {
    const uint64_t depths = e.depths.load(std::memory_order_relaxed);
    if (depths != 0 && (e.check.load(std::memory_order_relaxed) ^ depths) == key) {
      matched = true;
      return &e;
    }
    // The victim is an empty entry, else the one whose deepest failure saves the least work.
    const int top = depths == 0 ? -1 : 63 - std::countl_zero(depths);
    if (top < victim_top) {
      victim = &e;
      victim_top = top;
    }
  }
  matched = false;
  full = victim_top >= 0;
  return victim;
}

void ExactFailureTable::record(uint64_t key, int64_t remain, TableCounters& counters) {
  if (!buckets_ || !kept(remain)) return;
  const uint64_t mask = mask_.load(std::memory_order_acquire);
  bool matched = false, full = false;
  Entry* e = place_for(buckets_[key & mask], key, matched, full);
  if (matched) {
    const uint64_t depths = e->depths.load(std::memory_order_relaxed);
    const uint64_t grown = depths | depth_bit(remain);
    if (grown == depths) {
      ++counters.tt_proved_again;
      return;
    }
    e->depths.store(grown, std::memory_order_relaxed);
    e->check.store(key ^ grown, std::memory_order_relaxed);
    ++counters.tt_store_updates;
    return;
  }
  if (full && mask < full_mask_) {
    // Full, and the table may still grow: grow instead of evicting.
    grow(mask);
    record(key, remain, counters);
    return;
  }
  ++counters.tt_stores;
  if (full) ++counters.tt_evictions;
  const uint64_t depths = depth_bit(remain);
  e->depths.store(depths, std::memory_order_relaxed);
  e->check.store(key ^ depths, std::memory_order_relaxed);
}

void ExactFailureTable::take_fact(uint64_t key, uint64_t depths) {
  if (!buckets_ || depths == 0) return;
  const uint64_t mask = mask_.load(std::memory_order_acquire);
  bool matched = false, full = false;
  Entry* e = place_for(buckets_[key & mask], key, matched, full);
  if (matched) depths |= e->depths.load(std::memory_order_relaxed);
  if (!matched && full && mask < full_mask_) {
    grow(mask);
    take_fact(key, depths);
    return;
  }
  e->depths.store(depths, std::memory_order_relaxed);
  e->check.store(key ^ depths, std::memory_order_relaxed);
}

void ExactFailureTable::grow(uint64_t mask) {
  std::lock_guard lock(growing_);
  if (mask_.load(std::memory_order_relaxed) != mask) return;  // another thread grew it
  const uint64_t grown = std::min(full_mask_, ((mask + 1) << GROWTH_SHIFT) - 1);
  // An entry of bucket b moves to bucket key & grown, which is b or one never used yet; those
  // that move and those that stay keep their order, filling their buckets from the first way as
  // the whole table would have been filled.
  for (uint64_t b = 0; b <= mask; ++b) {
    Entry* entries = buckets_[b].entries;
    int kept_ways = 0;
    for (int w = 0; w < WAYS; ++w) {
      const uint64_t depths = entries[w].depths.load(std::memory_order_relaxed);
      if (depths == 0) continue;
      const uint64_t check = entries[w].check.load(std::memory_order_relaxed);
      const uint64_t to = (check ^ depths) & grown;
      Entry* dest = nullptr;
      if (to == b) {
        dest = &entries[kept_ways++];
      } else {
        for (Entry& e : buckets_[to].entries)
          if (e.depths.load(std::memory_order_relaxed) == 0) {
            dest = &e;
            break;
          }
      }
      if (dest != &entries[w]) {
        entries[w].depths.store(0, std::memory_order_relaxed);
        if (dest) {
          dest->depths.store(depths, std::memory_order_relaxed);
          dest->check.store(check, std::memory_order_relaxed);
        }
      }
    }
  }
  mask_.store(grown, std::memory_order_release);
}

}  // namespace quenlor
