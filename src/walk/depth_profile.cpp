#include "walk/depth_profile.h"

#include <cstdio>
#include <cstdlib>

namespace quenlor {

// One line per depth d: the moves made from frames of depth d, those kept (the positions of
// depth d + 1), and kept over the positions of depth d: the tree's growth at that ply.
void DepthProfile::write_if_asked() const {
  if (!std::getenv("QUENLOR_DEPTH_PROFILE")) return;
  std::fprintf(stderr, "depth made kept growth\n");
  int64_t positions = 1;  // the start position at depth 0
  for (int d = 0; d < DEPTHS && made_[std::size_t(d)] > 0; ++d) {
    const int64_t kept = kept_[std::size_t(d)];
    std::fprintf(stderr, "%d %lld %lld %.2f\n", d, (long long)made_[std::size_t(d)], (long long)kept,
                 positions > 0 ? double(kept) / double(positions) : 0.0);
    positions = kept;
  }
}

}  // namespace quenlor
