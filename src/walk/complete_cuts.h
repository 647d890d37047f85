#pragma once
// The complete search's cuts, each a proof that no solution is lost: the failure table cuts
// only at exactly the remaining depth of a recorded failure, and the side bounds count with
// the true least reach counts on an empty board, with every rule kept only where it is a
// lower bound.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

#include "bounds/bound_tracker.h"
#include "bounds/capture_meeting.h"
#include "bounds/cost_calc.h"
#include "bounds/matching_bound.h"
#include "bounds/matching_tracker.h"
#include "bounds/quiet_step_bound.h"
#include "bounds/unmade_child.h"
#include "walk/cut_order.h"
#include "walk/depth_profile.h"
#include "walk/descent_test.h"
#include "walk/exact_failure_table.h"
#include "walk/search_tables.h"
#include "walk/search_types.h"

namespace quenlor {

BoundRules complete_bound_rules();

// The proven side bounds: the corrected sums kept move by move along the line (no cache: they
// cost less than a cache probe), and each side's matching bound, worked out only where the
// sums do not already prune, also kept along the line; each side's bound is the larger of the two.
class ProvenBound {
 public:
  ProvenBound(const shogi::Position& start, const shogi::Position& target, std::span<const int> fixed_rfs)
      : tracker_(start, target, fixed_rfs, complete_bound_rules()),
        matching_(target, fixed_rfs, *complete_bound_rules().reach),
        matching_line_(matching_) {}
  // The line keeps a reference to the bound beside it.
  ProvenBound(const ProvenBound&) = delete;
  ProvenBound& operator=(const ProvenBound&) = delete;

  // With `later`, the corrected sums of the child are worked out only if it is asked of.
  void made(const shogi::Position& child, shogi::Move m, shogi::Undo undo, int64_t d, bool later = false) {
    tracker_.made(child, m, undo, d, later);
    matching_line_.made(m, undo.captured, d);
  }
  // Whether the side bounds surely prune the child of m from the line's position of depth d,
  // asked before m is made, cheapest question first: the floor of the mover's sum; the mover's
  // matching bound (a quiet move or a drop that gains it nothing while it has no move to spare);
  // the corrected sums (see BoundTracker).
  bool prunes_unmade(const UnmadeChild& child, shogi::Move m, int64_t d, int64_t avail_s, int64_t avail_g) {
    return prunes_cheaply_unmade(child.parent(), m, d, avail_s, avail_g) ||
           sums_prune_unmade(child, m, d, avail_s, avail_g);
  }
  // Its two steps: the quick questions, asked of `parent` and m, then the corrected sums.
  bool prunes_cheaply_unmade(const shogi::Position& parent, shogi::Move m, int64_t d, int64_t avail_s,
                             int64_t avail_g) {
    tracker_.settle(parent, d);
    if (tracker_.floor_prunes(parent, m, d, avail_s, avail_g)) return true;
    const int64_t mover_avail = shogi::color_of(m.piece()) == shogi::BLACK ? avail_s : avail_g;
    return matching_line_.prunes_gainless(parent, m, d, mover_avail);
  }
  bool sums_prune_unmade(const UnmadeChild& child, shogi::Move m, int64_t d, int64_t avail_s, int64_t avail_g) {
    return tracker_.sums_prune_unmade(child, m, d, avail_s, avail_g);
  }
  const MatchingBound& matching() const { return matching_; }
  // The side's spare board moves by its matching bound at `child`, the last made() (see
  // MatchingTracker::spare).
  int spare(const shogi::Position& child, shogi::Color side, int64_t avail, int cap) {
    return matching_line_.spare(child, side, int(avail), cap);
  }
  CostPair need(const shogi::Position& child, int64_t avail_s, int64_t avail_g) {
    tracker_.settle_last(child);
    CostPair need = tracker_.need(child, avail_s, avail_g);
    if (need.first > avail_s || need.second > avail_g) return need;
    need.first = std::max(need.first, matching_line_.need(child, shogi::BLACK));
    if (need.first > avail_s) return need;
    need.second = std::max(need.second, matching_line_.need(child, shogi::WHITE));
    return need;
  }

