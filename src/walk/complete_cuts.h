#pragma once
// The complete search's cuts, each a proof that no solution is lost: the failure table cuts
// only at exactly the remaining depth of a recorded failure, and the side bounds count with
// the true least reach counts on an empty board, with every rule kept only where it is a
// lower bound.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "bounds/bound_tracker.h"
#include "bounds/cost_calc.h"
#include "bounds/matching_bound.h"
#include "walk/depth_profile.h"
#include "walk/descent_test.h"
#include "walk/exact_failure_table.h"
#include "walk/search_tables.h"
#include "walk/search_types.h"

namespace quenlor {

BoundRules complete_bound_rules();

// The proven side bounds: the corrected sums kept move by move along the line (no cache: they
// cost less than a cache probe), and each side's matching bound, worked out only where the
// sums do not already prune; each side's bound is the larger of the two.
class ProvenBound {
 public:
  ProvenBound(const shogi::Position& start, const shogi::Position& target, std::span<const int> fixed_rfs)
      : tracker_(start, target, fixed_rfs, complete_bound_rules()),
        matching_(target, fixed_rfs, *complete_bound_rules().reach) {}

  void made(const shogi::Position& child, shogi::Move m, shogi::Undo undo, int64_t d) {
    tracker_.made(child, m, undo, d);
  }
  CostPair need(const shogi::Position& child, int64_t avail_s, int64_t avail_g) const {
    CostPair need = tracker_.need(child, avail_s, avail_g);
    if (need.first > avail_s || need.second > avail_g) return need;
    need.first = std::max(need.first, matching_.need(child, shogi::BLACK));
    if (need.first > avail_s) return need;
    need.second = std::max(need.second, matching_.need(child, shogi::WHITE));
    return need;
  }

 private:
  BoundTracker tracker_;
  MatchingBound matching_;
};

class CompleteCuts {
 public:
  // `table` may be shared with other searches of the same problem (threads, say).
  CompleteCuts(const shogi::Position& start, const shogi::Position& target, const SearchRequest& request,
               const std::vector<uint64_t>& debug_path, ExactFailureTable& table, SearchStats& stats)
      : tt_(table),
        bound_(start, target, request.fixed_rfs),
        descent_(target, request.max_depth, debug_path, bound_, stats, *request.reporter) {}

  bool failed(uint64_t k, int64_t remain) { return tt_.failed(k, remain, counters_); }
  void record_failure(uint64_t k, int64_t remain) { tt_.record(k, remain, counters_); }
  void made(const shogi::Position& child, shogi::Move m, shogi::Undo undo, int64_t d) {
    bound_.made(child, m, undo, d);
  }
  bool prunes(const shogi::Position& child, int64_t d, uint64_t k) {
    const bool pruned = descent_.prunes(child, d, k);
    profile_.count(d, pruned);
    return pruned;
  }
  void prefetch(uint64_t k) const { tt_.prefetch(k); }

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

 private:
  ExactFailureTable& tt_;
  TableCounters counters_;
  ProvenBound bound_;
  DescentTest<ProvenBound> descent_;
  DepthProfile profile_;
};

}  // namespace quenlor
