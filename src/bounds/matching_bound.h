#pragma once
// A second lower bound on each side's moves for the complete search: every target piece of the
// side that is not in place gets its own source piece, and the drops and captures that the
// piece counts force are charged once each.
//
// Why it is a lower bound. Follow each physical piece. A move of the side moves one piece or
// drops one, so the side's moves are at least the sum, over the distinct pieces that end on
// its target squares, of the side's moves of each piece. A piece that ends on target square t
// in form p is now either
// - the side's piece on the board that keeps its place there to the end: at least the empty
//   board count from its square to t in form p (reach: no move of it is a drop);
// - or dropped by the side at some time, whatever it is now (in hand, the side's board piece
//   that is later taken and taken back, the opponent's piece taken by the side): from its last
//   drop at least make(p, t), that drop and make(p, t) - 1 moves on the board (make).
// Pieces that stand on their own target squares are left out as sources and as targets: a
// solution in which such a piece A serves another square u while B fills A's square can be
// rewritten into one in which A stays and B serves u, with no more drops, captures or board
// moves: the counts are shortest ways, so B can follow its own way to A's square and then A's
// way on to u (and a drop that made A's square can as well make u).
//
// Drops and board moves are told apart, because further facts bound them, per piece kind k (a
// promoted piece counts as its kind; kings are never dropped or taken):
// - the side's hand of kind k changes only by its captures of k (+1) and its drops of k (-1),
//   and must end as the target's: captures(k) = drops(k) + target hand(k) - hand(k); as
//   captures(k) >= 0, drops(k) >= hand(k) - target hand(k);
// - its board count of k grows only by its drops: drops(k) >= target board(k) - board(k);
// - the opponent's board count of k shrinks only by the side's captures: captures(k) >=
//   opponent board(k) - opponent target board(k), so drops(k) >= that - target hand(k) + hand(k).
// The largest of these and 0 is forced(k). Each make-type target of kind k needs its own drop
// of k, so drops(k) >= max(d_k, forced(k)), with d_k the make-type targets of kind k. A capture
// is a board move, though possibly one of the moves counted for a target piece, so board moves
// >= max(counted board moves, captures). The bound is the least, over the choices of sources,
// of
//   sum of drops(k) + max(sum of counted board moves, sum of captures(k)).
// A board piece on a fixed square never moves and is never taken, so it is no source; a fixed
// square that does not hold its target piece makes the target unreachable.

#include <cstdint>
#include <span>

#include "bounds/cost_calc.h"
#include "bounds/reach_tables.h"
#include "shogi/bitboard.h"
#include "shogi/position.h"

namespace quenlor {

class MatchingBound {
 public:
  MatchingBound(const shogi::Position& target, std::span<const int> fixed_rfs, const ReachTables& reach);

  // The pair (black's bound, white's bound); INF for a side that cannot reach the target.
  CostPair need(const shogi::Position& pos) const { return {need(pos, shogi::BLACK), need(pos, shogi::WHITE)}; }
  int need(const shogi::Position& pos, shogi::Color side) const;

 private:
  static constexpr int KINDS = 9;  // base kinds pawn 1 ... king 8, as shogi::PieceKind

  const shogi::Position& target_;
  const ReachTables& reach_;
  shogi::Bitboard fixed_;
  shogi::Bitboard target_squares_[shogi::COLOR_NB][KINDS];  // the side's target pieces of a kind
  int target_board_[shogi::COLOR_NB][KINDS];
};

}  // namespace quenlor
