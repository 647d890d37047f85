#pragma once
// A lower bound on the plies both sides make together, for the complete search: the drops and
// captures the hands force, plus the quiet moves that pieces staying on the board must make onto
// squares that are empty now: the steps of pawns, the jumps of knights and the last slide of
// lances, whose ways only lead forward. Captures cannot stand in for those moves unless a piece
// is fed onto the way, and feeding costs a move that the bound then counts instead.
//
// Why it is a lower bound. Follow the n_B + n_W plies left, n_X those of side X. Each is a drop,
// a capture or a quiet board move, and X's captures of kind k are its drops of k plus what its
// hand of k must gain, g_X(k) (target hand minus hand; a capture adds one to the hand, a drop
// takes one). So with D_X(k) X's drops of kind k, G_X = sum of g_X(k) and q_X its quiet moves,
//   n_B + n_W = sum over X of (G_X + sum over k of 2 D_X(k)) + q_B + q_W.                  (1)
//
// Forced moves. Call a piece on the board now that is never taken until the end a staying
// piece: it ends on a target square holding a piece of its side and kind (either form).
// - A staying pawn of X (a pawn or tokin now) ends on a target square holding X's pawn or
//   tokin. An unpromoted pawn moves one square forward on its file, so to end on X's pawn
//   further up its file it steps onto every square up to there, and to end as a tokin it steps
//   onto every square up to its first square of the zone (one step at least: the move that
//   promotes). Let s(P) be the least, over the target squares P can end on, of those squares
//   that are empty now (0 when the target has X's pawn on P's square, or P is a tokin; infinite
//   when there is none: then P must be taken).
// - A staying lance of X that is unpromoted now, when the target has no promoted lance of X,
//   never promotes (it would end promoted): it only slides forward on its file, and ends on a
//   target square of X's lance further up the file. Unless it stands on one now, its last move
//   ends on one. Let s(L) be 0 when it stands on one, when one of them is not empty now, or when
//   the target has a promoted lance of X (or L is promoted); else 1, the last move onto a square
//   empty now; infinite when the file has none of them further up (then L must be taken).
// - A staying knight of X that is unpromoted now, when the target has no promoted knight of X,
//   likewise never promotes: it only jumps two ranks forward and one file aside, and ends on a
//   target square of X's knight. Its jumps are a route from its square to such a square; let
//   s(N) be the least, over all such routes, of the squares they land on that are empty now (0
//   when it stands on one, or when the target has a promoted knight of X or N is promoted;
//   infinite when no route leads to one: then N must be taken).
// So a staying piece P makes s(P) moves at least that end on squares empty now, all different
// moves, and no square twice (its ways only lead forward). Such a move onto a square e is a
// capture only if a piece of the other side stands on e then. The moves that end on e from now
// on start with one that is not a capture (e is empty); take the last such move W before P's
// move: every later move onto e up to P's is a capture, so W's piece stays on e until it is
// taken there (were e left empty, the next move onto it would be no capture). So W is a quiet
// move or a drop, of either side, of a piece that is taken later; it is none of the staying
// pieces' counted moves, and moves onto other squares have other such W moves. Two staying
// pieces' moves onto one square cannot share their W either: e would then be held from W to
// the later move with every entry a capture, so the piece that moved there first would have
// been taken there, yet it stays. With S the staying pieces' counted moves (the sum of s over
// them) and w(k) the drops of kind k among these W moves,
//   q_B + q_W >= S - sum over X, k of w_X(k).                                               (2)
//
// Drops. X's drops of kind k are at least
// - f_X(k), the drops the counts force (as in the matching bound: the board must gain what the
//   target holds more, the hand lose what it holds too many, and the other side's surplus on the
//   board must be taken and so join the hand);
// - m_X(k) + w_X(k): each target square of X's kind k is held at the end either by a staying
//   piece or by a piece X dropped last, and a W drop is of a piece taken later, so it is not such
//   a last drop. With N_X(k) X's board pieces of kind k now and T_X(k) the target's, c_X(k) of
//   the N_X(k) taken by the other side, the staying ones are N_X(k) - c_X(k), each on a target
//   square of its kind at the end, so m_X(k) >= max(0, T_X(k) - N_X(k) + c_X(k)).
// For any f <= D and m + w <= D: 2 D - w >= max(f, m) + m (if m + w <= f, 2 D - w >= 2 f - (f - m);
// else 2 D - w >= 2 m + w >= max(f, m) + m as then m + w > f). So (1) and (2) give
//   n_B + n_W >= sum over X of [ G_X + sum over kinds k other than pawns, lances and knights of
//                (f_X(k) + max(0, T_X(k) - N_X(k)))
//              + sum over pawns, lances and knights k of (max(f_X(k), m_X(k)) + m_X(k)
//                + (sum of s over X's staying pieces of kind k)) ]
// (for the other kinds c_X(k) = 0 is the least, as f_X(k) >= T_X(k) - N_X(k)), with c_X(k) at
// least X's pieces of kind k whose s is infinite, and the staying pieces' s at least the
// N_X(k) - c_X(k) smallest. The bound is the least of this over every c_X(k), each side's and
// kind's term on its own. Taking a piece with s > 0 saves its moves but may force a drop; taking
// more once every s left is 0 saves nothing, so c_X(k) need not go past its pieces with s other
// than 0. The rules that only forbid moves (the two-pawn rule, drops with no later move, checks
// to be answered) can only lengthen a line, so the bound leaves them out.

#include <array>
#include <cstdint>

#include "shogi/bitboard.h"
#include "shogi/move.h"
#include "shogi/position.h"

