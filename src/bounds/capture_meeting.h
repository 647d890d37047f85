#pragma once
// Where a forced capture happens, for the complete search: when side X must take a piece of
// kind k from side Y, some piece of X must come onto the square where a piece of Y of kind k
// stands at that time. When neither side can pay for bringing the two together, the position
// has no solution.
//
// When a capture is forced. X's hand of k grows only by X's captures of k and its board pieces
// of k; Y's board pieces of k leave the board only when X takes them. So X takes a k at least
// once when the target's hand of X holds more k than X's hand now, or the target's board holds
// fewer of Y's k (either form) than the board now.
//
// The event. At some ply of the rest of the line a piece c of X moves onto a square e where a
// piece v of Y of kind k stands (either form). Each side's matching bound (matching_bound.h)
// counts, over an assignment of the side's target squares to distinct pieces, each piece's moves
// from its last drop to the end, and the bound is the least over assignments of
//   drops + max(counted board moves, captures).
// If some X moves that the bound counts for no target (or counts for less than they are) are
// made besides, X makes at least M_X(x) moves, where M_X(x) is the same least with the counted
// board moves of every assignment raised by x: the real line's assignment counts its pieces'
// moves at least by their table costs, and x moves more. So with `spare_X` the largest x such
// that M_X(x) is within X's moves left, an event that costs X more than spare_X moves beyond its
// assignment, or Y more than spare_Y, is in no solution. The two sides' costs are apart: each
// is a sum over the side's own moves.
//
// What the event costs X (the capturer c), with L(c, e) the least moves of c on an empty board
// from its square now to e in either form (the reach tables), and R(e, u) those from e, in the
// form c has there, to a target square u of X holding c's kind:
// - c on the board now, and later taken, or dropped again before the end (its last drop is then
//   after the event), or the king when the target has no king of X: none of its moves up to the
//   event is counted for any target square: x >= L(c, e). (The king is never taken.)
// - c on the board now and from now on never taken, ending on u: its moves are at least
//   L(c, e) + R(e, u) where the assignment charges at least the table's cost from its square to
//   u: x >= L(c, e) + R(e, u) - cost(c, u). When c stands on its own target square a now, the
//   bound leaves a and c out, and the argument beside it (a piece in place may be taken to stay)
//   shows that the real line's assignment costs no less than one in which c stays, once c's
//   excess is counted: if c ends on u and another piece B fills a, B could have gone on to u
//   through a, and cost(B, u) <= cost(B, a) + cost(a, u), with cost(a, u) = cost(c, u) as c
//   stands on a in a's form; u = a is c coming back (cost 0).
// - c dropped by X before the event and never taken after it, ending on u: its drop is u's last
//   drop, counted as make(u) - 1 board moves after it; it makes at least one move to e (e holds
//   v, so it was not dropped there) and then R(e, u): x >= 2 + R(e, u) - make(u).
// - c dropped and taken after the event: its moves up to it are counted for nothing: x >= 1.
// What the event costs Y (the victim v):
// - v on the board now: its moves until it is taken are counted for no target square (if that
//   piece ends on a target square of Y, it was dropped again after the event): y >= L(v, e),
//   0 when it stands on e.
// - v dropped by Y before the event: that drop is the last drop of no piece that ends on a target
//   square of Y, so Y's drops of k are at least the make-type targets of k plus one. When the
//   counts force no drop of k on Y, that is one more than the bound charges (and one more
//   capture): y >= 1 (a drop, not a board move; with y >= 1 as a board move its M_Y is no more).
//   Else y >= 0.
// The cut: the position is pruned when, for some X and forced k, no square e has both a
// capturer c with x(c, e) <= spare_X and a victim v with y(v, e) <= spare_Y. Promotion on the
// way is in the forms of L and R; the two-pawn rule, checks and the pieces in between only
// forbid moves, so leaving them out keeps the bound below the truth. Every piece of X is a
// capturer whatever its kind (one capture takes one piece, so only one event is asked of), and
// a dropped capturer or victim of any kind is allowed whatever the hands hold now (a hand may
// gain a piece later).
//
// The empty-board counts come from a ReachTables; a table that knows more of the board (pieces
// that can never move out of the way) can replace it without changing the argument.

