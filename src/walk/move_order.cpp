#include "walk/move_order.h"

#include <algorithm>
#include <string>
#include <utility>

#include "shogi/movegen.h"
#include "shogi/notation.h"

namespace quenlor {

MoveOrder::MoveOrder(std::span<const shogi::Move> intended) : intended_(intended.begin(), intended.end()) {
  for (const shogi::Move m : intended_) filter_.set(filter_slot(m));
}

uint32_t MoveOrder::rank(shogi::Move m, int64_t depth) const {
  if (!filter_.test(filter_slot(m))) return NOT_INTENDED;
  const auto n = int64_t(intended_.size());
  // Only every other place of the line is the side to move's.
  for (int64_t i = depth; i < n; i += 2)
    if (intended_[std::size_t(i)] == m) return uint32_t(i - depth);
  for (int64_t i = depth - 2; i >= 0; i -= 2)
    if (i < n && intended_[std::size_t(i)] == m) return uint32_t(n + depth - i);
  return NOT_INTENDED;
}

void MoveOrder::arrange(std::span<const shogi::Move> generated, int64_t depth, shogi::Move* out) const {
  if (natural()) {
    std::copy(generated.begin(), generated.end(), out);
    return;
  }
  // The intended moves a position has are few; those past the buffer keep generation order.
  std::array<std::pair<uint32_t, shogi::Move>, 64> ranked;
  std::array<std::size_t, 64> places;  // where each ranked move stands in `generated`, ascending
  std::size_t found = 0;
  // Nearly every move fails the filter: only those that pass are looked for in the line.
  for (std::size_t i = 0; i < generated.size() && found < ranked.size(); ++i) {
    if (!filter_[filter_slot(generated[i])]) continue;
    if (const uint32_t r = rank(generated[i], depth); r != NOT_INTENDED) {
      places[found] = i;
      ranked[found++] = {r, generated[i]};
    }
  }
  // A handful of moves: insertion sort. No two share a rank (a place holds one move).
  for (std::size_t i = 1; i < found; ++i)
    for (std::size_t j = i; j > 0 && ranked[j - 1].first > ranked[j].first; --j) std::swap(ranked[j - 1], ranked[j]);
  shogi::Move* next = out;
  for (std::size_t i = 0; i < found; ++i) *next++ = ranked[i].second;
  if (found == 0) {
    std::copy(generated.begin(), generated.end(), out);
    return;
  }
  // The runs of other moves between the ranked ones, in generation order.
  std::size_t run = 0;
  for (std::size_t i = 0; i < found; ++i) {
    next = std::copy(generated.begin() + std::ptrdiff_t(run), generated.begin() + std::ptrdiff_t(places[i]), next);
    run = places[i] + 1;
  }
  std::copy(generated.begin() + std::ptrdiff_t(run), generated.end(), next);
}

void MoveOrder::arrange(shogi::MoveList& moves, int64_t depth) const {
  if (natural()) return;
  const shogi::MoveList generated = moves;
  arrange(std::span<const shogi::Move>(generated.begin(), generated.size()), depth, moves.begin());
}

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

std::vector<shogi::Move> ordered_first_moves(const shogi::Position& start, const MoveOrder& order) {
  const std::vector<shogi::Move> sorted = sorted_first_moves(start);
  std::vector<shogi::Move> moves(sorted.size());
  order.arrange(sorted, 0, moves.data());
  return moves;
}

void ordered_legal_moves(const shogi::Position& pos, int64_t depth, const MoveOrder* order, shogi::MoveList& moves) {
  shogi::generate_legal_moves(pos, moves);
  if (order) order->arrange(moves, depth);
}

}  // namespace quenlor