namespace quenlor {

class QuietStepBound {
 public:
  // PROVEN is the bound above. UNFED, too strong and so for the tests that show the audits
  // catch such a bound: the moves counted as if no piece were ever fed onto a staying piece's
  // way nor a piece taken instead of walking (each W drop counted twice, c_X(k) only the pieces
  // that must go).
  enum class Rules { PROVEN, UNFED };

  explicit QuietStepBound(const shogi::Position& target, Rules rules = Rules::PROVEN);

  // Lances and knights, by their index in the arrays below.
  static constexpr int LANCES = 0, KNIGHTS = 1, WALKER_KINDS = 2;
  static constexpr int MAX_WALKER_S = 4;  // a knight's jumps from the last rank to the first
  // What one side's counts give: its hand's gain G_X, the other kinds' terms, and the pawns',
  // lances' and knights' counts. They change only with a capture, a drop or a promotion.
  struct Counts {
    int16_t gain = 0, other_kinds = 0, pawn_forced = 0, pawns = 0, target_pawns = 0;
    // Lances and knights: forced drops f, board pieces now N, the target's T.
    std::array<int16_t, WALKER_KINDS> walker_forced{}, walkers{}, target_walkers{};
    // By hand kind: what the hand must gain, and the kind's term (none for pawns, lances and
    // knights), whose sums are gain and other_kinds.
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
    // By side and kind (LANCES, KNIGHTS): its pieces of each s 1 to MAX_WALKER_S, those that
    // must go and the sum of s; and the squares read for them.
    std::array<std::array<std::array<uint8_t, MAX_WALKER_S + 1>, WALKER_KINDS>, shogi::COLOR_NB> walker_with_s;
    std::array<std::array<uint8_t, WALKER_KINDS>, shogi::COLOR_NB> walker_must_go;
    std::array<std::array<int16_t, WALKER_KINDS>, shogi::COLOR_NB> walker_steps;
    shogi::Bitboard walker_read;
    std::array<int16_t, shogi::COLOR_NB> walker_terms;  // by side: its lances' and knights' terms
    bool operator==(const Value&) const = default;
  };
  Value evaluate(const shogi::Position& pos) const;
  // The value of `child`, reached by m (which took `captured`) from the position of `before`:
  // a move changes the squares of two files at most, and only a capture or a drop changes the
  // counts, only those of the kind taken or dropped.
  // `out` may be `before`.
  void after(const Value& before, const shogi::Position& child, shogi::Move m, shogi::Piece captured,
             Value& out) const;
  // Whether the child of m (which takes `captured`) has the value `before` of its parent: a
  // quiet move of a piece other than an unpromoted pawn, lance or knight, off and onto squares
  // the value was not read from.
  static bool leaves_unchanged(const Value& before, shogi::Move m, shogi::Piece captured) {
    const shogi::PieceKind k = shogi::kind_of(m.piece());
    const shogi::Bitboard read = before.read | before.walker_read;
    return !m.is_drop() && captured == shogi::EMPTY && k != shogi::PAWN && k != shogi::LANCE && k != shogi::KNIGHT &&
           !read.test(m.from()) && !read.test(m.to());
  }
  // The least plies, both sides together, that lead from `pos` to the target.
  int need(const shogi::Position& pos) const { return evaluate(pos).need; }

 private:
  // Sets one kind's part of a side's counts (and its sums).
  template <typename Pos>
  void count_kind(const Pos& pos, shogi::Color side, int hand_kind, Counts& out) const;
  // Sets both sides' pawns of one file; whether their s changed.
  template <typename Pos>
  bool count_file(const Pos& pos, int file, Value& value) const;
  // Sets both sides' lances' and knights' s.
  template <typename Pos>
  void count_walkers(const Pos& pos, Value& value) const;
  // A knight of `side` on sq: the least squares empty now that a route of its jumps to a target
  // square of its knights lands on (beyond INF_ROUTE when there is none).
  static constexpr int INF_ROUTE = 1 << 8;
  int knight_landings(shogi::Color side, int sq, shogi::Bitboard empty) const;
  // Sets each side's lances' and knights' terms, then the bound.
  void sum_up_walkers(Value& value) const;
  void sum_up(Value& value) const;
  // Compiled with and without the processor's POPCNT instruction (platform/popcount_dispatch.h).
  Value evaluate_with_popcnt(const shogi::Position& pos) const;
  Value evaluate_without_popcnt(const shogi::Position& pos) const;
  Value evaluate_body(const shogi::Position& pos) const;
  void after_with_popcnt(const shogi::Position& child, shogi::Move m, shogi::Piece captured, Value& value) const;
  void after_without_popcnt(const shogi::Position& child, shogi::Move m, shogi::Piece captured, Value& value) const;
  // `value` holds the parent's, and becomes the child's.
  template <typename Pos>
  void after_body(const Pos& child, shogi::Move m, shogi::Piece captured, Value& value) const;

  static constexpr int KINDS = 9;  // base kinds pawn 1 ... king 8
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
  // By side and kind (LANCES, KNIGHTS): the target's unpromoted pieces, and whether it has a
  // promoted one (then none is counted).
  shogi::Bitboard target_walkers_[shogi::COLOR_NB][WALKER_KINDS];
  bool target_has_promoted_walker_[shogi::COLOR_NB][WALKER_KINDS];
  // By side and square: a lance's target squares further up its file; the squares a knight
  // there can land on by routes to a target square of its knights (what the bound reads).
  shogi::Bitboard lance_ahead_[shogi::COLOR_NB][shogi::SQ_NB];
  shogi::Bitboard knight_routes_[shogi::COLOR_NB][shogi::SQ_NB];
  // By side: the squares from which a knight's jumps can reach a target square of its knights,
  // and those squares themselves.
  shogi::Bitboard knight_useful_[shogi::COLOR_NB];
};

}  // namespace quenlor
