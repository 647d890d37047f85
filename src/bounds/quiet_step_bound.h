#pragma once
// A lower bound on the plies both sides make together, for the complete search: the drops and
// captures the hands force, plus the quiet steps that pawns staying on the board must make onto
// squares that are empty now. Captures cannot stand in for those steps unless a piece is fed
// onto the pawn's way, and feeding costs a move that the bound then counts instead.
//
// Why it is a lower bound. Follow the n_B + n_W plies left, n_X those of side X. Each is a drop,
// a capture or a quiet board move, and X's captures of kind k are its drops of k plus what its
// hand of k must gain, g_X(k) (target hand minus hand; a capture adds one to the hand, a drop
// takes one). So with D_X(k) X's drops of kind k, G_X = sum of g_X(k) and q_X its quiet moves,
//   n_B + n_W = sum over X of (G_X + sum over k of 2 D_X(k)) + q_B + q_W.                  (1)
//
// Quiet steps. Call a piece on the board now that is never taken until the end a staying piece.
// A staying pawn of X (a pawn or tokin now) ends on a target square holding X's pawn or tokin.
// An unpromoted pawn moves one square forward on its file, so to end on X's pawn further up its
// file it steps onto every square up to there, and to end as a tokin it steps onto every square
// up to its first square of the zone (one step at least: the move that promotes). Let s(P) be
// the least, over the target squares P can end on, of those squares that are empty now (0 when
// the target has X's pawn on P's square, or P is a tokin; infinite when there is none: then P
// must be taken). A step onto a square e empty now is a capture only if a piece of the other
// side stands on e then. The moves that end on e from now on start with one that is not a
// capture (e is empty); take the last such move W before the pawn's step: every later move onto
// e up to the step is a capture, so W's piece stays on e until it is taken there. So W is a
// quiet move or a drop, of either side, of a piece that is taken later; it is none of the
// staying pawns' steps, and steps onto other squares have other such moves. Two staying pawns'
// steps onto one square cannot share their W either: e would then be held from W to the later
// step with every entry a capture, so the pawn that stepped first would have been taken there,
// yet it stays. With S the staying pawns' steps onto squares empty now and w(k) the drops of
// kind k among these W moves,
//   q_B + q_W >= S - sum over X, k of w_X(k).                                               (2)
//
// Drops. X's drops of kind k are at least
// - f_X(k), the drops the counts force (as in the matching bound: the board must gain what the
//   target holds more, the hand lose what it holds too many, and the other side's surplus on the
//   board must be taken and so join the hand);
// - m_X(k) + w_X(k): each target square of X's kind k is held at the end either by a staying
//   piece or by a piece X dropped last, and a W drop is of a piece taken later, so it is not such
//   a last drop. With N_X(k) X's board pieces of kind k now and T_X(k) the target's, m_X(k) >=
//   T_X(k) - (staying pieces of kind k), and as each staying piece ends on a target square of
//   its kind, the staying pieces of kind k are at most min(N_X(k), T_X(k)): m_X(k) >=
//   max(0, T_X(k) - N_X(k));
// For any f <= D and m + w <= D: 2 D - w >= max(f, m) + m (if m + w <= f, 2 D - w >= 2 f - (f - m);
// else 2 D - w >= 2 m + w >= max(f, m) + m as then m + w > f). So, with c_X the pawns of X now
// that the other side takes (X's staying pawns are the other N_X(pawn) - c_X, c_X at least those
// with infinite s), (1) and (2) give
//   n_B + n_W >= sum over X of [ G_X + sum over kinds k other than pawns of
//                (f_X(k) + max(0, T_X(k) - N_X(k)))
//              + max(f_X(p), m_X) + m_X + (sum of s over X's staying pawns) ]
// with m_X = max(0, T_X(p) - N_X(p) + c_X), and the staying pawns' s at least the N_X(p) - c_X
// smallest. The bound is the least of this over c_B and c_W, each side's term on its own.
// Taking a pawn with s > 0 saves its steps but may force a drop; taking more pawns once every s left
// is 0 saves nothing, so c_X need not go past its pawns with s other than 0. The rules that only
// forbid moves (the two-pawn rule, drops with no later move, checks to be answered) can only
// lengthen a line, so the bound leaves them out.

#include <array>
#include <cstdint>

#include "shogi/bitboard.h"
#include "shogi/move.h"
#include "shogi/position.h"

namespace quenlor {

class UnmadeChild;

class QuietStepBound {
 public:
  // PROVEN is the bound above. UNFED, too strong and so for the tests that show the audits
  // catch such a bound: the steps counted as if no piece were ever fed onto a pawn's way nor a
  // pawn taken instead of walking (each W drop counted twice, c_X only the pawns that must go).
  enum class Rules { PROVEN, UNFED };

  explicit QuietStepBound(const shogi::Position& target, Rules rules = Rules::PROVEN);

