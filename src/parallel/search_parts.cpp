#include "parallel/search_parts.h"

#include <algorithm>

#include "walk/complete_cuts.h"
#include "walk/exact_failure_table.h"
#include "walk/validation.h"

namespace quenlor {

std::vector<WorkUnit> complete_search_units(shogi::Position start, shogi::Position target,
                                            const SearchRequest& request) {
  adjust_target_turn(start, target, request.max_depth, *request.reporter);
  const std::vector<shogi::Move> first_moves = ordered_first_moves(start, request.order);
  // The prefix walk consults only the descent test: the table stays empty.
  ExactFailureTable table(0);
  SearchStats stats;
  const std::vector<uint64_t> no_debug_path;
  CompleteCuts cuts(start, target, request, no_debug_path, table, stats);
  const WalkProblem problem{request.max_depth, fixed_squares(request.fixed_rfs), target.key(), &never_stop,
                            &request.order};
  return enumerate_work_units(start, first_moves, 0, unit_plies(request.max_depth), problem, cuts, stats)
      .value_or(std::vector<WorkUnit>{});
}

// Part 2 of 3 over 7 units gets 2 and 5. An index above the total gives none, and part.count must
// be positive for the loop to end.
std::vector<int64_t> part_unit_numbers(int64_t total_units, const SearchPart& part) {
  std::vector<int64_t> numbers;
  for (int64_t n = part.index; n <= total_units; n += part.count) numbers.push_back(n);
  return numbers;
}

std::vector<WorkUnit> part_work_units(std::span<const WorkUnit> listed, const SearchPart& part,
                                      PartProgress& progress) {
  const std::vector<int64_t> numbers = part_unit_numbers(int64_t(listed.size()), part);
  progress.total_units = int64_t(listed.size());
  progress.part_units = int64_t(numbers.size());
  std::vector<WorkUnit> units;
  // The clamp reads a negative units_done as nothing done and one past the share as all done.
  for (std::size_t i = std::size_t(std::clamp<int64_t>(part.units_done, 0, int64_t(numbers.size())));
       i < numbers.size(); ++i)
    units.push_back(listed[std::size_t(numbers[i] - 1)]);
  return units;
}

// The first matching prefix in list order wins; a solution shorter than a prefix cannot match it.
int64_t unit_of(const Solution& solution, std::span<const WorkUnit> units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::vector<shogi::Move>& prefix = units[i].prefix;
    if (prefix.size() <= solution.size() && std::equal(prefix.begin(), prefix.end(), solution.begin()))
      return int64_t(i + 1);
  }
  return 0;
}

// Needs `listed` in key order. A key before the first unit gives 0, as does an empty list.
std::size_t listed_unit_holding(std::span<const WorkUnit> listed, const UnitKey& key) {
  const auto after = std::upper_bound(listed.begin(), listed.end(), key,
                                      [](const UnitKey& k, const WorkUnit& u) { return k < u.key; });
  return std::size_t(after - listed.begin()) - (after == listed.begin() ? 0 : 1);
}

}  // namespace quenlor
