#pragma once
// The default search's cuts: the recency-ordered failure table with its margin rule, and the
// descent test over the formula bounds.

#include <cassert>
#include <cstdint>
#include <vector>

#include "bounds/bound_tracker.h"
#include "bounds/cost_calc.h"
#include "walk/descent_test.h"
#include "walk/search_tables.h"
#include "walk/search_types.h"

namespace quenlor {

// The side bounds by the formulas, kept move by move along the line.
class FormulaBound {
 public:
  FormulaBound(const shogi::Position& start, const shogi::Position& target, const SearchRequest& request)
      : tracker_(start, target, request.fixed_rfs, default_bound_rules()) {}

  void made(const shogi::Position& child, shogi::Move m, shogi::Undo undo, int64_t d) {
    tracker_.made(child, m, undo, d);
  }
  CostPair need(const shogi::Position& child, int64_t avail_s, int64_t avail_g) const {
    return tracker_.need(child, avail_s, avail_g);
  }
  // No cache, no counters: the pairs depend on nothing but the position and the budgets, so a
  // cache could only hand out the same ones, and kept move by move they cost less than a probe
  // (measured: less than even a 1 MB direct-mapped cache prefetched a move ahead).
  void report(SearchStats&) const {}

 private:
  BoundTracker tracker_;
};

// The same bounds through the recency-ordered cost cache: a search that reports the cache's
// counters must keep the very cache they describe.
class CachedFormulaBound {
 public:
  CachedFormulaBound(const shogi::Position& start, const shogi::Position& target, const SearchRequest& request)
      : bound_(start, target, request),
        max_size_(size_tables(request.tt_memory_mb).cost_tt_max_size),
        cache_(max_size_) {}

  void made(const shogi::Position& child, shogi::Move m, shogi::Undo undo, int64_t d) {
    bound_.made(child, m, undo, d);
  }
  CostPair need(const shogi::Position& child, int64_t avail_s, int64_t avail_g) {
    const CostKey triple{child.key(), avail_s, avail_g};
    if (const auto cached = cost_tt_get(cache_, triple, counters_)) {
      // The triple holds all the bounds depend on within one search (debug builds check it).
      assert(*cached == bound_.need(child, avail_s, avail_g));
      return *cached;
    }
    const CostPair need = bound_.need(child, avail_s, avail_g);
    cost_tt_store(cache_, triple, need);
    return need;
  }

  void report(SearchStats& stats) const {
    stats.cost_tt_lookups = counters_.cost_tt_lookups;
    stats.cost_tt_hits = counters_.cost_tt_hits;
    stats.cost_tt_size = cache_.size();
    stats.cost_tt_max_size = max_size_;
  }

 private:
  FormulaBound bound_;
  int64_t max_size_;
  CostCache cache_;
  TableCounters counters_;
};

// Bound: FormulaBound or CachedFormulaBound.
template <typename Bound>
class DefaultCuts {
 public:
  DefaultCuts(const shogi::Position& start, const shogi::Position& target, const SearchRequest& request,
              const std::vector<uint64_t>& debug_path, SearchStats& stats)
      : sizes_(size_tables(request.tt_memory_mb)),
        margin_(request.margin),
        tt_(sizes_.tt_max_size),
        bound_(start, target, request),
        descent_(target, request.max_depth, debug_path, bound_, stats, *request.reporter) {}

  // The position failed before with as many plies left, or with more beyond the margin.
  bool failed(uint64_t k, int64_t remain) { return tt_hit(tt_, k, remain, counters_, margin_); }
  void record_failure(uint64_t k, int64_t remain) { tt_store(tt_, k, remain, counters_); }
  void made(const shogi::Position& child, shogi::Move m, shogi::Undo undo, int64_t d) {
    bound_.made(child, m, undo, d);
  }
  bool prunes(const shogi::Position& child, int64_t d, uint64_t k) { return descent_.prunes(child, d, k); }
  void prefetch(uint64_t k) const { tt_.prefetch(k); }

  void report(SearchStats& stats) const {
    stats.tt_lookups = counters_.tt_lookups;
    stats.tt_hits = counters_.tt_hits;
    stats.tt_stores = counters_.tt_stores;
    stats.tt_store_updates = counters_.tt_store_updates;
    stats.tt_evictions = counters_.tt_evictions;
    stats.tt_size = tt_.size();
    stats.tt_max_size = sizes_.tt_max_size;
    bound_.report(stats);
  }

 private:
  TableSizes sizes_;
  int64_t margin_;
  FailureTable tt_;
  TableCounters counters_;
  Bound bound_;
  DescentTest<Bound> descent_;
};

}  // namespace quenlor
