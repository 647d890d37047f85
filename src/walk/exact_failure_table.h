#pragma once
// The complete search's failure table: per position, the set of remaining ply counts with
// which it was searched to the end without a solution. A position is cut only when it failed
// with exactly the plies now left, which is a proof; a failure with more plies left says
// nothing, since the target may be reached early and then left.
//
// Layout: buckets of four 16-byte entries, one cache line each. An entry holds a bit set of
// remaining depths (bit r / 2: all depths of one position share the parity of the side to
// move) and the key XOR that set, so a reader that meets a half-written entry from another
// thread sees a mismatch and takes it as absent: sound, only a fact lost. No locks on a probe.
//
// Size: the table starts on a prefix of its memory (one huge page) and grows, four times
// larger at a time up to the whole, when a store finds its bucket full: a short search then
// touches, and pays the first touch of, only the memory it uses. Growing moves each entry to the
// bucket of its key under the larger mask, keeping the entries of each bucket in their order,
// and happens before any eviction; so a table that grew holds, bucket for bucket and way for way,
// what the whole table would hold, and one search on it cuts, stores and evicts exactly as on
// the whole table. With threads, a probe during a growth may miss or lose a fact: sound.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "walk/search_tables.h"

namespace quenlor {

class ExactFailureTable {
 public:
  // Depths from this many plies up are not kept (such searches never cut on them).
  static constexpr int64_t MAX_KEPT_REMAIN = 128;
  static constexpr int64_t ENTRY_BYTES = 16;

  // Uses up to memory_mb megabytes, rounded down to a power of two of buckets (and to half
  // the machine's memory); none at all for 0 or less. When the system refuses that much (a
  // limit on the address space, as clusters set), the largest half, quarter, ... it grants.
  explicit ExactFailureTable(int64_t memory_mb);
  ~ExactFailureTable();
  ExactFailureTable(const ExactFailureTable&) = delete;
  ExactFailureTable& operator=(const ExactFailureTable&) = delete;

  bool failed(uint64_t key, int64_t remain, TableCounters& counters) const;
  void record(uint64_t key, int64_t remain, TableCounters& counters);
  void prefetch(uint64_t key) const {
    if (buckets_) __builtin_prefetch(&buckets_[key & mask_.load(std::memory_order_relaxed)]);
  }
  // Every fact held, as (key, depth set) to `take`, read while the walkers may store: a fact
  // being moved by a growth may be missed or met twice, a torn entry reads as another key's,
  // as on a probe. For a checkpoint, so that a resumed search need not prove them again.
  template <typename Take>
  void for_each_fact(Take take) const {
    if (!buckets_) return;
    const uint64_t mask = mask_.load(std::memory_order_acquire);
    for (uint64_t b = 0; b <= mask; ++b)
      for (const Entry& e : buckets_[b].entries) {
        const uint64_t depths = e.depths.load(std::memory_order_relaxed);
        if (depths != 0) take(e.check.load(std::memory_order_relaxed) ^ depths, depths);
      }
  }
  // Takes a fact a checkpoint kept (its depth set as for_each_fact gave it), before the search
  // walks: as a store would, uncounted.
  void take_fact(uint64_t key, uint64_t depths);

  // The whole table's entries, grown to or not.
  int64_t capacity() const { return buckets_ ? int64_t(full_mask_ + 1) * WAYS : 0; }
  // The entries of the part in use.
  int64_t used_capacity() const { return buckets_ ? int64_t(mask_.load() + 1) * WAYS : 0; }
  // The memory the table holds, and whether the system gave less than the size asked.
  std::size_t bytes() const { return bytes_; }
  bool reduced() const { return reduced_; }

 private:
  static constexpr int WAYS = 4;
  struct Entry {
    std::atomic<uint64_t> check;   // key ^ depths
    std::atomic<uint64_t> depths;  // 0: empty
  };
  struct alignas(64) Bucket {
    Entry entries[WAYS];
  };

  // Grows the part in use past `mask` (unless another thread already did).
  void grow(uint64_t mask);
  // The entry of the bucket that holds `key` (`matched`), else the one a store takes: an empty
  // entry, or the one whose deepest failure saves the least work (`full`: it holds a fact).
  static Entry* place_for(Bucket& b, uint64_t key, bool& matched, bool& full);

  Bucket* buckets_ = nullptr;
  std::atomic<uint64_t> mask_ = 0;  // of the part in use
  uint64_t full_mask_ = 0;
  std::size_t bytes_ = 0;
  bool reduced_ = false;
  std::mutex growing_;
};

}  // namespace quenlor
