#pragma once
// A complete search split into parts that run anywhere: part K of N takes the units K, K + N,
// K + 2N, ... of the whole search's unit list (numbered from 1 in the one-thread order), which
// every machine enumerates alike. Dealt out in turn, the parts get units from every first
// move, so that they take about as long.

#include <cstdint>
#include <span>
#include <vector>

#include "parallel/work_units.h"
#include "walk/search_types.h"

namespace quenlor {

// The whole complete search's unit list, as every part enumerates it: for the merge to check
// the unit numbers the parts wrote. `target` is taken with the side to move the search gives it.
std::vector<WorkUnit> complete_search_units(shogi::Position start, shogi::Position target,
                                            const SearchRequest& request);

// The numbers of the part's units among `total_units`, in order, all of them.
std::vector<int64_t> part_unit_numbers(int64_t total_units, const SearchPart& part);

// The part's units still to search, in order: its share of `listed` less the first
// part.units_done. Sets the unit counts of `progress`.
std::vector<WorkUnit> part_work_units(std::span<const WorkUnit> listed, const SearchPart& part, PartProgress& progress);

// The number of the listed unit whose prefix begins `solution`; 0 when none does.
int64_t unit_of(const Solution& solution, std::span<const WorkUnit> units);

// The listed unit (its place in `listed`, in key order) that holds the unit keyed `key`: the
// last listed one not after it, since a unit's split-off tails follow it.
std::size_t listed_unit_holding(std::span<const WorkUnit> listed, const UnitKey& key);

}  // namespace quenlor