 private:
  BoundTracker tracker_;
  MatchingBound matching_;
  MatchingTracker matching_line_;
};

class CompleteCuts {
 public:
  // Most children deep in a long search are cut by the failure table: look them up before
  // their moves are generated.
  static constexpr bool LOOK_UP_BEFORE_PUSH = true;

  // `table` may be shared with other searches of the same problem (threads, say).
  CompleteCuts(const shogi::Position& start, const shogi::Position& target, const SearchRequest& request,
               const std::vector<uint64_t>& debug_path, ExactFailureTable& table, SearchStats& stats)
      : tt_(table),
        bound_(start, target, request.fixed_rfs),
        descent_(target, request.max_depth, debug_path, bound_, stats, *request.reporter),
        quiet_steps_(target),
        meeting_(target, *complete_bound_rules().reach),
        forced_line_(1, Forced{{meeting_.forced_kinds(start, shogi::BLACK), meeting_.forced_kinds(start, shogi::WHITE)},
                               true}),
        quiet_line_(1, Quiet{quiet_steps_.evaluate(start), true}),
        target_(target),
        request_(request),
        debug_path_(debug_path) {}

  bool failed(uint64_t k, int64_t remain) { return tt_.failed(k, remain, counters_); }
  void record_failure(uint64_t k, int64_t remain) { tt_.record(k, remain, counters_); }
  void made(const shogi::Position& child, shogi::Move m, shogi::Undo undo, int64_t d) {
    // When the quiet steps are asked first, most made children fall to them: the corrected
    // sums, not asked before the move (see prunes_unmade()), wait until the child is asked of.
    bound_.made(child, m, undo, d, cut_order_.cheap_first());
    // The plies of both sides together are worked out for the child only if the descent test
    // keeps it (prunes()), from its parent's when that is known.
    if (quiet_line_.size() <= std::size_t(d + 1)) quiet_line_.resize(std::size_t(d + 2));
    quiet_line_[std::size_t(d + 1)].known = false;
    last_move_ = m;
    last_captured_ = undo.captured;
    // The kinds each side must take change only with a capture or a drop.
    if (forced_line_.size() <= std::size_t(d + 1)) forced_line_.resize(std::size_t(d + 2));
    Forced& forced = forced_line_[std::size_t(d + 1)];
    const Forced& before = forced_line_[std::size_t(d)];
    forced.known = before.known && !m.is_drop() && undo.captured == shogi::EMPTY;
    if (forced.known) forced.kinds = before.kinds;
  }
  // The descent test and the plies of both sides together (QuietStepBound), counted as a
  // prune of the move-count bounds, in the order that costs least (see CutOrder). A traced
  // line's prunes are told by the descent test with its bounds, so it goes first there.
  bool prunes(const shogi::Position& child, int64_t d, uint64_t k) {
    bool pruned;
    if (!debug_path_.empty()) {
      pruned = descent_.prunes(child, d, k) || quiet_steps_prune(child, d);
    } else {
      if (cut_order_.sample_due()) cut_order_.sampled(quiet_steps_over(child, d));
      pruned = cut_order_.cheap_first() ? quiet_steps_prune(child, d) || descent_.prunes(child, d, k)
                                        : descent_.prunes(child, d, k) || quiet_steps_prune(child, d);
    }
    pruned = pruned || meeting_prunes(child, d);
    profile_.count(d, pruned);
    return pruned;
  }
  // Tests fix the order of the cuts in prunes().
  void fix_cut_order(CutOrder::Rule rule) { cut_order_.fix(rule); }
  void prefetch(uint64_t k) const { tt_.prefetch(k); }

