#include "walk/depth_profile.h"

#include <cstdio>
#include <cstdlib>

namespace quenlor {

// One line per depth d: the moves made from frames of depth d, those kept (the positions of
// depth d + 1), kept over the positions of depth d (the tree's growth at that ply), and of the
// moves counted as made those pruned before they were really made. The last line sums them.
void DepthProfile::write_if_asked() const {
  if (!std::getenv("QUENLOR_DEPTH_PROFILE")) return;
  std::fprintf(stderr, "depth made kept growth unmade\n");
  int64_t positions = 1;  // the start position at depth 0
  int64_t made = 0, unmade = 0;
  for (int d = 0; d < DEPTHS && made_[std::size_t(d)] > 0; ++d) {
    const int64_t kept = kept_[std::size_t(d)];
    std::fprintf(stderr, "%d %lld %lld %.2f %lld\n", d, (long long)made_[std::size_t(d)], (long long)kept,
                 positions > 0 ? double(kept) / double(positions) : 0.0, (long long)unmade_[std::size_t(d)]);
    positions = kept;
    made += made_[std::size_t(d)];
    unmade += unmade_[std::size_t(d)];
  }
  std::fprintf(stderr, "moves counted %lld, really made %lld, pruned unmade %lld\n", (long long)made,
               (long long)(made - unmade), (long long)unmade);
}

}  // namespace quenlor
