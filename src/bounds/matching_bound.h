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

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <utility>

#include "bounds/cost_calc.h"
#include "bounds/reach_tables.h"
#include "bounds/source_matching.h"
#include "shogi/bitboard.h"
#include "shogi/position.h"

namespace quenlor {

// What one kind of a side's pieces adds to the bound: its forced drops, what its hand must
// gain, and each worthwhile number of make-type targets as (drops charged, least counted board
// moves). It depends only on the side's pieces of that kind, both hands of it and the
// opponent's board count of it, so a move leaves the shares of most kinds as they were.
struct KindShare {
  // Make-type targets of a kind run from 0 to its target squares: at most the 18 pawns.
  static constexpr int MAX_CHOICES = 19;

  int16_t forced = 0;
  int16_t hand_gain = 0;  // the target's hand of the kind minus the position's
  int16_t targets = 0;    // target squares of the kind not in place
  int16_t choices = 0;    // 0 with targets: some target square has no way to be filled
  std::array<int16_t, MAX_CHOICES> drops;
  std::array<int16_t, MAX_CHOICES> board;
};

class MatchingBound {
 public:
  static constexpr int KINDS = 9;  // base kinds pawn 1 ... king 8, as shogi::PieceKind

  MatchingBound(const shogi::Position& target, std::span<const int> fixed_rfs, const ReachTables& reach);

  // A side's bound, and the least that one quiet board move of the side (no capture, no drop)
  // can bring it down to: the bound with one board move fewer counted. A quiet move changes one
  // piece's costs, each by at most one (the move itself is a way), so it takes at most one from
  // each assignment's counted board moves and leaves its drops and captures.
  // And the bound of a line that makes one board move more than those counted for target
  // squares (each assignment's counted board moves raised by one).
  struct Need {
    int bound;
    int after_quiet_move;
    int after_extra_move = INF;
  };

  // The pair (black's bound, white's bound); INF for a side that cannot reach the target.
  CostPair need(const shogi::Position& pos) const { return {need(pos, shogi::BLACK), need(pos, shogi::WHITE)}; }
  int need(const shogi::Position& pos, shogi::Color side) const { return need_and_floor(pos, side).bound; }
  Need need_and_floor(const shogi::Position& pos, shogi::Color side) const;

  // Whether the quiet board move m (no capture) of `pos` brings its piece nearer some target
  // square of its kind that still needs filling. When it does not, the mover's bound after m is
  // at least its bound before: see the definition.
  bool brings_nearer(const shogi::Position& pos, shogi::Move m) const;
  // Whether the drop m of `pos` surely leaves the mover's bound no lower: no drop of the kind is
  // forced and the dropped piece can reach no target square of its kind that still needs
  // filling, so it serves nothing and the hand only lacks it.
  bool drop_gains_nothing(const shogi::Position& pos, shogi::Move m) const {
    return drop_serves_nothing(drop_targets(pos, shogi::color_of(m.piece()), shogi::kind_of(m.piece())), m);
  }
  // The same in two steps, the first the same for every drop of a kind from one position: the
  // squares a drop of the kind might serve, or `forced` when some drop of it is forced.
  struct DropTargets {
    bool forced = false;
    shogi::Bitboard squares;  // target squares of the kind that still need filling
  };
  DropTargets drop_targets(const shogi::Position& pos, shogi::Color side, shogi::PieceKind kind) const;
  bool drop_serves_nothing(const DropTargets& targets, shogi::Move m) const;

  // The parts need() is made of, for a caller that keeps shares from one position to the next.
  // Whether a fixed square holds, or will never hold, something other than its target piece.
  bool blocked_by_fixed(const shogi::Position& pos) const;
  void share(const shogi::Position& pos, shogi::Color side, shogi::PieceKind kind, KindShare& out,
             SourceMatching& matching) const;
  // The bound from each kind's share, asked in kind order: share_of(kind) -> const KindShare&.
  // Stops asking at a kind whose target squares cannot all be filled.
  template <typename ShareOf>
  static Need combine(ShareOf share_of);
  // The same kinds' choices joined, handed to each(drops, board, captures): once for each
  // number of drops that some assignment gives, with its least counted board moves; none when
  // some target square cannot be filled. The bound is the least of drops + max(board, captures).
  template <typename ShareOf, typename Each>
  static void combine_rows(ShareOf share_of, Each each);

 private:
  // share() compiled with and without the processor's POPCNT instruction (platform/popcount_dispatch.h).
  void share_with_popcnt(const shogi::Position& pos, shogi::Color side, shogi::PieceKind kind, KindShare& out,
                         SourceMatching& matching) const;
  void share_without_popcnt(const shogi::Position& pos, shogi::Color side, shogi::PieceKind kind, KindShare& out,
                            SourceMatching& matching) const;
  void share_body(const shogi::Position& pos, shogi::Color side, shogi::PieceKind kind, KindShare& out,
                  SourceMatching& matching) const;