  // Before move m is made from `pos`, the line's position of depth d whose key is k: true when
  // the side bounds (the mover's matching bound, or the corrected sums) surely prune its child,
  // which the descent test would prune for that same cause (counted so here); false when the
  // move must be made and tested as before. Either way the kept children and every counter are
  // those of making every move. The corrected sums, which cost most here, are left to the made
  // child when the quiet steps are asked first: it then most often falls to those, and the
  // sums' prune is counted alike there.
  [[gnu::always_inline]] bool prunes_unmade(shogi::Position& pos, shogi::Move m, int64_t d, uint64_t k) {
    // A traced position's pruned children are shown as diagrams: those are made.
    if (!debug_path_.empty() && std::find(debug_path_.begin(), debug_path_.end(), k) != debug_path_.end()) return false;
    const int64_t remain_child = request_.max_depth - (d + 1);
    const int next = shogi::opposite(pos.side_to_move());
    const int64_t avail_s = available_moves_for_side(remain_child, next, 0);
    const int64_t avail_g = available_moves_for_side(remain_child, next, 1);
    bool ask_sums = false;
    const bool prunes =
        bound_.prunes_cheaply_unmade(pos, m, d, avail_s, avail_g) ||
        ((ask_sums = !cut_order_.cheap_first()) && bound_.sums_prune_unmade(UnmadeChild(pos, m), m, d, avail_s, avail_g));
    // Whatever is pruned here, the bounds on the made child prune; the sums' cuts all come here
    // when they are asked.
    assert(!prunes || made_sums_prune(pos, m, avail_s, avail_g) || made_matching_prunes(pos, m, avail_s, avail_g));
    assert(prunes || !ask_sums || !made_sums_prune(pos, m, avail_s, avail_g));
    if (!prunes) return false;
    descent_.count_side_bound_prune(d);
    profile_.count(d, true);
    profile_.count_unmade(d);
    return true;
  }

  // This search's own counters; the size is what it left in the table. The depth profile is
  // the caller's to write, summed over the threads of one search.
  void report(SearchStats& stats) const {
    stats.tt_lookups = counters_.tt_lookups;
    stats.tt_hits = counters_.tt_hits;
    stats.tt_stores = counters_.tt_stores;
    stats.tt_store_updates = counters_.tt_store_updates;
    stats.tt_evictions = counters_.tt_evictions;
    stats.tt_size = counters_.tt_stores - counters_.tt_evictions;
    stats.tt_max_size = tt_.capacity();
  }
  const DepthProfile& depth_profile() const { return profile_; }
  const TableCounters& table_counters() const { return counters_; }

 private:
  // The verdict judged before the move, checked against the bounds counted afresh on the made
  // child (debug builds): the corrected sums, or the matching bound.
  bool made_sums_prune(shogi::Position& pos, shogi::Move m, int64_t avail_s, int64_t avail_g) const {
    return made_child_exceeds(pos, m, avail_s, avail_g, [&](const shogi::Position& child) {
      return corrected_need_moves_count(child, target_, avail_s, avail_g, request_.fixed_rfs, complete_bound_rules());
    });
  }
  bool made_matching_prunes(shogi::Position& pos, shogi::Move m, int64_t avail_s, int64_t avail_g) const {
    return made_child_exceeds(pos, m, avail_s, avail_g,
                              [&](const shogi::Position& child) { return bound_.matching().need(child); });
  }
  template <typename NeedOf>
  static bool made_child_exceeds(shogi::Position& pos, shogi::Move m, int64_t avail_s, int64_t avail_g, NeedOf need_of) {
    const shogi::Undo undo = pos.make_move(m);
    const auto [need_s, need_g] = need_of(pos);
    pos.unmake_move(m, undo);
    return need_s > avail_s || need_g > avail_g;
  }

