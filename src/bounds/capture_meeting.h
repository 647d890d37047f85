#pragma once
// Where a forced capture happens, for the complete search: when side X must take a piece of
// kind k from side Y, some piece of X must come onto the square where a piece of Y of kind k
// stands at that time. When neither side can pay for bringing the two together, the position
// has no solution.
//
// When a capture is forced. X's hand of k grows only when X takes a k, and Y's board pieces of k
// (either form) leave the board only when X takes them. So X takes a k at least once when the
// target's hand of X holds more k than X's hand now, or the target's board holds fewer of Y's k
// than the board now.
//
// The spare moves. Each side's matching bound (matching_bound.h) follows the pieces that end on
// the side's target squares: a line's moves of the side are at least
//   drops + max(board moves, captures),
// where the board moves are at least the sum, over its target squares (in place or not), of the
// moves of the piece that ends there from its last drop on, each at least the table's cost of
// that piece to that square (reach; make - 1 after a drop), and the bound's argument for the
// pieces in place rewrites such an assignment into one of its own that costs no more, with no
// more drops. So when the side also makes x board moves that are no such piece's counted moves,
// or that lie beyond its table cost, it makes at least M(x), the least over the bound's
// assignments of drops + max(board + x, captures). spare_X is the largest x with M_X(x) within
// X's moves left (-1 when M_X(0) is over): over the bound's choices (drops, board, captures),
// the most of avail - drops - board among those with drops + captures <= avail.
//
// The event. At some ply of the rest of the line a piece c of X moves onto a square e where a
// piece v of Y of kind k stands. With L(c, e) the least moves of c on an empty board from its
// square now to e arriving in either form (the reach tables), and R(e, u) those from e, in the
// form c has there, to a target square u of X holding c's kind (either form) in u's form:
// What the event costs X (the capturer c):
// - c on the board now, and taken later (and perhaps dropped again: its last drop is then after
//   the event), or the king when the target has no king of X: no move of c up to the event is
//   any target piece's counted move: x >= L(c, e). (A king is never taken.)
// - c on the board now and never taken, ending on u (in place now or not): its moves from now on
//   are at least L(c, e) + R(e, u), where the table charges cost(c, u), its reach to u:
//   x >= L(c, e) + R(e, u) - cost(c, u) (>= 0: the way through e is a way). When c stands in
//   place now on u, cost(c, u) = 0 and c goes there and back.
// - c dropped before the event and never taken after it, ending on u: that drop is its last, and
//   the table charges make(u) - 1 board moves after it; the capture is one of its moves and then
//   R(e, u) more: x >= 1 + R(e, u) - (make(u) - 1).
// - c dropped and taken after the event: the capture is counted for nothing: x >= 1.
// What the event costs Y (the victim v):
// - v on the board now: its moves until it is taken are no target piece's counted moves (if
//   that piece ends on a target square of Y, it was dropped again after the event, and its
//   counted moves start there): y >= L(v, e), 0 when it stands on e.
// - v dropped by Y before the event: that drop is the last drop of no piece that ends on a
//   target square of Y, so Y's drops of k are at least the target squares of k filled by drops
//   plus one; when the counts force no drop of k (the bound charges max(those squares, forced)),
//   Y makes at least M_Y(0) + 1 >= M_Y(1) moves, so it needs spare_Y >= 1. Else nothing more.
// The two sides' costs are apart (each is a count of the side's own moves), so the cut prunes
// the position when, for some X and forced k, no square e has both a capturer c of X with
// x(c, e) <= spare_X and a victim v with y(v, e) <= spare_Y, reading a dropped capturer or
// victim as able to be anywhere. Promotion on the way is in the forms of L and R; the two-pawn
// rule, checks and the pieces in between only forbid moves, so leaving them out keeps the cost
// below the truth. Every piece of X is a capturer whatever its kind (one capture takes one
// piece, so only one event is asked of), and a dropped capturer or victim of any kind is
// allowed whatever the hands hold now (a hand may gain a piece later). With a move to spare on
// both sides nothing is pruned: a victim dropped anywhere and a capturer dropped beside it and
// taken later fit.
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
