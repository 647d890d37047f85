#pragma once
// Moves made and kept at each depth of a search, for measuring how the tree grows ply by ply
// (the effective branching factor), and of them those pruned before they were really made. Nothing in a run reads it;
// with the environment variable QUENLOR_DEPTH_PROFILE set, a search writes it to the standard error stream when it
// ends.

#include <array>
#include <cstdint>

namespace quenlor {

class DepthProfile {
 public:
  // A move taken from a frame of depth d, pruned by the descent test or kept.
  void count(int64_t d, bool pruned) {
    if (d < 0 || d >= DEPTHS) return;
    ++made_[std::size_t(d)];
    if (!pruned) ++kept_[std::size_t(d)];
  }
  // Of the moves counted at depth d, one whose child was pruned before the move was made.
  void count_unmade(int64_t d) {
    if (d >= 0 && d < DEPTHS) ++unmade_[std::size_t(d)];
  }
  // Another search's counts, such as another thread's of the same search.
  void add(const DepthProfile& other) {
    for (int d = 0; d < DEPTHS; ++d) {
      made_[std::size_t(d)] += other.made_[std::size_t(d)];
      kept_[std::size_t(d)] += other.kept_[std::size_t(d)];
      unmade_[std::size_t(d)] += other.unmade_[std::size_t(d)];
    }
  }
  void write_if_asked() const;
  // The same moves made and kept at every depth: what the search did, whichever of them were
  // judged before they were made (that says how it went about it).
  bool same_moves(const DepthProfile& other) const { return made_ == other.made_ && kept_ == other.kept_; }

 private:
  static constexpr int DEPTHS = 128;
  std::array<int64_t, DEPTHS> made_{}, kept_{}, unmade_{};
};

}  // namespace quenlor
