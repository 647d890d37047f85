#include <gtest/gtest.h>

#include "walk/search_tables.h"

namespace quenlor {
namespace {

TEST(TableSizingTest, WorkedValues) {
  const struct {
    int64_t mb, tt, cost;
  } cases[] = {{0, 0, 0}, {1, 3145, 2097}, {256, 805306, 536870}, {-1, -3146, -2098}};
  for (const auto& c : cases) {
    const TableSizes sizes = size_tables(c.mb);
    EXPECT_EQ(sizes.tt_max_size, c.tt) << c.mb;
    EXPECT_EQ(sizes.cost_tt_max_size, c.cost) << c.mb;
  }
  // A budget far beyond the machine sizes without overflow and allocates nothing up front.
  const TableSizes huge = size_tables(INT64_MAX / 2);
  EXPECT_GT(huge.tt_max_size, 0);
  FailureTable big(huge.tt_max_size);
  EXPECT_EQ(big.memory_bytes(), 0u);
}

TEST(RecencyMapTest, OrderRules) {
  FailureTable tt(3);
  TableCounters c;
  tt_store(tt, 1, 2, c);
  tt_store(tt, 2, 2, c);
  tt_store(tt, 3, 2, c);
  EXPECT_EQ(tt.keys_in_order(), (std::vector<uint64_t>{1, 2, 3}));

  EXPECT_TRUE(tt_hit(tt, 1, 2, c, 0));  // a hit moves the entry to the recent end
  EXPECT_EQ(tt.keys_in_order(), (std::vector<uint64_t>{2, 3, 1}));
  EXPECT_FALSE(tt_hit(tt, 9, 2, c, 0));  // a miss changes no order
  EXPECT_FALSE(tt_hit(tt, 2, 4, c, 0));  // stored 2 < remain 4: not cut, no order change
  EXPECT_EQ(tt.keys_in_order(), (std::vector<uint64_t>{2, 3, 1}));

  tt_store(tt, 2, 1, c);  // not larger: nothing at all
  EXPECT_EQ(tt.keys_in_order(), (std::vector<uint64_t>{2, 3, 1}));
  tt_store(tt, 2, 6, c);  // raised: moves to the recent end, no eviction
  EXPECT_EQ(tt.keys_in_order(), (std::vector<uint64_t>{3, 1, 2}));

  tt_store(tt, 4, 0, c);  // full: the least recent (3) goes
  EXPECT_EQ(tt.keys_in_order(), (std::vector<uint64_t>{1, 2, 4}));
  EXPECT_EQ(tt.find(3), FailureTable::NONE);
  EXPECT_EQ(c.tt_lookups, 3);
  EXPECT_EQ(c.tt_hits, 1);
  EXPECT_EQ(c.tt_stores, 4);
  EXPECT_EQ(c.tt_store_updates, 1);
  EXPECT_EQ(c.tt_evictions, 1);
  EXPECT_EQ(tt.size(), c.tt_stores - c.tt_evictions);
}

TEST(RecencyMapTest, HitRuleWithMargin) {
  const struct {
    int64_t stored, remain, margin;
    bool hit;
  } cases[] = {
      {4, 4, 0, true},  {6, 4, 0, true},  {6, 4, 2, false}, {7, 4, 2, true},
      {5, 4, 2, false}, {2, 4, 0, false}, {2, 4, 5, false}, {10, 4, 5, true},
  };
  for (const auto& k : cases) {
    FailureTable tt(10);
    TableCounters c;
    tt_store(tt, 42, k.stored, c);
    EXPECT_EQ(tt_hit(tt, 42, k.remain, c, k.margin), k.hit) << k.stored << " " << k.remain << " " << k.margin;
  }
}

TEST(RecencyMapTest, LimitZeroKeepsNothing) {
  FailureTable tt(0);
  CostCache cost(0);
  TableCounters c;
  tt_store(tt, 1, 3, c);
  tt_store(tt, 1, 3, c);
  EXPECT_FALSE(tt_hit(tt, 1, 3, c, 0));
  cost_tt_store(cost, {1, 2, 3}, {4, 5});
  EXPECT_FALSE(cost_tt_get(cost, {1, 2, 3}, c));
  EXPECT_EQ(c.tt_stores, 2);
  EXPECT_EQ(c.tt_evictions, 2);
  EXPECT_EQ(tt.size(), 0);
  EXPECT_EQ(cost.size(), 0);
}

TEST(RecencyMapTest, CostCacheReplacesAndEvictsLeastRecent) {
  CostCache cost(2);
  TableCounters c;
  cost_tt_store(cost, {1, 0, 0}, {1, 1});
  cost_tt_store(cost, {1, 1, 0}, {2, 2});  // another budget is another key
  EXPECT_EQ(cost_tt_get(cost, {1, 0, 0}, c), (CostPair{1, 1}));
  cost_tt_store(cost, {1, 1, 0}, {3, 3});  // replaced, moved to the recent end
  cost_tt_store(cost, {2, 0, 0}, {4, 4});  // evicts {1, 0, 0}
  EXPECT_FALSE(cost_tt_get(cost, {1, 0, 0}, c));
  EXPECT_EQ(cost_tt_get(cost, {1, 1, 0}, c), (CostPair{3, 3}));
  EXPECT_EQ(c.cost_tt_lookups, 3);
  EXPECT_EQ(c.cost_tt_hits, 2);
}

// Many inserts and evictions through growth: the index stays consistent with the entries.
TEST(RecencyMapTest, StaysConsistentUnderChurn) {
  FailureTable tt(1000);
  TableCounters c;
  uint64_t x = 88172645463325252ULL;
  std::vector<uint64_t> recent;
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const uint64_t key = (x % 3000) * 0x9e3779b97f4a7c15ULL;  // repeats, so hits and raises happen
    tt_store(tt, key, int64_t(x % 7), c);
  }
  EXPECT_EQ(tt.size(), 1000);
  const auto keys = tt.keys_in_order();
  ASSERT_EQ(keys.size(), 1000u);
  for (uint64_t key : keys) EXPECT_NE(tt.find(key), FailureTable::NONE);
  EXPECT_EQ(tt.size(), c.tt_stores - c.tt_evictions);
}

}  // namespace
}  // namespace quenlor
