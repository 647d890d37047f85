// The complete search's failure table starts on a prefix of its memory and grows; these tests
// hold it to what the whole table would do.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "walk/exact_failure_table.h"

namespace quenlor {
namespace {

// The whole table as plainly as it can be written: buckets of four ways by key & mask, filled
// from the first way, a full bucket giving up the entry whose deepest failure is shallowest.
class WholeTable {
 public:
  explicit WholeTable(uint64_t mask) : mask_(mask) {}

  bool failed(uint64_t key, int64_t remain, TableCounters& c) {
    ++c.tt_lookups;
    for (const Way& w : buckets_[key & mask_])
      if (w.depths && w.key == key) {
        if (!(w.depths & bit(remain))) return false;
        ++c.tt_hits;
        return true;
      }
    return false;
  }
  void record(uint64_t key, int64_t remain, TableCounters& c) {
    std::array<Way, 4>& b = buckets_[key & mask_];
    for (Way& w : b)
      if (w.depths && w.key == key) {
        if (w.depths & bit(remain)) return;
        w.depths |= bit(remain);
        ++c.tt_store_updates;
        return;
      }
    int victim = 0, victim_top = 64;
    for (int i = 0; i < 4; ++i) {
      const int top = b[std::size_t(i)].depths == 0 ? -1 : 63 - __builtin_clzll(b[std::size_t(i)].depths);
      if (top < victim_top) victim = i, victim_top = top;
    }
    ++c.tt_stores;
    if (victim_top >= 0) ++c.tt_evictions;
    b[std::size_t(victim)] = {key, bit(remain)};
  }

 private:
  struct Way {
    uint64_t key = 0, depths = 0;
  };
  static uint64_t bit(int64_t remain) { return uint64_t(1) << (remain >> 1); }
  uint64_t mask_;
  std::map<uint64_t, std::array<Way, 4>> buckets_;
};

// Keys crowded onto few buckets, whose index bits lie both inside the first prefix and above
// it, so that buckets fill, the table grows twice and then, whole, evicts.
uint64_t crowded_key(std::mt19937_64& rng) {
  const uint64_t r = rng();
  const uint64_t index = (r & 3) | ((r >> 2 & 31) << 14);  // bits 0-1 and 14-18
  return (r & ~uint64_t(0x7ffff)) | index;
}

TEST(FailureTableGrowthTest, CutsStoresAndEvictsAsTheWholeTable) {
  ExactFailureTable table(32);  // 524,288 buckets; it starts on 32,768
  const uint64_t whole_mask = uint64_t(table.capacity() / 4) - 1;
  ASSERT_EQ(whole_mask, (uint64_t(1) << 19) - 1);
  WholeTable whole(whole_mask);
  TableCounters got, want;
  std::mt19937_64 rng(23);
  std::vector<uint64_t> keys;
  for (int i = 0; i < 3000; ++i) keys.push_back(crowded_key(rng));
  const int64_t first = table.used_capacity();
  std::vector<int64_t> sizes{first};
  for (int step = 0; step < 40000; ++step) {
    const uint64_t key = keys[rng() % keys.size()];
    const int64_t remain = int64_t(rng() % 24);
    if (rng() % 3 == 0) {
      ASSERT_EQ(table.failed(key, remain, got), whole.failed(key, remain, want)) << step;
    } else {
      table.record(key, remain, got);
      whole.record(key, remain, want);
    }
    if (table.used_capacity() != sizes.back()) sizes.push_back(table.used_capacity());
    // Nothing is evicted while the table may still grow.
    if (got.tt_evictions > 0) {
      ASSERT_EQ(table.used_capacity(), table.capacity());
    }
  }
  EXPECT_EQ(got.tt_lookups, want.tt_lookups);
  EXPECT_EQ(got.tt_hits, want.tt_hits);
  EXPECT_EQ(got.tt_stores, want.tt_stores);
  EXPECT_EQ(got.tt_store_updates, want.tt_store_updates);
  EXPECT_EQ(got.tt_evictions, want.tt_evictions);
  EXPECT_EQ(sizes, (std::vector<int64_t>{first, first * 4, first * 16}));
  EXPECT_GT(got.tt_hits, 300);
  EXPECT_GT(got.tt_evictions, 1000);
}

TEST(FailureTableGrowthTest, ASmallTableIsWholeFromTheStart) {
  ExactFailureTable table(1);
  EXPECT_EQ(table.used_capacity(), table.capacity());
  ExactFailureTable large(64);
  EXPECT_EQ(large.capacity(), 16 * large.used_capacity() * 2);
}

}  // namespace
}  // namespace quenlor
