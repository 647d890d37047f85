#include "walk/search_types.h"

#include <cstdint>

namespace quenlor {

void add_saturating(int64_t& sum, int64_t n) {
  if (__builtin_add_overflow(sum, n, &sum)) sum = n < 0 ? INT64_MIN : INT64_MAX;
}

void SearchStats::add_work(const SearchStats& s) {
  add_saturating(total_nodes, s.total_nodes);
  add_saturating(pruned_diff_hand_s, s.pruned_diff_hand_s);
  add_saturating(pruned_diff_hand_g, s.pruned_diff_hand_g);
  add_saturating(pruned_need_moves, s.pruned_need_moves);
  if (pruned_by_depth.size() < s.pruned_by_depth.size()) pruned_by_depth.resize(s.pruned_by_depth.size());
  for (std::size_t d = 0; d < s.pruned_by_depth.size(); ++d) add_saturating(pruned_by_depth[d], s.pruned_by_depth[d]);
  add_saturating(tt_lookups, s.tt_lookups);
  add_saturating(tt_hits, s.tt_hits);
  add_saturating(tt_stores, s.tt_stores);
  add_saturating(tt_store_updates, s.tt_store_updates);
  add_saturating(tt_evictions, s.tt_evictions);
  add_saturating(tt_size, s.tt_size);
  add_saturating(cost_tt_lookups, s.cost_tt_lookups);
  add_saturating(cost_tt_hits, s.cost_tt_hits);
  add_saturating(cost_tt_size, s.cost_tt_size);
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
