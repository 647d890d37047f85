#pragma once
// The complete search's work units. A unit is the subtree below a move prefix, or a range of
// its base position's moves, named by its key: the places of the moves along its path (the
// first move's place among the sorted first moves, then each move's place in its position's
// generated list, then the range's start). Keys in lexicographic order are the one-thread
// walk's order, and so are solution paths read the same way: a unit's solutions, ordered by
// unit key and then as the unit's walk finds them, are the one-thread search's, however the
// units were shared out among threads (or machines: unit i of the list is the same everywhere).

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "shogi/movegen.h"
#include "shogi/position.h"
#include "walk/move_order.h"
#include "walk/search_types.h"
#include "walk/walk.h"

namespace quenlor {

using UnitKey = std::vector<uint16_t>;

struct WorkUnit {
  static constexpr uint16_t ALL_MOVES = UINT16_MAX;

  std::vector<shogi::Move> prefix;  // from the start position to the unit's base position
  UnitKey key;                      // the prefix moves' places, then `lo`
  uint16_t lo = 0;                  // the base position's moves [lo, hi) are the unit's
  uint16_t hi = ALL_MOVES;

  int64_t plies() const { return int64_t(prefix.size()); }
  int64_t first_move() const { return key.front(); }
  bool all_moves() const { return lo == 0 && hi == ALL_MOVES; }
};

// Prefix plies of the listed units for a problem of `max_depth` plies.
int64_t unit_plies(int64_t max_depth);

namespace detail {

template <typename Cuts>
bool collect_units(shogi::Position& pos, std::span<const shogi::Move> moves, uint16_t first_place, WorkUnit& unit,
                   int64_t plies, const WalkProblem& problem, Cuts& cuts, SearchStats& stats,
                   std::vector<WorkUnit>& units) {
  const auto depth = int64_t(unit.prefix.size());
  const uint64_t k = pos.key();
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (problem.stop->load(std::memory_order_relaxed)) return false;
    const shogi::Move m = moves[i];
    if (touches_fixed_square(m, problem.fixed)) continue;
    const shogi::Undo undo = pos.make_move(m);
    cuts.made(pos, m, undo, depth);
    ++stats.total_nodes;
    bool whole = true;
    if (!cuts.prunes(pos, depth, k)) {
      unit.prefix.push_back(m);
      unit.key.push_back(uint16_t(first_place + i));
      if (depth + 1 == plies) {
        units.push_back(unit);
        units.back().key.push_back(0);
      } else {
        shogi::MoveList next;
        ordered_legal_moves(pos, depth + 1, problem.order, next);
        whole = collect_units(pos, next, 0, unit, plies, problem, cuts, stats, units);
      }
      unit.prefix.pop_back();
      unit.key.pop_back();
    }
    pos.unmake_move(m, undo);
    if (!whole) return false;
  }
  return true;
}

}  // namespace detail

// The units below `first_moves` (the sorted first moves from place `first_place` on): every
// prefix of `plies` moves (fewer when the problem has fewer) that no fixed square blocks and
// the descent test keeps, with all the moves of its end position. The prefix moves are made
// and counted as nodes, and their prunes as prunes, once, as the one-thread walk would.
// Nothing when the interrupt key stopped it.
template <typename Cuts>
std::optional<std::vector<WorkUnit>> enumerate_work_units(shogi::Position& start,
                                                          std::span<const shogi::Move> first_moves, int64_t first_place,
                                                          int64_t plies, const WalkProblem& problem, Cuts& cuts,
                                                          SearchStats& stats) {
  std::vector<WorkUnit> units;
  WorkUnit unit;
  plies = std::clamp<int64_t>(plies, 1, problem.max_depth);
  if (!detail::collect_units(start, first_moves, uint16_t(first_place), unit, plies, problem, cuts, stats, units))
    return std::nullopt;
  return units;
}

// A walker walking `unit` from frame `base` hands over the moves not yet taken at its frames
// above the top one, as new units, in key order, so that it keeps only the subtree it is in:
// the first unit is the work that follows that subtree in the one-thread order, at the deepest
// frame whose moves still have `min_plies` plies below them (or, when none has and `any` is
// set, at the shallowest frame with moves left), and each further unit holds what is left at a
// shallower frame. Those frames then no longer search their whole lists. None when there is
// nothing to give.
std::vector<WorkUnit> split_unit(WalkStack& stack, const WorkUnit& unit, int64_t base, int64_t max_depth,
                                 int64_t min_plies, bool any);

// What is left of `unit` where its walk stands (the walk stopped between two steps, or ended
// without finishing): the moves not yet taken at each frame from the top one down to the base,
// as units in key order. The top frame's own moves count whole from its next one, and a leaf on
// top, not yet looked at, is a unit of its own. Nothing when the walk is done.
std::vector<WorkUnit> units_left(const WalkStack& stack, const WorkUnit& unit, int64_t base, int64_t max_depth);

// The places of a line's moves (the first among the sorted first moves, then each in its
// position's legal-move list): its key in the one-thread order. None when a move is not legal.
std::optional<UnitKey> line_key(const shogi::Position& start, std::span<const shogi::Move> sorted_first,
                                std::span<const shogi::Move> line, const MoveOrder& order);

// The units a saved state names, rebuilt on `start` from their keys: each within the problem's
// moves (a prefix of legal moves no longer than the problem, a range within its base position's
// moves, not empty unless its base is a leaf), among the first moves [first_index, begun_end),
// in key order and none overlapping another. The reason when they are not.
std::variant<std::vector<WorkUnit>, std::string> units_from_keys(const shogi::Position& start,
                                                                 std::span<const shogi::Move> sorted_first,
                                                                 std::span<const UnitLeft> left, int64_t first_index,
                                                                 int64_t begun_end, int64_t max_depth,
                                                                 const MoveOrder& order);

// Whether the line (keyed by line_key) lies inside one of the units: they are in key order.
bool inside_units(const UnitKey& line, std::span<const WorkUnit> units, int64_t max_depth);

}  // namespace quenlor