#include <array>
#include <cstdint>
#include <vector>

#include "bounds/reach_tables.h"
#include "shogi/bitboard.h"
#include "shogi/position.h"

namespace quenlor {

class CaptureMeeting {
 public:
  // PROVEN is the cut above. STILL, too strong and so for the tests that show the audits catch
  // such a cut: victims never move and no piece is dropped to take or to be taken.
  enum class Rules { PROVEN, STILL };
  // The most spare moves the tables are made for; a side with more can afford any event.
  static constexpr int MAX_SPARE = 3;

  CaptureMeeting(const shogi::Position& target, const ReachTables& reach, Rules rules = Rules::PROVEN);

  // Whether `pos` has no solution, given each side's spare board moves (see above; -1: the side
  // bounds prune; above MAX_SPARE: any number more) and the kinds each side must take (by side,
  // as forced_kinds gives them). With a move to spare on both sides, any capture can be paid for:
  // a victim dropped for it and a capturer dropped for it and taken later.
  bool prunes(const shogi::Position& pos, const std::array<int, shogi::COLOR_NB>& spare,
              const std::array<unsigned, shogi::COLOR_NB>& kinds) const;
  bool prunes(const shogi::Position& pos, const std::array<int, shogi::COLOR_NB>& spare) const {
    return prunes(pos, spare, {forced_kinds(pos, shogi::BLACK), forced_kinds(pos, shogi::WHITE)});
  }
  // The kinds (bit: hand kind) side x must take from the other side in `pos`. Only captures and
  // drops change them.
  unsigned forced_kinds(const shogi::Position& pos, shogi::Color x) const;

 private:
  using Reach = std::array<shogi::Bitboard, MAX_SPARE + 1>;  // by budget b: squares costing <= b
  // Whether X can take a piece of hand kind hk within the spares.
  bool meeting_possible(const shogi::Position& pos, shogi::Color x, int hk, int spare_x, int spare_y) const;
  // Y's forced drops of a kind, as the matching bound counts them.
  int forced_drops(const shogi::Position& pos, shogi::Color y, shogi::PieceKind kind) const;

  Rules rules_;
  int target_board_[shogi::COLOR_NB][shogi::KIND_NB] = {};  // by base kind, either form
  int target_hand_[shogi::COLOR_NB][shogi::HAND_KIND_NB] = {};
  uint32_t target_hand_bits_[shogi::COLOR_NB] = {};
  // By hand kind: the bit just above its field in a hand's bits, which a field that is too
  // small clears when the target's hand is taken from the hand with every such bit set.
  uint32_t guard_[shogi::HAND_KIND_NB] = {};
  uint32_t guards_ = 0;
  // By piece code and square: the squares it reaches within b moves, in either form.
  std::vector<Reach> near_;  // [code * 81 + sq]
  // By side, base kind, form (unpromoted, promoted) and square: the squares a piece of that kind
  // standing there can take on at a cost of at most b moves beyond its way to some target square
  // of its kind, or of its uncounted moves (see above).
  std::vector<Reach> ways_;  // [((side * KIND_NB + kind) * 2 + form) * 81 + sq]
  static std::size_t way_index(shogi::Color side, shogi::PieceKind base, bool promoted, int sq) {
    return ((std::size_t(side) * shogi::KIND_NB + std::size_t(base)) * 2 + (promoted ? 1 : 0)) * shogi::SQ_NB +
           std::size_t(sq);
  }
  // By side: the squares where a piece it drops can take and go on to one of its target squares
  // at no extra cost.
  shogi::Bitboard dropped_free_[shogi::COLOR_NB];
};

}  // namespace quenlor
