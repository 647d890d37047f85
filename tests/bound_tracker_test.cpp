#include "bounds/bound_tracker.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "bounds/cost_calc.h"
#include "bounds/reach_tables.h"
#include "bounds/matching_tracker.h"
#include "shogi_test_util.h"
#include "walk/complete_cuts.h"

namespace quenlor {
namespace {

using shogi::testing::play_random;
using shogi::testing::position;

// Starts with pieces in hand, promoted pieces and open kings, so that random lines capture,
// drop and promote.
const char* const STARTS[] = {
    shogi::testing::INITIAL,
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "9/9/9/3k5/9/5K3/9/9/9 b RB2G2S2N2L9Prb2g2s2n2l9p 1",
    "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
    "ln1g1g1nl/1r1s1k3/p1pp1pspp/1p2p1p2/9/2P1P4/PPSP1PPPP/1BK1GS1R1/LN1G3NL b B 31",
    // Promoted pawns of both sides beside files with their own pawns: the two-pawn penalty.
    "4k4/9/1+P1+P3+P1/p3p3p/9/P3P3P/1+p3+p1+p1/9/4K4 b Pp 1",
};

// A line of 80 random moves from start that now and then backs up a few plies, as the search's
// walk does: made(position, move, undo, depth) after each move, depth being where it was made.
template <typename Made>
void walk_random_line(const shogi::Position& start, std::mt19937& rng, Made made) {
  shogi::Position pos = start;
  std::vector<std::pair<shogi::Move, shogi::Undo>> line;
  for (int step = 0; step < 80; ++step) {
    if (!line.empty() && rng() % 4 == 0) {
      for (int n = 1 + int(rng() % 3); n > 0 && !line.empty(); --n) {
        pos.unmake_move(line.back().first, line.back().second);
        line.pop_back();
      }
    }
    shogi::MoveList moves;
    shogi::generate_legal_moves(pos, moves);
    if (moves.empty()) continue;
    const shogi::Move m = moves[rng() % moves.size()];
    const shogi::Undo undo = pos.make_move(m);
    made(pos, m, undo, int64_t(line.size()));
    line.emplace_back(m, undo);
  }
}

// Budgets around the position's own sums, so that every correction block runs: a sum equal to
// its side's budget, one above, one below.
std::vector<std::pair<int64_t, int64_t>> budgets(const CostPair& sums) {
  std::vector<std::pair<int64_t, int64_t>> out{{0, 0}, {1, 0}};
  for (int64_t ds = -1; ds <= 1; ++ds)
    for (int64_t dg = -1; dg <= 1; ++dg)
      out.emplace_back(std::max<int64_t>(0, sums.first + ds), std::max<int64_t>(0, sums.second + dg));
  return out;
}

// States left for later by made() and worked out when first asked, or never (a line that goes
// on from a position never asked of, as a work unit's prefix does, or leaves it): the bounds
// asked are the from-scratch ones all the same.
TEST(BoundTrackerTest, StatesLeftForLaterEqualTheFromScratchBounds) {
  std::mt19937 rng(20270103);
  int64_t asked = 0, left_unasked = 0;
  for (const char* sfen : STARTS) {
    for (int game = 0; game < 8; ++game) {
      const shogi::Position start = position(sfen);
      shogi::Position target = start;
      play_random(target, 2 + int(rng() % 16), rng);
      const std::vector<int> fixed = game % 2 ? std::vector<int>{59, 51} : std::vector<int>{};
      BoundTracker tracker(start, target, fixed, complete_bound_rules());
      walk_random_line(start, rng, [&](const shogi::Position& pos, shogi::Move m, shogi::Undo undo, int64_t d) {
        tracker.made(pos, m, undo, d, rng() % 4 != 0);
        if (rng() % 3 == 0) {
          ++left_unasked;
          return;
        }
        tracker.settle_last(pos);
        const CostPair sums = corrected_need_moves_count(pos, target, 1 << 20, 1 << 20, fixed, complete_bound_rules());
        for (const auto& [avail_s, avail_g] : budgets(sums)) {
          ASSERT_EQ(tracker.need(pos, avail_s, avail_g),
                    corrected_need_moves_count(pos, target, avail_s, avail_g, fixed, complete_bound_rules()))
              << pos.sfen() << " -> " << target.sfen();
          ++asked;
        }
      });
    }
  }
  EXPECT_GE(asked, 10000);
  EXPECT_GE(left_unasked, 1000);
}

// Along random lines that go down and back up, as the search's walk does, the tracked bounds
// equal the from-scratch ones at every position: both rule sets, with and without fixed
// squares, targets near and far.
TEST(BoundTrackerTest, EqualsTheFromScratchBoundsAlongRandomLines) {
  std::mt19937 rng(20261216);
  const std::vector<int> fixed_choices[] = {{}, {59, 51}, {77, 33, 55, 28, 82}};
  const BoundRules rule_sets[] = {default_bound_rules(), complete_bound_rules()};
  int64_t positions = 0, compared = 0, inf = 0, above = 0, penalties = 0;
  for (const char* sfen : STARTS) {
    for (int game = 0; game < 24; ++game) {
      const shogi::Position start = position(sfen);
      shogi::Position target = start;
      play_random(target, 2 + int(rng() % 16), rng);
      const std::vector<int>& fixed = fixed_choices[game % 3];
      const BoundRules& rules = rule_sets[(game / 3) % 2];

      BoundTracker tracker(start, target, fixed, rules);
      walk_random_line(start, rng, [&](const shogi::Position& pos, shogi::Move m, shogi::Undo undo, int64_t d) {
        tracker.made(pos, m, undo, d);
        ++positions;

        const CostPair sums = corrected_need_moves_count(pos, target, 1 << 20, 1 << 20, fixed, rules);
        const NeedLists lists = need_moves_count(pos, target);
        if (nifu_penalty_for_side(0, lists.black, pos, pos.pieces()) +
            nifu_penalty_for_side(1, lists.white, pos, pos.pieces()))
          ++penalties;
        for (const auto& [avail_s, avail_g] : budgets(sums)) {
          const CostPair expected = corrected_need_moves_count(pos, target, avail_s, avail_g, fixed, rules);
          ASSERT_EQ(tracker.need(pos, avail_s, avail_g), expected)
              << pos.sfen() << " -> " << target.sfen() << " budgets " << avail_s << ", " << avail_g;
          ++compared;
          if (expected.first == INF)
            ++inf;
          else if (expected.first > avail_s || expected.second > avail_g)
            ++above;
        }
      });
    }
  }
  EXPECT_GE(positions, 5000);
  // The lines met every kind of answer: unreachable, over budget after the corrections, and
  // positions where a two-pawn penalty may count.
  EXPECT_GT(inf, 0);
  EXPECT_GT(above, 0);
  EXPECT_GT(penalties, 0);
  EXPECT_GT(compared, positions * 10);
}

// The matching bound kept along a line, whose kinds' shares are carried over the moves that do
// not touch them, equals the bound worked out afresh at every position; with fixed squares too.
TEST(MatchingTrackerTest, EqualsTheMatchingBoundAlongRandomLines) {
  std::mt19937 rng(20261217);
  const std::vector<int> fixed_choices[] = {{}, {59, 51}};
  int64_t positions = 0, unreachable = 0;
  for (const char* sfen : STARTS) {
    for (int game = 0; game < 16; ++game) {
      const shogi::Position start = position(sfen);
      shogi::Position target = start;
      play_random(target, 2 + int(rng() % 16), rng);
      const MatchingBound bound(target, fixed_choices[game % 2], exact_reach_tables());
      MatchingTracker tracker(bound);
      walk_random_line(start, rng, [&](const shogi::Position& pos, shogi::Move m, shogi::Undo undo, int64_t d) {
        tracker.made(m, undo.captured, d);
        ++positions;
        // Asked on some positions only, as the search asks only children the sums keep: a
        // share carried from a position never asked must still be worked out.
        if (rng() % 3 == 0) return;
        for (const shogi::Color side : {shogi::BLACK, shogi::WHITE}) {
          const int expected = bound.need(pos, side);
          ASSERT_EQ(tracker.need(pos, side), expected) << pos.sfen() << " -> " << target.sfen() << " side " << side;
          unreachable += expected == INF;
        }
      });
    }
  }
  EXPECT_GE(positions, 5000);
  EXPECT_GT(unreachable, 0);
}

}  // namespace
}  // namespace quenlor
