#pragma once
// The complete search's failure table: per position, the set of remaining ply counts with
// which it was searched to the end without a solution. A position is cut only when it failed
// with exactly the plies now left, which is a proof; a failure with more plies left says
// nothing, since the target may be reached early and then left.
//
// Layout: buckets of four 16-byte entries, one cache line each. An entry holds a bit set of
// remaining depths (bit r / 2: all depths of one position share the parity of the side to
// move) and the key XOR that set, so a reader that meets a half-written entry from another
// thread sees a mismatch and takes it as absent: sound, only a fact lost. No locks.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "walk/search_tables.h"

namespace quenlor {

class ExactFailureTable {
 public:
  // Depths from this many plies up are not kept (such searches never cut on them).
  static constexpr int64_t MAX_KEPT_REMAIN = 128;
  static constexpr int64_t ENTRY_BYTES = 16;

  // Uses up to memory_mb megabytes, rounded down to a power of two of buckets (and to half
  // the machine's memory); none at all for 0 or less.
  explicit ExactFailureTable(int64_t memory_mb);
  ~ExactFailureTable();
  ExactFailureTable(const ExactFailureTable&) = delete;
  ExactFailureTable& operator=(const ExactFailureTable&) = delete;

  bool failed(uint64_t key, int64_t remain, TableCounters& counters) const;
  void record(uint64_t key, int64_t remain, TableCounters& counters);
  void prefetch(uint64_t key) const {
    if (buckets_) __builtin_prefetch(&buckets_[key & mask_]);
  }
  int64_t capacity() const { return buckets_ ? int64_t(mask_ + 1) * WAYS : 0; }

 private:
  static constexpr int WAYS = 4;
  struct Entry {
    std::atomic<uint64_t> check;   // key ^ depths
    std::atomic<uint64_t> depths;  // 0: empty
  };
  struct alignas(64) Bucket {
    Entry entries[WAYS];
  };

  Bucket* buckets_ = nullptr;
  uint64_t mask_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace quenlor