  const shogi::Position& target_;
  const ReachTables& reach_;
  shogi::Bitboard fixed_;
  shogi::Bitboard target_squares_[shogi::COLOR_NB][KINDS];  // the side's target pieces of a kind
  int target_board_[shogi::COLOR_NB][KINDS];
};

// The kinds' choices joined: least_board[d] is the least counted board moves of the kinds so
// far with d drops of theirs, on top of `base_drops`, the drops of the kinds with no target
// square to fill. The least board moves of one kind fall with its make-type targets, and
// convexly (see share()), so every kind's choices are few; only the range of d that the
// kinds so far can give is kept.
template <typename ShareOf>
MatchingBound::Need MatchingBound::combine(ShareOf share_of) {
  Need best{INF, INF, INF};
  combine_rows(share_of, [&](int drops, int board, int captures) {
    best.bound = std::min(best.bound, drops + std::max(board, captures));
    best.after_quiet_move = std::min(best.after_quiet_move, drops + std::max(board - 1, captures));
    best.after_extra_move = std::min(best.after_extra_move, drops + std::max(board + 1, captures));
  });
  return best;
}

template <typename ShareOf, typename Each>
void MatchingBound::combine_rows(ShareOf share_of, Each each) {
  // Drops of one side are at most the pieces that can be in its hand: 38 besides the kings.
  constexpr int MAX_DROPS = 48;
  constexpr int FORBIDDEN = SourceMatching::FORBIDDEN;
  // least_board[i] + board_offset is the least for i + drop_offset drops: a kind with one
  // choice, as most are, only moves the offsets.
  // Two rows that take turns: a kind of several choices fills the next from the current, on
  // the range [lo, hi] that alone is ever read.
  std::array<int, MAX_DROPS + 1> row_a, row_b;
  int* least_board = row_a.data();
  int* next = row_b.data();
  least_board[0] = 0;
  int drop_offset = 0, board_offset = 0;
  int lo = 0, hi = 0;  // every entry of least_board below FORBIDDEN lies in [lo, hi]
  int base_drops = 0;
  int hand_gain = 0;  // captures minus drops over all kinds: what the hand must gain
  for (int k = shogi::PAWN; k <= shogi::KING; ++k) {
    const KindShare& s = share_of(shogi::PieceKind(k));
    hand_gain += s.hand_gain;
    if (!s.targets) {
      base_drops += s.forced;
      continue;
    }
    if (!s.choices) return;
    if (s.choices == 1) {
      drop_offset += s.drops[0];
      board_offset += s.board[0];
      hi = std::min(hi, MAX_DROPS - drop_offset);
      if (lo > hi) return;  // more drops than any hand can make
      continue;
    }
    // A kind's choices come with ever more drops, one more each (share() lists them for
    // consecutive make-type targets from the fewest that can be filled), and their board
    // moves fall convexly. The kinds so far joined are convex on [lo, hi] too, with no gap,
    // since joining convex sequences keeps them so. Their least sum for each number of drops
    // then takes, step by step, the smaller of the two next falls (the steps of a convex
    // sequence only grow), as far as the room for drops allows.
    const int room = MAX_DROPS - drop_offset;
    const int next_lo = lo + s.drops[0], next_hi = std::min(room, hi + s.drops[std::size_t(s.choices - 1)]);
    if (next_lo > next_hi) return;
    {
      int i = lo, c = 0, sum = least_board[lo] + s.board[0];
      next[next_lo] = sum;
      for (int at = next_lo + 1; at <= next_hi; ++at) {
        const int step_here = i < hi ? least_board[i + 1] - least_board[i] : FORBIDDEN;
        const int step_kind = c + 1 < s.choices ? s.board[std::size_t(c + 1)] - s.board[std::size_t(c)] : FORBIDDEN;
        if (step_here <= step_kind) {
          sum += step_here;
          ++i;
        } else {
          sum += step_kind;
          ++c;
        }
        next[at] = sum;
      }
    }
#ifndef NDEBUG
    // Every pair of a row entry and a choice, as the convexity spares.
    for (int at = next_lo; at <= next_hi; ++at) {
      int least = FORBIDDEN;
      for (int c = 0; c < s.choices; ++c) {
        const int before = at - s.drops[std::size_t(c)];
        assert(c == 0 || s.drops[std::size_t(c)] == s.drops[std::size_t(c - 1)] + 1);
        if (before >= lo && before <= hi) least = std::min(least, least_board[before] + s.board[std::size_t(c)]);
      }
      assert(next[at] == least);
    }
#endif
    std::swap(least_board, next);
    lo = next_lo;
    hi = next_hi;
  }

  for (int d = lo; d <= hi; ++d) {
    if (least_board[d] >= FORBIDDEN) continue;
    const int drops = base_drops + d + drop_offset;
    each(drops, least_board[d] + board_offset, drops + hand_gain);
  }
}

}  // namespace quenlor