  // Whether the plies of both sides together are over what is left for the child of depth
  // d + 1 (the last made()), worked out once per child; from its parent's when that is known.
  bool quiet_steps_over(const shogi::Position& child, int64_t d) {
    Quiet& line = quiet_line_[std::size_t(d + 1)];
    if (!line.known) {
      const Quiet& parent = quiet_line_[std::size_t(d)];
      if (parent.known)
        quiet_steps_.after(parent.value, child, last_move_, last_captured_, line.value);
      else
        line.value = quiet_steps_.evaluate(child);
      line.known = true;
      assert(line.value.need == quiet_steps_.need(child));
    }
    return line.value.need > request_.max_depth - (d + 1);
  }
  bool quiet_steps_prune(const shogi::Position& child, int64_t d) {
    if (!quiet_steps_over(child, d)) return false;
    // Counted as the descent test counts a side-bound prune: its other cause, the hands, is
    // never the one, since each side's matching bound counts a move per piece its hand must
    // gain or lose.
    assert(!descent_.hands_prune(child, d) || side_bounds_over(child, d));
    descent_.count_side_bound_prune(d);
    return true;
  }
  // Where a forced capture must happen (CaptureMeeting): asked only of a child the other cuts
  // keep, and counted as they count a side-bound prune.
  bool meeting_prunes(const shogi::Position& child, int64_t d) {
    Forced& forced = forced_line_[std::size_t(d + 1)];
    if (!forced.known) {
      forced.kinds = {meeting_.forced_kinds(child, shogi::BLACK), meeting_.forced_kinds(child, shogi::WHITE)};
      forced.known = true;
    }
    assert(forced.kinds[0] == meeting_.forced_kinds(child, shogi::BLACK) &&
           forced.kinds[1] == meeting_.forced_kinds(child, shogi::WHITE));
    if (!forced.kinds[0] && !forced.kinds[1]) return false;
    const int64_t remain_child = request_.max_depth - (d + 1);
    const int next = child.side_to_move();
    const int64_t avail[shogi::COLOR_NB] = {available_moves_for_side(remain_child, next, 0),
                                            available_moves_for_side(remain_child, next, 1)};
    // Whether each side has a move to spare first (most often it is known from its bound alone):
    // with one on both sides, any capture can be paid for.
    std::array<int, shogi::COLOR_NB> spare;
    for (int c = 0; c < shogi::COLOR_NB; ++c) spare[std::size_t(c)] = bound_.spare(child, shogi::Color(c), avail[c], 0);
    if (spare[0] != 0 && spare[1] != 0) return false;
    for (int c = 0; c < shogi::COLOR_NB; ++c)
      if (spare[std::size_t(c)] > 0)
        spare[std::size_t(c)] = bound_.spare(child, shogi::Color(c), avail[c], CaptureMeeting::MAX_SPARE);
    if (!meeting_.prunes(child, spare, forced.kinds)) return false;
    descent_.count_side_bound_prune(d);
    return true;
  }
  // Whether the side bounds are over for the child of the last made(), as the descent test
  // would find them.
  bool side_bounds_over(const shogi::Position& child, int64_t d) {
    const int64_t remain_child = request_.max_depth - (d + 1);
    const int next = child.side_to_move();
    const int64_t avail_s = available_moves_for_side(remain_child, next, 0);
    const int64_t avail_g = available_moves_for_side(remain_child, next, 1);
    const auto [need_s, need_g] = bound_.need(child, avail_s, avail_g);
    return need_s > avail_s || need_g > avail_g;
  }

  ExactFailureTable& tt_;
  TableCounters counters_;
  CutOrder cut_order_;
  ProvenBound bound_;
  DescentTest<ProvenBound> descent_;
  QuietStepBound quiet_steps_;
  CaptureMeeting meeting_;
  // By depth, the line's positions (every line is made move by move from the start): the kinds
  // each side must take (CaptureMeeting::forced_kinds), when known: worked out for a child the
  // other cuts keep, and kept from its parent's over a move that neither takes nor drops.
  struct Forced {
    std::array<unsigned, shogi::COLOR_NB> kinds{};
    bool known = false;
  };
  std::vector<Forced> forced_line_;
  // By depth, the line's positions: known once the descent test kept the position (and at the
  // start); the positions a work unit's moves lead to before its walk begins are not.
  struct Quiet {
    QuietStepBound::Value value;
    bool known = false;
  };
  std::vector<Quiet> quiet_line_;
  shogi::Move last_move_;  // the move of the last made(), and what it took
  shogi::Piece last_captured_ = shogi::EMPTY;
  DepthProfile profile_;
  const shogi::Position& target_;
  const SearchRequest& request_;
  const std::vector<uint64_t>& debug_path_;
};

}  // namespace quenlor
