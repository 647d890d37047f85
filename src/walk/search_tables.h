#pragma once
// The search's two bounded, recency-ordered maps: the failure table (positions through which
// no solution was reached, with the plies that were left) and the cost cache (side bounds by
// position and move budgets). Both share the TT_MEMORY_MB budget.

#include <cstdint>
#include <optional>

#include "bounds/cost_calc.h"
#include "support/recency_map.h"

namespace quenlor {

inline constexpr int64_t TT_ENTRY_SIZE = 200;       // bytes reckoned per failure-table entry
inline constexpr int64_t TT_ENTRY_SIZE_COST = 200;  // bytes reckoned per cost-cache entry
inline constexpr double COST_TT_RATIO = 0.4;        // the cost cache's share of the budget

struct TableSizes {
  int64_t tt_max_size;
  int64_t cost_tt_max_size;
};
TableSizes size_tables(int64_t tt_memory_mb);

struct TableCounters {
  int64_t tt_lookups = 0, tt_hits = 0, tt_stores = 0, tt_store_updates = 0, tt_evictions = 0;
  int64_t cost_tt_lookups = 0, cost_tt_hits = 0;
  // Failures stored that the table held already: with threads, a subtree another walker had
  // proved failed while this one walked it too.
  int64_t tt_proved_again = 0;
};

// Position keys are Zobrist keys, already uniform: their top bits pick the slot.
struct PositionKeyHasher {
  uint64_t operator()(uint64_t key) const { return key; }
};

struct CostKey {
  uint64_t key;
  int64_t avail_s;
  int64_t avail_g;
  bool operator==(const CostKey&) const = default;
};

struct CostKeyHasher {
  uint64_t operator()(const CostKey& k) const {
    return k.key ^ (uint64_t(k.avail_s) * 0x9e3779b97f4a7c15ULL) ^ (uint64_t(k.avail_g) * 0xc2b2ae3d27d4eb4fULL);
  }
};

using FailureTable = RecencyMap<uint64_t, int64_t, PositionKeyHasher>;
using CostCache = RecencyMap<CostKey, CostPair, CostKeyHasher>;

// Cut when the position failed with exactly `remain` plies left, or with more than `margin` more.
bool tt_hit(FailureTable& tt, uint64_t h, int64_t remain, TableCounters& stats, int64_t margin);
// Records a failure with `remain` plies left; only a larger depth replaces a stored one.
void tt_store(FailureTable& tt, uint64_t h, int64_t remain, TableCounters& stats);

std::optional<CostPair> cost_tt_get(CostCache& cost_tt, const CostKey& h, TableCounters& stats);
void cost_tt_store(CostCache& cost_tt, const CostKey& h, CostPair v);

}  // namespace quenlor
