#include "bounds/matching_bound.h"

#include <algorithm>
#include <array>

#include "board/board_utils.h"
#include "platform/popcount_dispatch.h"

namespace quenlor {

namespace {

using shogi::Bitboard;
using shogi::Color;
using shogi::PieceKind;

constexpr int FORBIDDEN = SourceMatching::FORBIDDEN;

Bitboard pieces_of_kind(const shogi::Position& pos, Color c, PieceKind k) {
  Bitboard b = pos.pieces(c, k);
  if (shogi::can_promote_kind(k)) b |= pos.pieces(c, shogi::promote_kind(k));
  return b;
}

// The side's pieces of a kind (either form) that stand where the target has the same piece.
Bitboard in_place_of_kind(const shogi::Position& pos, const shogi::Position& target, Color side, PieceKind kind) {
  Bitboard b = pos.pieces(side, kind) & target.pieces(side, kind);
  if (shogi::can_promote_kind(kind))
    b |= pos.pieces(side, shogi::promote_kind(kind)) & target.pieces(side, shogi::promote_kind(kind));
  return b;
}

// Drops of a kind forced by the counts alone (see the header): the board must gain what the
// target holds more, the hand must lose what it holds too many, and what the opponent's board
// holds too many must be taken and so join the hand.
int forced_drops(int board_shortfall, int hand, int target_hand, int other_surplus) {
  return std::max({0, board_shortfall, hand - target_hand, other_surplus - target_hand + hand});
}

// Squares holding the same piece in both positions.
Bitboard in_place_squares(const shogi::Position& pos, const shogi::Position& target) {
  Bitboard same;
  for (int c = 0; c < shogi::COLOR_NB; ++c)
    for (int k = shogi::PAWN; k < shogi::KIND_NB; ++k)
      same |= pos.pieces(Color(c), PieceKind(k)) & target.pieces(Color(c), PieceKind(k));
  return same;
}

// Least moves of the piece `from` on its square to stand on dst as `to`, with no piece taken
// and nothing dropped, on an empty board; FORBIDDEN when it never can.
int reach_cost(const ReachTables& reach, int from, int from_sq, int to, int dst) {
  const PieceKind k = shogi::kind_of(to);
  uint8_t v;
  if (k == shogi::HORSE || k == shogi::DRAGON)
    v = reach.major[from][dst][from_sq];
  else if (shogi::is_promoted_kind(k))
    v = reach.minor[from][dst][from_sq];
  else
    v = from == to ? reach.unprom[from][dst][from_sq] : ABSENT;  // no piece unpromotes on the board
  return v >= UNREACHABLE ? FORBIDDEN : v;
}

}  // namespace

MatchingBound::MatchingBound(const shogi::Position& target, std::span<const int> fixed_rfs, const ReachTables& reach)
    : target_(target), reach_(reach) {
  for (const int rf : fixed_rfs) fixed_ |= Bitboard::square(file_rank_to_sq(rf / 10, rf % 10));
  for (int c = 0; c < shogi::COLOR_NB; ++c)
    for (int k = shogi::PAWN; k <= shogi::KING; ++k) {
      target_squares_[c][k] = pieces_of_kind(target, Color(c), PieceKind(k));
      target_board_[c][k] = target_squares_[c][k].count();
    }
}

bool MatchingBound::blocked_by_fixed(const shogi::Position& pos) const {
  if (!fixed_) return false;
  // Nothing moves onto a fixed square or off it: one that does not hold its target piece
  // never will.
  return bool((target_.pieces() ^ pos.pieces()) & fixed_) || bool(fixed_ & pos.pieces() & ~in_place_squares(pos, target_));
}

void MatchingBound::share(const shogi::Position& pos, Color side, PieceKind kind, KindShare& out,
                          SourceMatching& matching) const {
  if (platform::HAS_POPCNT_VARIANT && platform::PROCESSOR_HAS_POPCNT)
    share_with_popcnt(pos, side, kind, out, matching);
  else
    share_without_popcnt(pos, side, kind, out, matching);
}

QUENLOR_WITH_POPCNT void MatchingBound::share_with_popcnt(const shogi::Position& pos, Color side, PieceKind kind,
                                                          KindShare& out, SourceMatching& matching) const {
  share_body(pos, side, kind, out, matching);
}

void MatchingBound::share_without_popcnt(const shogi::Position& pos, Color side, PieceKind kind, KindShare& out,
                                         SourceMatching& matching) const {
  share_body(pos, side, kind, out, matching);
}

QUENLOR_ALWAYS_INLINE inline void MatchingBound::share_body(const shogi::Position& pos, Color side, PieceKind kind,
                                                            KindShare& out, SourceMatching& matching) const {
  const Color other = shogi::opposite(side);
  const int k = kind;
  const Bitboard in_place = in_place_of_kind(pos, target_, side, kind);
  const Bitboard targets = target_squares_[side][k] & ~in_place;
  const Bitboard own = pieces_of_kind(pos, side, kind);

  int forced = 0;
  out.hand_gain = 0;
  if (kind != shogi::KING) {
    const shogi::HandKind hk = shogi::hand_kind_of(kind);
    const int hand = pos.hand_count(side, hk), target_hand = target_.hand_count(side, hk);
    const int other_surplus = pieces_of_kind(pos, other, kind).count() - target_board_[other][k];
    forced = forced_drops(target_board_[side][k] - own.count(), hand, target_hand, other_surplus);
    out.hand_gain = int16_t(target_hand - hand);
  }
  out.forced = int16_t(forced);
  out.targets = int16_t(targets.count());
  out.choices = 0;
  if (!targets) return;

  // Cost matrix: a row per target square; a column per source piece (reach), then up to n
  // columns that stand for a drop (make: the moves after the drop; the drop itself is
  // counted in the drops).
  const Bitboard sources = own & ~in_place & ~fixed_;
  const int n = out.targets, m = sources.count();
  // Each row's cheapest source (the first of the cheapest) and its drop.
  std::array<int, SourceMatching::MAX_ROWS> cheapest_col, cheapest, drop;
  int row = 0;
  for (Bitboard t = targets; t; ++row) {
    const int dst = t.pop_lsb();
    const int to = target_.piece_on(dst);
    cheapest[std::size_t(row)] = FORBIDDEN;
    cheapest_col[std::size_t(row)] = -1;
    int col = 0;
    for (Bitboard s = sources; s; ++col) {
      const int src = s.pop_lsb();
      const int cost = reach_cost(reach_, pos.piece_on(src), src, to, dst);
      matching.set(row, col, cost);
      if (cost < cheapest[std::size_t(row)]) cheapest[std::size_t(row)] = cost, cheapest_col[std::size_t(row)] = col;
    }
    const int make = reach_.make[to][dst];
    drop[std::size_t(row)] = make >= UNREACHABLE ? FORBIDDEN : make - 1;
    for (int j = 0; j < n; ++j) matching.set(row, m + j, drop[std::size_t(row)]);
  }
  // When every row can take its own cheapest column (its cheapest source, or one of the d drop
  // columns), no assignment costs less than that: the sum of the rows' least costs. Else -1.
  auto own_cheapest = [&](int d) {
    uint64_t taken = 0;
    int sum = 0, drops = 0;
    for (int r = 0; r < n; ++r) {
      if (d > 0 && drop[std::size_t(r)] < cheapest[std::size_t(r)]) {
        sum += drop[std::size_t(r)];
        ++drops;
        continue;
      }
      const int col = cheapest_col[std::size_t(r)];
      if (col < 0 || (taken >> col & 1)) return -1;
      taken |= uint64_t(1) << col;
      sum += cheapest[std::size_t(r)];
    }
    return drops <= d ? sum : -1;
  };
  // With few target squares, every d is answered by one pass (SourceMatching::least_by_drops), kept
  // as the least over at most d drops.
  std::array<int, SourceMatching::MAX_ROWS + 1> least_within;
  bool least_known = false;
  auto matched = [&](int d) {
    if (n > SourceMatching::MAX_SUBSET_ROWS) return matching.solve(n, m + d);
    if (!least_known) {
      matching.least_by_drops(n, m, drop.data(), least_within.data());
      for (int j = 1; j <= n; ++j) least_within[std::size_t(j)] = std::min(least_within[std::size_t(j)], least_within[std::size_t(j - 1)]);
      least_known = true;
    }
    return least_within[std::size_t(d)];
  };
  // One target square: its cheapest source, or a drop.
  auto least_board_moves = [&](int d) {
    if (n > 1) {
      const int sum = own_cheapest(d);
      return sum >= 0 ? sum : matched(d);
    }
    return std::min(cheapest[0], d > 0 ? drop[0] : FORBIDDEN);
  };

  // The choices for this kind: at most d make-type targets, d from the fewest the sources
  // allow. Fewer than `forced` make-type targets save no drop, so d below min(n, forced) is
  // never better. The least board moves fall with d, and convexly (the cost of a min-cost
  // flow in the capacity of one arc, the drop columns): once a further drop column saves
  // nothing, none after it does, and a larger d only adds drops.
  int last_board = FORBIDDEN;
  for (int d = std::max(n - m, std::min(n, forced)); d <= n; ++d) {
    const int board = least_board_moves(d);
    if (board >= FORBIDDEN) continue;
    if (board == last_board) break;
    last_board = board;
    out.drops[std::size_t(out.choices)] = int16_t(std::max(d, forced));
    out.board[std::size_t(out.choices)] = int16_t(board);
    ++out.choices;
  }
}

// Only the moved piece p's costs change, from square a to b: the hands, the counts of every kind
// and so every share but p's kind's, the forced drops and the captures stay. Every assignment of
// the child gives one of the parent that costs no more, with no more drops:
// - p not in place at a: p's column costs no less from b than from a (a included, when the
//   target has another form of p's kind there), and every other column is the same (b cannot
//   put p in place: that square's cost fell to 0);
// - p in place at a (neither a source nor a target before): in the child a is a target, filled
//   by a source q or a drop. With p unassigned, drop a's filling; with p on u, give u to a's
//   filler instead: q reaches u in at most q's cost to a plus the cost of p's form from a to u
//   (and a drop likewise), which is at most p's cost from b to u.
// The least over assignments cannot fall, and neither can the bound.
bool MatchingBound::brings_nearer(const shogi::Position& pos, shogi::Move m) const {
  const Color side = shogi::color_of(m.piece());
  const PieceKind kind = shogi::base_kind(shogi::kind_of(m.piece()));
  const int before = m.piece(), after = m.piece_after(), from = m.from(), to = m.to();
  // The square left is one of them when p stood there in another form than the target's.
  for (Bitboard t = target_squares_[side][kind] & ~in_place_of_kind(pos, target_, side, kind); t;) {
    const int dst = t.pop_lsb();
    const int form = target_.piece_on(dst);
    if (reach_cost(reach_, after, to, form, dst) < reach_cost(reach_, before, from, form, dst)) return true;
  }
  return false;
}

// After the drop of a piece p of kind k the side's hand holds one k fewer and its board one more,
// so each term of the forced drops of k falls by one, and the hand must gain one k more. With
// none forced before, none are after. Then p serves no target square (it reaches none), so every
// assignment of the child is one of the parent with the same drops and board moves, and one
// capture fewer: the bound cannot fall.
MatchingBound::DropTargets MatchingBound::drop_targets(const shogi::Position& pos, Color side, PieceKind kind) const {
  const Color other = shogi::opposite(side);
  const shogi::HandKind hk = shogi::hand_kind_of(kind);
  const int hand = pos.hand_count(side, hk), target_hand = target_.hand_count(side, hk);
  const int other_surplus = pieces_of_kind(pos, other, kind).count() - target_board_[other][kind];
  if (forced_drops(target_board_[side][kind] - pieces_of_kind(pos, side, kind).count(), hand, target_hand,
                   other_surplus) > 0)
    return {true, {}};
  return {false, target_squares_[side][kind] & ~in_place_of_kind(pos, target_, side, kind)};
}

bool MatchingBound::drop_serves_nothing(const DropTargets& targets, shogi::Move m) const {
  if (targets.forced) return false;
  for (Bitboard t = targets.squares; t;) {
    const int dst = t.pop_lsb();
    if (reach_cost(reach_, m.piece(), m.to(), target_.piece_on(dst), dst) < FORBIDDEN) return false;
  }
  return true;
}

MatchingBound::Need MatchingBound::need_and_floor(const shogi::Position& pos, Color side) const {
  if (blocked_by_fixed(pos)) return {INF, INF};
  SourceMatching matching;
  KindShare share_now;
  return combine([&](PieceKind kind) -> const KindShare& {
    share(pos, side, kind, share_now, matching);
    return share_now;
  });
}

}  // namespace quenlor
