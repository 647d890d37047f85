#include "bounds/bound_tracker.h"

#include <algorithm>
#include <cassert>

#include "board/board_utils.h"
#include "bounds/bound_corrections.h"
#include "bounds/unmade_child.h"

namespace quenlor {

namespace {

constexpr int PRO_PAWN = 9, HORSE = 13, DRAGON = 14;

constexpr uint64_t bit(int entry) { return uint64_t(1) << entry; }

// Calls f(entry) for each entry of the set, lowest first.
template <typename F>
void for_each_entry(uint64_t entries, F f) {
  for (; entries; entries &= entries - 1) f(__builtin_ctzll(entries));
}

}  // namespace

// The sums of one position of the line, in the form the corrections ask for.
template <typename Pos>
class BoundTracker::Sums {
 public:
  Sums(const BoundTracker& tracker, const State& st, const Pos& pos) : tracker_(tracker), st_(st), pos_(pos) {}

  shogi::Bitboard untakeable() const { return st_.protected_sqs | tracker_.fixed_; }

  // The plain sum counts every kind at min(make, move); a kind that may not drop counts at its
  // move sum instead, which differs only for the drop-sensitive kinds.
  int restricted(int side, KindSet drop_kinds) const {
    int sum = st_.plain[side];
    for (KindSet barred = drop_sensitive(side) & ~drop_kinds; barred; barred &= barred - 1) {
      const int k = __builtin_ctz(barred);
      sum += st_.move_sum[side][k] - st_.min_sum[side][k];
    }
    return sum;
  }

  KindSet drop_sensitive(int side) const { return st_.drop_sensitive[side]; }

  int nifu(int side, shogi::Bitboard untakeable) const {
    uint32_t promoted_files = 0;
    for_each_entry(tracker_.nifu_entries_[side] & ~st_.in_place, [&](int i) {
      const Entry& e = tracker_.entries_[std::size_t(i)];
      if (e.make_cost < st_.move_cost[std::size_t(i)]) promoted_files |= 1u << sq_to_file_rank(e.sq).first;
    });
    // Seldom more than one such file: test those files for a pawn rather than list every pawn.
    const shogi::Bitboard pawns = pos_.pieces(shogi::Color(side), shogi::PAWN) & untakeable;
    int penalty = 0;
    for (; promoted_files; promoted_files &= promoted_files - 1)
      penalty += bool(pawns & shogi::file_mask(__builtin_ctz(promoted_files)));
    return penalty;
  }

