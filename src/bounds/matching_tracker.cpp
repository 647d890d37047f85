#include "bounds/matching_tracker.h"

#include <algorithm>
#include <cassert>

namespace quenlor {

void MatchingTracker::apply() {
  pending_ = false;
  const shogi::Move m = pending_move_;
  const shogi::Piece captured = pending_captured_;
  const std::size_t at = std::size_t(pending_depth_) + 1;
  if (levels_.size() <= at) levels_.resize(at + 1);
  Level& level = levels_[at];
  level.share_depth = levels_[at - 1].share_depth;
  level.bound = levels_[at - 1].bound;
  level.after_quiet_move = levels_[at - 1].after_quiet_move;
  level.after_extra_move = levels_[at - 1].after_extra_move;
  level.drops_known = 0;

  // What each share depends on (see KindShare): the mover's shares of the kind it moved or
  // dropped and of the kind it took; the opponent's share of a kind dropped (its opponent's
  // board count grew) or taken from it. A quiet board move leaves the opponent's shares whole.
  const shogi::Color mover = shogi::color_of(m.piece()), other = shogi::opposite(mover);
  const int moved = shogi::base_kind(shogi::kind_of(m.piece()));
  level.share_depth[mover][std::size_t(moved)] = UNKNOWN;
  level.bound[mover] = UNKNOWN;
  if (m.is_drop()) {
    level.share_depth[other][std::size_t(moved)] = UNKNOWN;
    level.bound[other] = UNKNOWN;
  }
  if (captured != shogi::EMPTY) {
    const int taken = shogi::base_kind(shogi::kind_of(captured));
    level.share_depth[mover][std::size_t(taken)] = UNKNOWN;
    level.share_depth[other][std::size_t(taken)] = UNKNOWN;
    level.bound[other] = UNKNOWN;
  }
}

int MatchingTracker::need(const shogi::Position& pos, shogi::Color side) {
  settle(top_);
  if (bound_.blocked_by_fixed(pos)) return INF;
  Level& level = levels_[std::size_t(top_)];
  if (level.bound[side] != UNKNOWN) {
    assert(level.bound[side] == bound_.need(pos, side));
    return level.bound[side];
  }
  const MatchingBound::Need need = MatchingBound::combine([&](shogi::PieceKind kind) -> const KindShare& {
    int32_t& depth = level.share_depth[side][kind];
    if (depth == UNKNOWN) {
      bound_.share(pos, side, kind, level.shares[side][kind], matching_);
      depth = int32_t(top_);
    }
    return levels_[std::size_t(depth)].shares[side][kind];
  });
  assert(need.bound == bound_.need(pos, side));
  level.bound[side] = need.bound;
  level.after_quiet_move[side] = need.after_quiet_move;
  level.after_extra_move[side] = need.after_extra_move;
  return need.bound;
}

int MatchingTracker::spare(const shogi::Position& pos, shogi::Color side, int avail, int cap) {
  const int bound = need(pos, side);
  if (bound > avail) return -1;
  Level& level = levels_[std::size_t(top_)];
  // The bound grows by at most one with each board move more: a move to spare at least when the
  // bound leaves one, or when it stays within `avail` with one board move more.
  if (bound < avail && cap == 0) return 1;
  assert(level.after_extra_move[side] != UNKNOWN);
  if (level.after_extra_move[side] > avail) return 0;
  if (cap == 0) return 1;
  // The largest x with drops + max(board + x, captures) <= avail for some assignment's drops,
  // board moves and captures.
  int best = -1;
  MatchingBound::combine_rows(
      [&](shogi::PieceKind kind) -> const KindShare& {
        int32_t& depth = level.share_depth[side][kind];
        if (depth == UNKNOWN) {
          bound_.share(pos, side, kind, level.shares[side][kind], matching_);
          depth = int32_t(top_);
        }
        return levels_[std::size_t(depth)].shares[side][kind];
      },
      [&](int drops, int board, int captures) {
        if (drops + captures <= avail) best = std::max(best, avail - drops - board);
      });
  assert(best >= 1);
  return std::min(best, cap + 1);
}

bool MatchingTracker::prunes_gainless(const shogi::Position& parent, shogi::Move m, int64_t d, int64_t avail) {
  if (d > top_ || (!m.is_drop() && parent.piece_on(m.to()) != shogi::EMPTY)) return false;
  settle(d);
  const shogi::Color mover = shogi::color_of(m.piece());
  const int32_t before = levels_[std::size_t(d)].bound[mover];
  if (before == UNKNOWN || before <= avail) return false;
  assert(before == bound_.need(parent, mover));
  if (m.is_drop()) {
    Level& level = levels_[std::size_t(d)];
    const shogi::PieceKind kind = shogi::kind_of(m.piece());
    if (!(level.drops_known & (1u << kind))) {
      level.drop_targets[std::size_t(kind)] = bound_.drop_targets(parent, mover, kind);
      level.drops_known |= 1u << kind;
    }
    assert(bound_.drop_serves_nothing(level.drop_targets[std::size_t(kind)], m) ==
           bound_.drop_gains_nothing(parent, m));
    return bound_.drop_serves_nothing(level.drop_targets[std::size_t(kind)], m);
  }
  const int32_t floor = levels_[std::size_t(d)].after_quiet_move[mover];
  assert(floor == bound_.need_and_floor(parent, mover).after_quiet_move);
  return floor > avail || !bound_.brings_nearer(parent, m);
}

}  // namespace quenlor
