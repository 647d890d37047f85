#pragma once
// The side bounds of corrected_need_moves_count, kept up to date move by move along the
// search's current line instead of rebuilt at every node.
//
// A move changes the piece codes of at most two squares, so of the target's squares only those
// whose own code changed, or one of whose candidate codes (the codes that can become the
// target's piece there) gained or lost a square, can change their costs. The tracker keeps, for
// each position of the line, each target square's least move cost and whether it already holds
// its piece, and each side's sums by piece kind, from which the plain and the restricted sums
// follow in a few additions. Serves any reach tables (BoundRules), and gives exactly what the
// from-scratch function gives, which debug builds check at every call.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "bounds/cost_calc.h"
#include "shogi/bitboard.h"
#include "shogi/move.h"
#include "shogi/position.h"

namespace quenlor {

class UnmadeChild;

class BoundTracker {
 public:
  // Tracks from `start`, the line's position of depth 0.
  BoundTracker(const shogi::Position& start, const shogi::Position& target, std::span<const int> fixed_rfs,
               const BoundRules& rules);

  // Move m, with its undo record, was made from the line's position of depth d; `child` is the
  // position after it, which becomes the line's position of depth d + 1. With `later`, the
  // child's state is worked out only when first asked (need(), or a move judged from it), so a
  // child that another cut prunes first costs nothing here.
  void made(const shogi::Position& child, shogi::Move m, shogi::Undo undo, int64_t d, bool later = false);

  // corrected_need_moves_count of the position given by the last `made` (`child`), its state
  // worked out (settle_last()).
  CostPair need(const shogi::Position& child, int64_t avail_s, int64_t avail_g) const;
  // Works out a state made() left for later: the last made() one's, on its position `child`;
  // or when `pos`, the line's position of depth d, is the one it was left for, before the moves
  // of `pos` are judged.
  void settle_last(const shogi::Position& child) {
    if (pending_) settle(child);
  }
  void settle(const shogi::Position& pos, int64_t d) {
    if (pending_ && pending_depth_ + 1 == d) settle(pos);
  }

  // Whether the bound of the child that move m from the line's position of depth d would lead
  // to exceeds the moves available, asked before the move is made. When it does not, the next
  // made() of the same move from depth d takes the state worked out here.
  bool prunes_unmade(const UnmadeChild& child, shogi::Move m, int64_t d, int64_t avail_s, int64_t avail_g);
  // Its two steps, for a caller that asks other cheap questions between them (after settle()):
  // the quick floor of the mover's sum, then the sums worked out (which sets up the next made()).
  bool floor_prunes(const shogi::Position& parent, shogi::Move m, int64_t d, int64_t avail_s, int64_t avail_g);
  bool sums_prune_unmade(const UnmadeChild& child, shogi::Move m, int64_t d, int64_t avail_s, int64_t avail_g);

 private:
  static constexpr int MAX_ENTRIES = 40;  // no position holds more pieces on the board
  static constexpr int KINDS = 9;         // normalize_piece codes 1..8

  // A target square, and what does not change during the search.
  struct Entry {
    int piece;
    int owner;
    int kind;
    int sq;
    int make_cost;
    int candidates[2];        // codes whose pieces can stand there in the target's form; 0: none
    const uint8_t* costs[2];  // by source square, for each candidate
  };

  // What the tracker knows of one position of the line.
  struct State {
    std::array<uint8_t, MAX_ENTRIES> move_cost;  // least over the candidates' squares (UNREACHABLE: none)
    uint64_t in_place = 0;                       // entries whose square holds their piece
    shogi::Bitboard protected_sqs;               // their squares
    // Over the entries not in place, by owner and kind: min(make, move), and move alone.
    std::array<std::array<int16_t, KINDS>, 2> min_sum{};
    std::array<std::array<int16_t, KINDS>, 2> move_sum{};
    std::array<int16_t, 2> plain{};
    // By owner, the kinds where some of those entries costs less by a drop than from the
    // board (the kinds whose drops the sums depend on): where min_sum and move_sum differ.
    std::array<uint32_t, 2> drop_sensitive{};
  };

  template <typename Pos>
  class Sums;