 private:
  const BoundTracker& tracker_;
  const State& st_;
  const Pos& pos_;
};

BoundTracker::BoundTracker(const shogi::Position& start, const shogi::Position& target, std::span<const int> fixed_rfs,
                           const BoundRules& rules)
    : target_(target), fixed_rfs_(fixed_rfs), rules_(rules) {
  entry_at_.fill(-1);
  for (const int rf : fixed_rfs) fixed_ |= shogi::Bitboard::square(file_rank_to_sq(rf / 10, rf % 10));
  const ReachTables& tables = *rules.reach;
  for (shogi::Bitboard squares = target.pieces(); squares;) {
    const int sq = squares.pop_lsb();
    const int p = target.piece_on(sq);
    assert(entry_count_ < MAX_ENTRIES);
    Entry& e = entries_[std::size_t(entry_count_)];
    e.piece = p;
    e.owner = *piece_owner(p);
    e.kind = normalize_piece(p);
    e.sq = sq;
    e.make_cost = tables.make[p][sq];
    if (is_promoted(p)) {
      // Either the piece itself walks there, or its unpromoted form walks there and promotes.
      const bool major = p % 16 == HORSE || p % 16 == DRAGON;
      e.candidates[0] = p;
      e.candidates[1] = unpromote(p);
      for (int c = 0; c < 2; ++c)
        e.costs[c] = major ? tables.major[e.candidates[c]][sq] : tables.minor[e.candidates[c]][sq];
      // A proof needs the drop from another file to cost more, which the true counts decide.
      if (p % 16 == PRO_PAWN && !(rules.proven && tables.make_off_file[p][sq] <= e.make_cost))
        nifu_entries_[std::size_t(e.owner)] |= bit(entry_count_);
    } else {
      e.candidates[0] = p;
      e.candidates[1] = 0;
      e.costs[0] = tables.unprom[p][sq];
      e.costs[1] = nullptr;
    }
    for (const int c : e.candidates)
      if (c) users_[std::size_t(c)] |= bit(entry_count_);
    entry_at_[std::size_t(sq)] = int8_t(entry_count_);
    ++entry_count_;
  }

  for (int code = 0; code < shogi::PIECE_NB; ++code)
    for_each_entry(users_[std::size_t(code)], [&](int e) {
      for (int sq = 0; sq < shogi::SQ_NB; ++sq)
        if (costs_of(e, code)[sq] < UNREACHABLE) reachers_[std::size_t(code)][std::size_t(sq)] |= bit(e);
    });

  states_.resize(1);
  pawn_bars_.resize(1);
  State& st = states_[0];
  for (int i = 0; i < entry_count_; ++i) {
    const Entry& e = entries_[std::size_t(i)];
    st.move_cost[std::size_t(i)] = uint8_t(least_move_cost(start, e));
    count(st, i, 1);
    set_in_place(st, i, start.piece_on(e.sq) == e.piece);
  }
}

template <typename Pos>
int BoundTracker::least_move_cost(const Pos& pos, const Entry& e) const {
  int best = UNREACHABLE;  // the tables' ABSENT (255) never wins
  for (int c = 0; c < 2 && e.candidates[c]; ++c) {
    const int code = e.candidates[c];
    for (shogi::Bitboard from = pos.pieces(shogi::color_of(code), shogi::kind_of(code)); from;)
      best = std::min<int>(best, e.costs[c][from.pop_lsb()]);
  }
  return best;
}

void BoundTracker::count(State& st, int i, int sign) const {
  const Entry& e = entries_[std::size_t(i)];
  const int move = st.move_cost[std::size_t(i)];
  const int least = std::min(e.make_cost, move);
  st.min_sum[std::size_t(e.owner)][std::size_t(e.kind)] += int16_t(sign * least);
  st.move_sum[std::size_t(e.owner)][std::size_t(e.kind)] += int16_t(sign * move);
  st.plain[std::size_t(e.owner)] += int16_t(sign * least);
  // Each entry adds min(make, move) - move <= 0 to the difference of the two sums, so they
  // differ exactly where some entry of the kind is cheaper by a drop.
  if (e.make_cost < move) {
    const bool differ = st.min_sum[std::size_t(e.owner)][std::size_t(e.kind)] !=
                        st.move_sum[std::size_t(e.owner)][std::size_t(e.kind)];
    if (differ)
      st.drop_sensitive[std::size_t(e.owner)] |= kind_bit(e.kind);
    else
      st.drop_sensitive[std::size_t(e.owner)] &= ~kind_bit(e.kind);
  }
}

void BoundTracker::set_move_cost(State& st, int i, int cost) const {
  if (cost == st.move_cost[std::size_t(i)]) return;
  const bool counted = !(st.in_place & bit(i));
  if (counted) count(st, i, -1);
  st.move_cost[std::size_t(i)] = uint8_t(cost);
  if (counted) count(st, i, 1);
}

void BoundTracker::set_in_place(State& st, int i, bool in_place) const {
  if (bool(st.in_place & bit(i)) == in_place) return;
  const shogi::Bitboard square = shogi::Bitboard::square(entries_[std::size_t(i)].sq);
  if (in_place) {
    count(st, i, -1);
    st.in_place |= bit(i);
    st.protected_sqs |= square;
  } else {
    st.in_place &= ~bit(i);
    st.protected_sqs &= ~square;
    count(st, i, 1);
  }
}

void BoundTracker::made(const shogi::Position& child, shogi::Move m, shogi::Undo undo, int64_t d, bool later) {
  if (pending_) [[unlikely]] settle_or_drop(child, m, undo, d);
  top_ = d + 1;
  ready_need_ = previewed_depth_ == d && previewed_move_ == m;
  previewed_depth_ = -1;
  // update() already ran on this very child, seen through its parent.
  if (ready_need_) return;
  if (later) {
    pending_ = true;
    pending_depth_ = d;
    pending_move_ = m;
    pending_captured_ = undo.captured;
    return;
  }
  update(child, m, undo.captured, d);
}

void BoundTracker::settle_or_drop(const shogi::Position& child, shogi::Move m, shogi::Undo undo, int64_t d) {
  if (pending_depth_ + 1 == d) {
    // A move from the position whose state was left for later, which was never asked of (a
    // work unit's prefix): worked out on that position, m unmade. Once per prefix move.
    shogi::Position parent = child;
    parent.unmake_move(m, undo);
    settle(parent);
  } else {
    pending_ = false;  // that position was left (pruned, or its moves done): never asked of
  }
}


bool BoundTracker::prunes_unmade(const UnmadeChild& child, shogi::Move m, int64_t d, int64_t avail_s,
                                 int64_t avail_g) {
  settle(child.parent(), d);
  return floor_prunes(child.parent(), m, d, avail_s, avail_g) || sums_prune_unmade(child, m, d, avail_s, avail_g);
}


// The penalty counts the files of the side's promoted-pawn targets that are not in place and
// cost less by a drop than from the board, where the side has a pawn on a square it keeps
// (a target piece in place, or fixed). Of the parent's, the child keeps every such entry but
// one that the arriving piece brings within its drop cost (the child's move costs are at least
// the least of the parent's and the arriving piece's, which is 0 where it fills the square),
// and every such pawn but one on the square left: the squares kept change only at the move's
// two squares, and the mover has no pawn where it arrives.
bool BoundTracker::mover_surely_barred_a_pawn_drop(const shogi::Position& parent, shogi::Move m, int64_t d) {
  const int mover = shogi::color_of(m.piece());
  const State& st = states_[std::size_t(d)];
  // What every move from the parent shares: its such pawns, and its such entries in their files.
  PawnBar& bar = pawn_bars_[std::size_t(d)];
  if (!bar.known) {
    bar.known = true;
    bar.pawns = parent.pieces(shogi::Color(mover), shogi::PAWN) & (st.protected_sqs | fixed_);
    bar.entries = 0;
    for (uint64_t open = bar.pawns ? nifu_entries_[std::size_t(mover)] & ~st.in_place : 0; open; open &= open - 1) {
      const int i = __builtin_ctzll(open);
      const Entry& e = entries_[std::size_t(i)];
      if (e.make_cost < st.move_cost[std::size_t(i)] && (bar.pawns & shogi::file_mask(sq_to_file_rank(e.sq).first)))
        bar.entries |= bit(i);
    }
  }
  if (!bar.entries) return false;
  const bool pawn_left = !m.is_drop() && bar.pawns.test(m.from());
  const shogi::Bitboard pawns = pawn_left ? bar.pawns ^ shogi::Bitboard::square(m.from()) : bar.pawns;
  const int arrived = m.piece_after(), to = m.to();
  const uint64_t approached = users_[std::size_t(arrived)];
  for (uint64_t left = bar.entries; left; left &= left - 1) {
    const int i = __builtin_ctzll(left);
    const Entry& e = entries_[std::size_t(i)];
    if ((approached & bit(i)) && costs_of(i, arrived)[to] <= e.make_cost) continue;
    if (!pawn_left || (pawns & shogi::file_mask(sq_to_file_rank(e.sq).first))) return true;
  }
  return false;
}

bool BoundTracker::sums_prune_unmade(const UnmadeChild& child, shogi::Move m, int64_t d, int64_t avail_s,
                                     int64_t avail_g) {
  update(child, m, child.captured(), d);
  const State& st = states_[std::size_t(d) + 1];
  const CostPair need =
      correct_plain_sums(child, st.plain[0], st.plain[1], avail_s, avail_g, Sums<UnmadeChild>(*this, st, child));
  const bool prunes = need.first > avail_s || need.second > avail_g;
  // A child kept here is made next: its state, and its need with these moves available, are
  // ready for made() and need().
  previewed_depth_ = prunes ? -1 : d;
  previewed_move_ = m;
  previewed_need_ = need;
  previewed_avail_ = {avail_s, avail_g};
  return prunes;
}

template <typename Pos>
void BoundTracker::update(const Pos& child, shogi::Move m, shogi::Piece captured, int64_t d) {
  const std::size_t at = std::size_t(d) + 1;
  if (states_.size() <= at) states_.resize(at + 1);
  State& st = states_[at];
  st = states_[at - 1];
  if (pawn_bars_.size() <= at) pawn_bars_.resize(at + 1);
  pawn_bars_[at].known = false;

  // The codes that left a square (the moving piece, a captured one) and the one that arrived.
  const int to = m.to(), arrived = m.piece_after();
  int left_code[2], left_sq[2], lefts = 0;
  if (!m.is_drop()) left_code[lefts] = m.piece(), left_sq[lefts++] = m.from();
  if (captured != shogi::EMPTY) left_code[lefts] = captured, left_sq[lefts++] = to;

  // A least cost may rise only where the square that left was a least one: count those again
  // on the new position. Elsewhere an arrival can only lower it. A square that reaches an
  // entry not at all (UNREACHABLE) was no least one, unless nothing reaches it, which stays so.
  uint64_t recount = 0;
  for (int i = 0; i < lefts; ++i)
    for_each_entry(reachers_[std::size_t(left_code[i])][std::size_t(left_sq[i])], [&](int e) {
      if (costs_of(e, left_code[i])[left_sq[i]] <= st.move_cost[std::size_t(e)]) recount |= bit(e);
    });
  for_each_entry(reachers_[std::size_t(arrived)][std::size_t(to)] & ~recount, [&](int e) {
    const int cost = costs_of(e, arrived)[to];
    if (cost < st.move_cost[std::size_t(e)]) set_move_cost(st, e, cost);
  });
  for_each_entry(recount, [&](int e) { set_move_cost(st, e, least_move_cost(child, entries_[std::size_t(e)])); });

  if (!m.is_drop() && entry_at_[std::size_t(m.from())] >= 0) set_in_place(st, entry_at_[std::size_t(m.from())], false);
  if (entry_at_[std::size_t(to)] >= 0) {
    const int e = entry_at_[std::size_t(to)];
    set_in_place(st, e, arrived == entries_[std::size_t(e)].piece);
  }
}

CostPair BoundTracker::need(const shogi::Position& child, int64_t avail_s, int64_t avail_g) const {
  assert(!pending_);
  if (ready_need_ && previewed_avail_ == std::pair{avail_s, avail_g}) {
    assert(previewed_need_ == corrected_need_moves_count(child, target_, avail_s, avail_g, fixed_rfs_, rules_));
    return previewed_need_;
  }
  const State& st = states_[std::size_t(top_)];
  const CostPair need =
      correct_plain_sums(child, st.plain[0], st.plain[1], avail_s, avail_g, Sums<shogi::Position>(*this, st, child));
  assert(need == corrected_need_moves_count(child, target_, avail_s, avail_g, fixed_rfs_, rules_));
  return need;
}

}  // namespace quenlor
