#include "parallel/work_units.h"

#include <algorithm>
#include <string>
#include <utility>

#include "shogi/notation.h"

namespace quenlor {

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

std::vector<WorkUnit> units_left(const WalkStack& stack, const WorkUnit& unit, int64_t base, int64_t max_depth) {
  std::vector<WorkUnit> left;
  for (int64_t s = stack.top; s >= base; --s) {
    const SearchStack::Frame& at = stack.frames[s];
    if (at.next < at.count || (s == stack.top && s == max_depth)) left.push_back(tail_at(stack, unit, base, s));
  }
  return left;
}

std::optional<UnitKey> line_key(const shogi::Position& start, std::span<const shogi::Move> sorted_first,
                                std::span<const shogi::Move> line, const MoveOrder& order) {
  UnitKey key;
  shogi::Position pos = start;
  for (std::size_t i = 0; i < line.size(); ++i) {
    shogi::MoveList legal;
    std::span<const shogi::Move> moves = sorted_first;
    if (i > 0) {
      ordered_legal_moves(pos, int64_t(i), &order, legal);
      moves = std::span<const shogi::Move>(legal.begin(), legal.size());
    }
    const auto it = std::find(moves.begin(), moves.end(), line[i]);
    if (it == moves.end()) return std::nullopt;
    key.push_back(uint16_t(it - moves.begin()));
    pos.make_move(line[i]);
  }
  return key;
}

namespace {

// The span of keys a unit covers, [from, to) in lexicographic order: the base position's moves
// [lo, hi) below its prefix, or the leaf itself.
std::pair<UnitKey, UnitKey> key_span(const WorkUnit& unit, int64_t max_depth) {
  UnitKey from(unit.key.begin(), unit.key.end() - 1);
  UnitKey to = from;
  if (unit.plies() == max_depth) {
    to.push_back(0);
  } else {
    from.push_back(unit.lo);
    to.push_back(unit.hi);
  }
  return {from, to};
}

}  // namespace

std::variant<std::vector<WorkUnit>, std::string> units_from_keys(const shogi::Position& start,
                                                                 std::span<const shogi::Move> sorted_first,
                                                                 std::span<const UnitLeft> left, int64_t first_index,
                                                                 int64_t begun_end, int64_t max_depth,
                                                                 const MoveOrder& order) {
  std::vector<WorkUnit> units;
  for (std::size_t n = 0; n < left.size(); ++n) {
    const UnitLeft& saved = left[n];
    const std::string which = std::to_string(n + 1) + "番目の単位";
    if (saved.key.size() < 2 || int64_t(saved.key.size()) > max_depth + 1) return which + "の長さが正しくありません";
    WorkUnit unit;
    unit.key = saved.key;
    unit.lo = saved.key.back();
    unit.hi = saved.hi;
    if (int64_t(unit.first_move()) < first_index || int64_t(unit.first_move()) >= begun_end)
      return which + "が探索を始めた初手の範囲にありません";
    shogi::Position pos = start;
    shogi::MoveList legal;
    for (std::size_t i = 0; i + 1 < saved.key.size(); ++i) {
      std::span<const shogi::Move> moves = sorted_first;
      if (i > 0) {
        ordered_legal_moves(pos, int64_t(i), &order, legal);
        moves = std::span<const shogi::Move>(legal.begin(), legal.size());
      }
      if (saved.key[i] >= moves.size()) return which + "の手順が合法手にありません";
      unit.prefix.push_back(moves[saved.key[i]]);
      pos.make_move(moves[saved.key[i]]);
    }
    shogi::generate_legal_moves(pos, legal);
    const bool leaf = unit.plies() == max_depth;
    if (leaf ? unit.lo != 0 : (unit.lo >= unit.hi || unit.lo >= legal.size() ||
                               (unit.hi != WorkUnit::ALL_MOVES && unit.hi > legal.size())))
      return which + "の指し手の範囲が正しくありません";
    if (!units.empty() && key_span(units.back(), max_depth).second > key_span(unit, max_depth).first)
      return which + "が前の単位と重なっているか、順に並んでいません";
    units.push_back(std::move(unit));
  }
  return units;
}

bool inside_units(const UnitKey& line, std::span<const WorkUnit> units, int64_t max_depth) {
  // The last unit that starts at or before the line is the only one that can hold it.
  const auto after = std::upper_bound(units.begin(), units.end(), line, [&](const UnitKey& k, const WorkUnit& u) {
    return k < key_span(u, max_depth).first;
  });
  if (after == units.begin()) return false;
  const auto [from, to] = key_span(*(after - 1), max_depth);
  return from <= line && line < to;
}

}  // namespace quenlor
