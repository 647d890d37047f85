/*
 * Sums the counters of several searches into one and supplies the reporter used when nobody
 * listens. Capacities and the thread count are left untouched by the sum.
 */
#include "walk/search_types.h"

namespace quenlor {

void SearchStats::add_work(const SearchStats& s) {
  total_nodes += s.total_nodes;
  pruned_diff_hand_s += s.pruned_diff_hand_s;
  pruned_diff_hand_g += s.pruned_diff_hand_g;
  pruned_need_moves += s.pruned_need_moves;
  // Grows but never shrinks, so that the loop below stays in range: {1, 2} plus {0, 0, 5} gives
  // {1, 2, 5}.
  if (pruned_by_depth.size() < s.pruned_by_depth.size()) pruned_by_depth.resize(s.pruned_by_depth.size());
  for (std::size_t d = 0; d < s.pruned_by_depth.size(); ++d) pruned_by_depth[d] += s.pruned_by_depth[d];
  tt_lookups += s.tt_lookups;
  tt_hits += s.tt_hits;
  tt_stores += s.tt_stores;
  tt_store_updates += s.tt_store_updates;
  tt_evictions += s.tt_evictions;
  tt_size += s.tt_size;
  cost_tt_lookups += s.cost_tt_lookups;
  cost_tt_hits += s.cost_tt_hits;
  cost_tt_size += s.cost_tt_size;
}

}  // namespace quenlor

namespace quenlor {

namespace {
class SilentReporter final : public SearchReporter {
 public:
  void line(std::string_view, int64_t, bool, bool) override {}
  void progress(int64_t, std::size_t) override {}
};
}  // namespace

SearchReporter& silent_reporter() {
  // Built on the first call and then shared; it holds no state, so its users cannot disturb one
  // another.
  static SilentReporter reporter;
  return reporter;
}

}  // namespace quenlor