  template <typename Pos>
  int least_move_cost(const Pos& pos, const Entry& e) const;
  // Works out the state of the line's position of depth d + 1, reached by m from depth d.
  template <typename Pos>
  void update(const Pos& child, shogi::Move m, shogi::Piece captured, int64_t d);
  // Before made() of m from depth d, reaching `child`: the state left for later worked out when
  // m is a move from its position, else dropped.
  [[gnu::noinline]] void settle_or_drop(const shogi::Position& child, shogi::Move m, shogi::Undo undo, int64_t d);
  // The state left for later, worked out on `child`, the position it was left for.
  void settle(const shogi::Position& child) {
    pending_ = false;
    update(child, pending_move_, pending_captured_, pending_depth_);
  }
  const uint8_t* costs_of(int entry, int code) const {
    const Entry& e = entries_[std::size_t(entry)];
    return e.costs[e.candidates[0] == code ? 0 : 1];
  }
  // No more than the mover's plain sum after move m from the line's position of depth d, from
  // the entries the moved piece arrives to reach and the square it leaves.
  int mover_sum_floor(shogi::Move m, int64_t d) const;
  // Whether the mover's two-pawn penalty after move m from `parent`, the line's position of
  // depth d, is surely at least one.
  [[gnu::noinline]] bool mover_surely_barred_a_pawn_drop(const shogi::Position& parent, shogi::Move m, int64_t d);
  // By depth along the line, once a move of its position was asked of: the mover's pawns on
  // the squares it keeps, and its promoted-pawn entries not in place that cost less by a drop
  // than from the board, in the files of those pawns.
  struct PawnBar {
    bool known = false;
    shogi::Bitboard pawns;
    uint64_t entries = 0;
  };
  std::vector<PawnBar> pawn_bars_;
  // Adds (sign 1) or takes away (-1) the entry's share of its owner's sums.
  void count(State& st, int i, int sign) const;
  // Change an entry and its share of the sums together.
  void set_move_cost(State& st, int i, int cost) const;
  void set_in_place(State& st, int i, bool in_place) const;

  const shogi::Position& target_;
  std::span<const int> fixed_rfs_;
  BoundRules rules_;
  shogi::Bitboard fixed_;
  std::array<Entry, MAX_ENTRIES> entries_;
  int entry_count_ = 0;
  std::array<int8_t, shogi::SQ_NB> entry_at_;      // the entry of a target square, or -1
  std::array<uint64_t, shogi::PIECE_NB> users_{};  // entries having the code as a candidate
  // Of those, the entries the code's piece on the square can reach on the board: a piece that
  // leaves or arrives on a square that reaches none of an entry changes nothing of its cost.
  std::array<std::array<uint64_t, shogi::SQ_NB>, shogi::PIECE_NB> reachers_{};
  std::array<uint64_t, 2> nifu_entries_{};         // promoted pawns whose drop the two-pawn rule can bar
  std::vector<State> states_;                      // by depth along the line
  int64_t top_ = 0;                                // depth of the last position given
  int64_t previewed_depth_ = -1;                   // a kept prunes_unmade() whose made() is due
  shogi::Move previewed_move_;
  CostPair previewed_need_;
  std::pair<int64_t, int64_t> previewed_avail_;
  bool ready_need_ = false;  // the last made() took a preview: its need is previewed_need_
  // A made() whose state is left for later: the move from depth pending_depth_ and what it took.
  bool pending_ = false;
  int64_t pending_depth_ = 0;
  shogi::Move pending_move_;
  shogi::Piece pending_captured_ = shogi::EMPTY;
};

// Asked of every move judged before it is made: inline where the walk asks it.
inline int BoundTracker::mover_sum_floor(shogi::Move m, int64_t d) const {
  const State& st = states_[std::size_t(d)];
  const int to = m.to(), arrived = m.piece_after();
  // Only the arriving piece can lower one of the mover's costs, and only on the entries it
  // reaches from its new square; the piece leaving can only raise them.
  int floor = st.plain[std::size_t(shogi::color_of(arrived))];
  // An entry in place is counted as nothing already.
  for (uint64_t reached = reachers_[std::size_t(arrived)][std::size_t(to)] & ~st.in_place; reached;
       reached &= reached - 1) {
    const int e = __builtin_ctzll(reached);
    const int counted = std::min<int>(entries_[std::size_t(e)].make_cost, st.move_cost[std::size_t(e)]);
    const int arrived_cost = costs_of(e, arrived)[to];
    if (arrived_cost < counted) floor -= counted - arrived_cost;
  }
  // A piece leaving the target square it stood on leaves that square to be filled again: at
  // least one move, or a drop.
  if (!m.is_drop()) {
    const int e = entry_at_[std::size_t(m.from())];
    if (e >= 0 && st.in_place >> e & 1) floor += std::min(entries_[std::size_t(e)].make_cost, 1);
  }
  return floor;
}

inline bool BoundTracker::floor_prunes(const shogi::Position& parent, shogi::Move m, int64_t d, int64_t avail_s,
                                int64_t avail_g) {
  // Most moves deep in a search gain their side nothing while it has no move to spare: their
  // child's plain sum, which no correction lowers, is over at once. Or it uses every move
  // left, and the two-pawn penalty comes on top: the corrected sum is at least the plain sum
  // and the penalty, since a side barred from dropping pawns counts each promoted pawn
  // cheaper by a drop at its board cost, at least one more than its drop.
  const int floor = mover_sum_floor(m, d);
  const int64_t avail = shogi::color_of(m.piece()) == shogi::BLACK ? avail_s : avail_g;
  if (floor < avail) return false;
  if (floor == avail && !(nifu_entries_[std::size_t(shogi::color_of(m.piece()))] &&
                          mover_surely_barred_a_pawn_drop(parent, m, d)))
    return false;
  previewed_depth_ = -1;
  return true;
}

}  // namespace quenlor
