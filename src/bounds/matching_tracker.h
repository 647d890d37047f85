#pragma once
// The matching bound kept along the search's current line: each kind's share of a side's bound
// is worked out again only when a move changed what it depends on (see KindShare), so a child
// recomputes one or two kinds of a side instead of all of them. Gives exactly what
// MatchingBound::need gives, which debug builds check at every call.

#include <array>
#include <cstdint>
#include <vector>

#include "bounds/matching_bound.h"
#include "bounds/source_matching.h"
#include "shogi/move.h"
#include "shogi/position.h"

namespace quenlor {

class MatchingTracker {
 public:
  explicit MatchingTracker(const MatchingBound& bound) : bound_(bound), levels_(1) {
    for (auto& side : levels_[0].share_depth) side.fill(UNKNOWN);
    levels_[0].bound.fill(UNKNOWN);
    levels_[0].after_quiet_move.fill(UNKNOWN);
    levels_[0].after_extra_move.fill(UNKNOWN);
  }

  // Move m, which took `captured` (EMPTY: nothing), was made from the line's position of
  // depth d; the position after it becomes the line's position of depth d + 1. What the move
  // changes is written down when that position is first asked of (most children made deep in
  // a check fall to another cut first), or when a move is made from it.
  void made(shogi::Move m, shogi::Piece captured, int64_t d) {
    if (pending_ && pending_depth_ + 1 != d) pending_ = false;  // that position was left, never asked of
    if (pending_) apply();
    pending_ = true;
    pending_depth_ = d;
    pending_move_ = m;
    pending_captured_ = captured;
    top_ = d + 1;
  }

  // The side's matching bound of `pos`, the position given by the last made().
  int need(const shogi::Position& pos, shogi::Color side);
  // The most board moves the side can make besides those its bound counts for target squares,
  // within `avail` moves (see MatchingBound::combine's extra_board): -1 when the bound itself is
  // over, cap + 1 when more than cap.
  int spare(const shogi::Position& pos, shogi::Color side, int avail, int cap);

  // Before the move m is made from `parent`, the line's position of depth d: true when its
  // mover's bound after it is surely over `avail`, the mover's moves left then. That is so when
  // the mover had no move to spare at `parent` (its bound there already worked out) and m gains
  // it nothing: a quiet board move where no quiet move can lower the bound (see
  // MatchingBound::Need) or that brings its piece nearer no target square (see brings_nearer), or
  // a drop that serves nothing (see drop_gains_nothing).
  bool prunes_gainless(const shogi::Position& parent, shogi::Move m, int64_t d, int64_t avail);

 private:
  static constexpr int KINDS = MatchingBound::KINDS;
  static constexpr int32_t UNKNOWN = -1;

  // One position of the line: where each kind's share of each side is kept (the depth of the
  // position it was worked out on, the same share for every position after it until a move
  // changes it), the shares worked out on this position, and each side's bound when known
  // (the opponent's after a quiet move is its bound before), with the least a quiet move of
  // the side could bring it down to.
  // And, once a drop of a kind was judged there, what every drop of that kind from it shares
  // (a position has dozens of drops of a kind in hand, one for each empty square).
  struct Level {
    std::array<std::array<int32_t, KINDS>, 2> share_depth;
    std::array<std::array<KindShare, KINDS>, 2> shares;
    std::array<int32_t, 2> bound;
    std::array<int32_t, 2> after_quiet_move;
    std::array<int32_t, 2> after_extra_move;
    uint32_t drops_known = 0;  // bit kind: drop_targets[kind] holds for the side to move
    std::array<MatchingBound::DropTargets, KINDS> drop_targets;
  };

  // Writes down the pending made() on the level of depth pending_depth_ + 1.
  void apply();
  // Before a question of the line's position of depth d.
  void settle(int64_t d) {
    if (pending_ && pending_depth_ + 1 == d) apply();
  }

  const MatchingBound& bound_;
  std::vector<Level> levels_;  // by depth along the line
  int64_t top_ = 0;
  bool pending_ = false;  // a made() not yet written down: its move from pending_depth_
  int64_t pending_depth_ = 0;
  shogi::Move pending_move_;
  shogi::Piece pending_captured_ = shogi::EMPTY;
  SourceMatching matching_;
};

}  // namespace quenlor
