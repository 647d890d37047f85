#pragma once
// The order in which the complete search tries a position's moves. Left to itself it takes the
// first moves in the order of their USI text and deeper moves as generated. A check knows the
// composer's intended line, and the cooks of a composed problem are nearly always close to it:
// two moves of one side played the other way round, a piece taking another route for a move
// or two. Trying the intended moves first walks the intended line before anything else, and
// then, backing up from its end, every line that shares a long prefix with it and re-orders the
// moves left; so a cooked problem shows its cook within the first few units instead of after
// every first move that leads nowhere. The order is a pure function of the position's depth
// and its legal moves, so a unit's key (the places of its moves) means the same on every thread
// and every machine, as it must.

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

#include "shogi/move.h"
#include "shogi/position.h"

namespace quenlor {

class MoveOrder {
 public:
  // Generation order (first moves by their USI text).
  MoveOrder() = default;
  // The intended line's moves first: at the ply of index d (from 0), a move of the line played
  // by the side to move comes before every other, the nearest of its places in the line from d
  // on first (the intended move itself, then the side's next intended move, and so on), then
  // those the line played before d, latest first. The other moves follow in generation order.
  explicit MoveOrder(std::span<const shogi::Move> intended);

  bool natural() const { return intended_.empty(); }

  // Writes `generated`, the legal moves of a position at depth `depth` (the ply of that index is
  // to be played), to `out` in this order. `out` has room for all of them and is not `generated`.
  void arrange(std::span<const shogi::Move> generated, int64_t depth, shogi::Move* out) const;
  // The same in place.
  void arrange(shogi::MoveList& moves, int64_t depth) const;

 private:
  // The rank of an intended move at ply index `depth`; NOT_INTENDED for the others.
  static constexpr uint32_t NOT_INTENDED = UINT32_MAX;
  uint32_t rank(shogi::Move m, int64_t depth) const;

  // A hash set of the intended moves' bits: nearly every other move is told apart by one test.
  static constexpr std::size_t FILTER_BITS = 4096;
  static std::size_t filter_slot(shogi::Move m) { return (m.raw() * 0x9E3779B1u) >> 20; }

  std::vector<shogi::Move> intended_;
  std::bitset<FILTER_BITS> filter_;
};

// The start position's legal moves in ascending order of their USI text, compared by code
// point: the order of the first moves in every search left to itself.
std::vector<shogi::Move> sorted_first_moves(const shogi::Position& start);

// The start position's legal moves in the order the complete search takes its first moves.
std::vector<shogi::Move> ordered_first_moves(const shogi::Position& start, const MoveOrder& order);

// The legal moves of `pos`, at depth `depth` of the search, in the search's order.
void ordered_legal_moves(const shogi::Position& pos, int64_t depth, const MoveOrder* order, shogi::MoveList& moves);

}  // namespace quenlor