  // What one side's counts give: its hand's gain G_X, the kinds other than pawns' terms, and
  // the pawns' counts. They change only with a capture, a drop or a promotion.
  struct Counts {
    int16_t gain = 0, other_kinds = 0, pawn_forced = 0, pawns = 0, target_pawns = 0;
    // By hand kind: what the hand must gain, and the kind's term (none for pawns), whose sums
    // are gain and other_kinds.
    std::array<int16_t, shogi::HAND_KIND_NB> kind_gain{}, kind_term{};
    bool operator==(const Counts&) const = default;
  };
  // The bound of a position, and what it was read from besides: each side's counts, and its
  // pawns counted by file (a legal position has at most one unpromoted pawn of a side in a file),
  // with the squares up their files that were read.
  struct Value {
    static constexpr int8_t NONE = -1;     // no pawn counted in the file (none, or one that may stay)
    static constexpr int8_t MUST_GO = -2;  // a pawn that can end on no target square
    int need = 0;
    shogi::Bitboard read;
    Counts counts[shogi::COLOR_NB];
    std::array<std::array<int8_t, 10>, shogi::COLOR_NB> file_s;  // by side and file 1 to 9: the pawn's s
    std::array<std::array<uint8_t, 9>, shogi::COLOR_NB> with_s;  // by side: its pawns of each s 1 to 8
    std::array<uint8_t, shogi::COLOR_NB> must_go;
    std::array<int16_t, shogi::COLOR_NB> steps;  // by side: the sum of its pawns' s
    bool operator==(const Value&) const = default;
  };
  Value evaluate(const shogi::Position& pos) const;
  // The value of `child`, reached by m (which took `captured`) from the position of `before`:
  // a move changes the squares of two files at most, and only a capture or a drop changes the
  // counts, only those of the kind taken or dropped.
  // `out` may be `before`.
  void after(const Value& before, const shogi::Position& child, shogi::Move m, shogi::Piece captured,
             Value& out) const;
  // The same, before the move is made: read through the unmade child (its move and capture).
  void after(const Value& before, const UnmadeChild& child, Value& out) const;
  // Whether the child of m (which takes `captured`) has the value `before` of its parent: a
  // quiet move of a piece other than a pawn, off and onto squares the value was not read from.
  static bool leaves_unchanged(const Value& before, shogi::Move m, shogi::Piece captured) {
    return !m.is_drop() && captured == shogi::EMPTY && shogi::kind_of(m.piece()) != shogi::PAWN &&
           !before.read.test(m.from()) && !before.read.test(m.to());
  }
  // The least plies, both sides together, that lead from `pos` to the target.
  int need(const shogi::Position& pos) const { return evaluate(pos).need; }

 private:
  // Sets one kind's part of a side's counts (and its sums). Pos: a Position or an UnmadeChild.
  template <typename Pos>
  void count_kind(const Pos& pos, shogi::Color side, int hand_kind, Counts& out) const;
  // Sets both sides' pawns of one file; whether their s changed.
  template <typename Pos>
  bool count_file(const Pos& pos, int file, Value& value) const;
  void sum_up(Value& value) const;
  // Compiled with and without the processor's POPCNT instruction (platform/popcount_dispatch.h).
  Value evaluate_with_popcnt(const shogi::Position& pos) const;
  Value evaluate_without_popcnt(const shogi::Position& pos) const;
  Value evaluate_body(const shogi::Position& pos) const;
  void after_with_popcnt(const shogi::Position& child, shogi::Move m, shogi::Piece captured, Value& value) const;
  void after_without_popcnt(const shogi::Position& child, shogi::Move m, shogi::Piece captured, Value& value) const;
  void after_unmade_with_popcnt(const UnmadeChild& child, Value& value) const;
  void after_unmade_without_popcnt(const UnmadeChild& child, Value& value) const;
  // `value` holds the parent's, and becomes the child's.
  template <typename Pos>
  void after_body(const Pos& child, shogi::Move m, shogi::Piece captured, Value& value) const;

  static constexpr int KINDS = 9;  // base kinds pawn 1 ... king 8
  const shogi::Position& target_;
  Rules rules_;
  int target_board_[shogi::COLOR_NB][KINDS];  // either form
  int target_hand_[shogi::COLOR_NB][shogi::HAND_KIND_NB];
  // By side and square: the square is X's unpromoted pawn in the target.
  shogi::Bitboard target_pawns_[shogi::COLOR_NB];
  bool target_has_tokin_[shogi::COLOR_NB];
  // By side and square of a pawn: the squares it steps onto to reach the nearest target pawn
  // up its file (if any), those it steps onto to promote, and what of both the bound reads.
  struct Ways {
    bool to_pawn = false;
    shogi::Bitboard to_pawn_squares, read;
  };
  Ways ways_[shogi::COLOR_NB][shogi::SQ_NB];
  shogi::Bitboard to_zone_[shogi::COLOR_NB][shogi::SQ_NB];
};

}  // namespace quenlor
