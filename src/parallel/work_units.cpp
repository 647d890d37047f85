#include "parallel/work_units.h"

#include <algorithm>
#include <string>
#include <utility>

#include "shogi/notation.h"

namespace quenlor {

std::vector<shogi::Move> sorted_first_moves(const shogi::Position& start) {
  shogi::MoveList legal;
  shogi::generate_legal_moves(start, legal);
  std::vector<std::pair<std::string, shogi::Move>> sorted;
  for (const shogi::Move m : legal) sorted.emplace_back(shogi::to_usi(m), m);
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<shogi::Move> moves;
  for (const auto& entry : sorted) moves.push_back(entry.second);
  return moves;
}

// Two plies give hundreds to tens of thousands of units: enough to share out between
// threads and machines, with a prefix walk that is a small part of any search. Units that
// turn out large are split while they run.
int64_t unit_plies(int64_t max_depth) { return std::min<int64_t>(max_depth, 2); }

namespace {

// The moves not yet taken at frame s, as a unit: the prefix down to s, then the range.
WorkUnit tail_at(const WalkStack& stack, const WorkUnit& unit, int64_t base, int64_t s) {
  WorkUnit tail;
  tail.prefix = unit.prefix;
  tail.key.assign(unit.key.begin(), unit.key.end() - 1);
  for (int64_t d = base; d < s; ++d) {
    // The move each frame is searching is its last taken one.
    tail.prefix.push_back(stack.frames[d + 1].move);
    tail.key.push_back(uint16_t(stack.frames[d].next - 1));
  }
  const SearchStack::Frame& at = stack.frames[s];
  tail.lo = uint16_t(at.next);
  tail.hi = uint16_t(at.count);
  tail.key.push_back(tail.lo);
  return tail;
}

}  // namespace

std::vector<WorkUnit> split_unit(WalkStack& stack, const WorkUnit& unit, int64_t base, int64_t max_depth,
                                 int64_t min_plies, bool any) {
  auto has_moves_left = [&](int64_t s) { return stack.frames[s].next < stack.frames[s].count; };
  int64_t deepest = -1;
  for (int64_t s = base; s < stack.top; ++s)
    if (has_moves_left(s) && ((any && deepest < 0) || max_depth - s - 1 >= min_plies)) deepest = s;
  std::vector<WorkUnit> tails;
  for (int64_t s = deepest; s >= base; --s) {
    if (!has_moves_left(s)) continue;
    tails.push_back(tail_at(stack, unit, base, s));
    SearchStack::Frame& at = stack.frames[s];
    at.count = at.next;
  }
  if (deepest >= 0)
    for (int64_t d = base; d <= deepest; ++d) stack.frames[d].whole = false;
  return tails;
}

}  // namespace quenlor
