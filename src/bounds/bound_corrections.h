#pragma once
// The steps that turn the two sides' plain sums into their bounds: the corrections for a side
// with no move to spare and the two-pawn penalty. Written once for both ways of getting the
// sums: afresh from a position's lists (corrected_need_moves_count), or from the sums that a
// BoundTracker keeps move by move.

#include <cstdint>

#include "board/board_utils.h"
#include "bounds/cost_pair.h"
#include "shogi/bitboard.h"
#include "shogi/position.h"

namespace quenlor {

using KindSet = uint32_t;  // bit k set for piece kind k (normalize_piece codes 1..8)

constexpr KindSet kind_bit(int kind) { return KindSet(1) << kind; }

constexpr KindSet ALL_KINDS = 0x1fe;  // kinds 1..8

// Those of the `wanted` kinds that the position has a piece of on `squares`, a promoted one
// counting as its unpromoted kind: one test per kind, not per piece.
inline KindSet kinds_among(const shogi::Position& pos, shogi::Bitboard squares, KindSet wanted = ALL_KINDS) {
  KindSet kinds = 0;
  if (!squares) return kinds;
  for (KindSet left = wanted & ALL_KINDS; left; left &= left - 1) {
    const int kind = __builtin_ctz(left);
    shogi::Bitboard of_kind = pos.pieces(shogi::PieceKind(kind));
    if (kind <= shogi::ROOK) of_kind |= pos.pieces(shogi::PieceKind(kind + shogi::PRO_PAWN - shogi::PAWN));
    if (squares & of_kind) kinds |= kind_bit(kind);
  }
  return kinds;
}

// Those of the `wanted` kinds that the hand holds.
inline KindSet held_kinds(shogi::Hand hand, KindSet wanted = ALL_KINDS) {
  KindSet kinds = 0;
  for (KindSet left = wanted & ALL_KINDS & ~kind_bit(shogi::KING); left; left &= left - 1) {
    const int kind = __builtin_ctz(left);
    if (hand.has(shogi::hand_kind_of(shogi::PieceKind(kind)))) kinds |= kind_bit(kind);
  }
  return kinds;
}

// Those of the `wanted` kinds of the side's pieces that stand somewhere the opponent may still
// capture them.
KindSet takeable_kinds(const shogi::Position& pos, int side, shogi::Bitboard untakeable, KindSet wanted = ALL_KINDS);
// Bit f set for each file f where the side has a pawn on one of `squares`.
uint32_t pawn_files(const shogi::Position& pos, int side, shogi::Bitboard squares);

// Sums answers, for one position:
//   shogi::Bitboard untakeable() const: the protected and the fixed squares;
//   int restricted(int side, KindSet drop_kinds) const: the side's sum when a drop counts only
//     for those kinds, and every other target piece must come from the board;
//   KindSet drop_sensitive(int side) const: the kinds whose drops can change the side's
//     restricted sum (any superset will do; a kind none of whose target pieces costs less by a
//     drop than from the board gives the same sum either way);
//   int nifu(int side, shogi::Bitboard untakeable) const: the side's two-pawn penalty when its
//     drops are charged; 0 unless pawns are drop-sensitive.
// Pos: a shogi::Position, or a view that answers the same questions (UnmadeChild).
template <typename Sums, typename Pos = shogi::Position>
CostPair correct_plain_sums(const Pos& pos, int s, int g, int64_t avail_s, int64_t avail_g, const Sums& sums) {
  if (s > avail_s || g > avail_g) return {INF, INF};
  const shogi::Bitboard untakeable = sums.untakeable();
  // A side whose plain sum uses every move it has cannot spare one to capture: the other side
  // may count a drop only for a kind it holds, or can take from a capturable piece.
  // Why this holds: with no move to spare, every move of that side is one of a least-cost way
  // to a target square, so the other side can capture only pieces it never moves and that
  // stand off their target squares (a captured piece there would need a refill) and off fixed
  // squares (no move lands on one).
  KindSet black_drops = 0, white_drops = 0;
  bool black_restricted = false, white_restricted = false;
  // Only the drop-sensitive kinds are looked for: the others give the same sums either way.
  const auto drop_kinds = [&](int side) {
    const KindSet wanted = sums.drop_sensitive(side);
    if (!wanted) return KindSet(0);
    const KindSet held = held_kinds(pos.hand(shogi::Color(side)), wanted);
    if (held == wanted) return held;
    return held | takeable_kinds(pos, 1 - side, untakeable, wanted & ~held);
  };
  if (s == avail_s) {
    white_drops = drop_kinds(1);
    g = sums.restricted(1, white_drops);
    white_restricted = true;
    if (g > avail_g) return {INF, INF};
  }
  if (g == avail_g) {
    black_drops = drop_kinds(0);
    s = sums.restricted(0, black_drops);
    black_restricted = true;
    if (s > avail_s) return {INF, INF};
  }
  if (s == avail_s) {
    if (!white_restricted) white_drops = drop_kinds(1);
    g = sums.restricted(1, white_drops);
    white_restricted = true;
  }

  // The two-pawn penalty applies to a promoted pawn charged as a drop: under a restricted sum
  // that is so only when pawns may still be dropped (held or takeable).
  // Why it holds: the side's pawn in that file can neither leave it nor be taken without a
  // refill move, so the drop moves to another file or the promoted pawn comes from the board.
  constexpr int PAWN = 1;
  if (!black_restricted || (black_drops & kind_bit(PAWN))) s += sums.nifu(0, untakeable);
  if (!white_restricted || (white_drops & kind_bit(PAWN))) g += sums.nifu(1, untakeable);
  return {s, g};
}

}  // namespace quenlor
