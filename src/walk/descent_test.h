#pragma once
// After each move: can both sides still reach the target in the plies left? The side bounds
// come from a bound source (the default search's cached formulas, or the complete search's
// proven bounds); then each side's hand must be able to change into the target's.

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "bounds/cost_calc.h"
#include "shogi/notation.h"
#include "shogi/position.h"
#include "walk/search_reporter.h"
#include "walk/search_types.h"

namespace quenlor {

// Bound: CostPair need(const Position& child, int64_t avail_s, int64_t avail_g).
template <typename Bound>
class DescentTest {
 public:
  DescentTest(const shogi::Position& target, int64_t max_depth, const std::vector<uint64_t>& debug_path, Bound& bound,
              SearchStats& stats, SearchReporter& reporter)
      : target_(target),
        max_depth_(max_depth),
        debug_path_(debug_path),
        bound_(bound),
        stats_(stats),
        reporter_(reporter) {}

  // `child` is the position after a move taken from a frame of depth d whose key is k.
  bool prunes(const shogi::Position& child, int64_t d, uint64_t k) {
    const int64_t remain_child = max_depth_ - (d + 1);
    const int next = child.side_to_move();
    const int64_t avail_s = available_moves_for_side(remain_child, next, 0);
    const int64_t avail_g = available_moves_for_side(remain_child, next, 1);
    const auto [need_s, need_g] = bound_.need(child, avail_s, avail_g);
    if (need_s > avail_s || need_g > avail_g) {
      if (!debug_path_.empty()) trace(child, k, need_s, avail_s, need_g, avail_g);
      return count(stats_.pruned_need_moves, d);
    }
    // Each capture adds one piece to a hand and each drop takes one away: a side needs at
    // least one move per piece its hand must still gain or lose.
    if (hand_distance(child, shogi::BLACK) > avail_s) return count(stats_.pruned_diff_hand_s, d);
    if (hand_distance(child, shogi::WHITE) > avail_g) return count(stats_.pruned_diff_hand_g, d);
    return false;
  }

  // Whether the hands alone would prune that child (the second cause prunes() counts).
  bool hands_prune(const shogi::Position& child, int64_t d) const {
    const int64_t remain_child = max_depth_ - (d + 1);
    const int next = child.side_to_move();
    return hand_distance(child, shogi::BLACK) > available_moves_for_side(remain_child, next, 0) ||
           hand_distance(child, shogi::WHITE) > available_moves_for_side(remain_child, next, 1);
  }

  // A child of a move from a frame of depth d that the side bounds prune, found so before the
  // move was made: counted as prunes() counts it.
  void count_side_bound_prune(int64_t d) { count(stats_.pruned_need_moves, d); }

 private:
  bool count(int64_t& cause, int64_t d) {
    ++cause;
    if (int64_t(stats_.pruned_by_depth.size()) <= d) stats_.pruned_by_depth.resize(std::size_t(d) + 1);
    ++stats_.pruned_by_depth[std::size_t(d)];
    return true;
  }

  int64_t hand_distance(const shogi::Position& child, shogi::Color side) const {
    int64_t sum = 0;
    for (int k = 0; k < shogi::HAND_KIND_NB; ++k)
      sum += std::abs(child.hand_count(side, shogi::HandKind(k)) - target_.hand_count(side, shogi::HandKind(k)));
    return sum;
  }

  // A side-bound prune of a move made from a position of the known solution line.
  void trace(const shogi::Position& child, uint64_t k, int64_t need_s, int64_t avail_s, int64_t need_g,
             int64_t avail_g) {
    for (std::size_t i = 0; i < debug_path_.size(); ++i) {
      if (debug_path_[i] != k) continue;
      // Threads of the complete search may trace at once: each trace's lines stay together.
      static std::mutex writing;
      std::lock_guard lock(writing);
      const auto file_line = [this](const std::string& text) { reporter_.line(text, 1, false, true); };
      file_line("手数計算の結果、" + std::to_string(i + 1) + "手目の局面が枝刈りされました。");
      file_line("need_s：" + std::to_string(need_s) + "、avail_s：" + std::to_string(avail_s));
      file_line("need_g：" + std::to_string(need_g) + "、avail_g：" + std::to_string(avail_g));
      file_line("");
      file_line(shogi::to_bod(child));
      file_line("----------");
    }
  }

  const shogi::Position& target_;
  int64_t max_depth_;
  const std::vector<uint64_t>& debug_path_;
  Bound& bound_;
  SearchStats& stats_;
  SearchReporter& reporter_;
};

}  // namespace quenlor
