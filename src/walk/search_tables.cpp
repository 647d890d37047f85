/*
 * Splits one memory budget between the two tables and wraps their lookups and stores with
 * counting. The tables and the counters belong to the caller and come in by reference. A hit, or
 * an entry raised or overwritten, is touched to renew its recency, while a failed lookup leaves
 * the order alone.
 */
#include "walk/search_tables.h"

#include <cmath>
#include <limits>

namespace quenlor {

namespace {
// Rounded down, for negative budgets too; saturated where a budget beyond any machine would
// overflow 64 bits.
int64_t floor_div(__int128 a, int64_t b) {
  __int128 q = a / b;
  // C++ division truncates towards zero, so a negative inexact quotient needs one less: -7 / 200
  // gives 0, then -1. This holds for a positive divisor only.
  if (a % b != 0 && a < 0) --q;
  const __int128 max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
  return int64_t(q > max ? max : q < min ? min : q);
}
}  // namespace

TableSizes size_tables(int64_t tt_memory_mb) {
  const __int128 total = __int128(tt_memory_mb) * 1024 * 1024;
  const __int128 unreachable = __int128(std::trunc(double(total) * (1.0 - COST_TT_RATIO)));
  // Taken as the remainder, so the two shares add up to the total exactly: 256 MB gives 805306
  // failure entries and 536870 cost entries.
  const __int128 cost = total - unreachable;
  return {floor_div(unreachable, TT_ENTRY_SIZE), floor_div(cost, TT_ENTRY_SIZE_COST)};
}

bool tt_hit(FailureTable& tt, uint64_t h, int64_t remain, TableCounters& stats, int64_t margin) {
  ++stats.tt_lookups;
  const auto e = tt.find(h);
  if (e == FailureTable::NONE) return false;
  const int64_t delta = tt.value(e) - remain;
  // With margin 2 and 5 stored, remain 5 and 2 cut (delta 0 and 3), while 3, 4 and 6 do not.
  if (delta != 0 && delta <= margin) return false;
  ++stats.tt_hits;
  tt.touch(e);
  return true;
}

void tt_store(FailureTable& tt, uint64_t h, int64_t remain, TableCounters& stats) {
  const auto e = tt.find(h);
  if (e == FailureTable::NONE) {
    ++stats.tt_stores;
    if (tt.insert(h, remain)) ++stats.tt_evictions;
  } else if (remain > tt.value(e)) {
    // Raising a depth never grows the table, so it never evicts.
    tt.value(e) = remain;
    tt.touch(e);
    ++stats.tt_store_updates;
  }
}

std::optional<CostPair> cost_tt_get(CostCache& cost_tt, const CostKey& h, TableCounters& stats) {
  ++stats.cost_tt_lookups;
  const auto e = cost_tt.find(h);
  if (e == CostCache::NONE) return std::nullopt;
  ++stats.cost_tt_hits;
  cost_tt.touch(e);
  return cost_tt.value(e);
}

void cost_tt_store(CostCache& cost_tt, const CostKey& h, CostPair v) {
  const auto e = cost_tt.find(h);
  if (e == CostCache::NONE) {
    cost_tt.insert(h, v);
  } else {
    cost_tt.value(e) = v;
    cost_tt.touch(e);
  }
}

}  // namespace quenlor
