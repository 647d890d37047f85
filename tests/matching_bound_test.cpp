#include "bounds/matching_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "bounds/cost_calc.h"
#include "bounds/reach_tables.h"
#include "bounds/source_matching.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi_test_util.h"
#include "walk/complete_cuts.h"

namespace quenlor {
namespace {

using shogi::testing::position;

constexpr int FORBIDDEN = SourceMatching::FORBIDDEN;

// Every way of giving each row its own column, tried one by one.
int slow_assignment(const std::vector<std::vector<int>>& cost, int cols) {
  const int rows = int(cost.size());
  std::vector<int> order(std::size_t(cols), 0);
  std::iota(order.begin(), order.end(), 0);
  int best = INT32_MAX;
  do {
    int sum = 0;
    for (int r = 0; r < rows; ++r) sum += cost[std::size_t(r)][std::size_t(order[std::size_t(r)])];
    best = std::min(best, sum);
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
}

TEST(SourceMatchingTest, EqualsEveryAssignmentTried) {
  std::mt19937 rng(5);
  SourceMatching matching;
  for (int trial = 0; trial < 3000; ++trial) {
    const int rows = int(rng() % 7), cols = rows + int(rng() % 3);
    std::vector<std::vector<int>> cost(std::size_t(rows), std::vector<int>(std::size_t(cols), 0));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // Small counts with ties, and now and then a forbidden pair.
        const int v = rng() % 6 == 0 ? FORBIDDEN : int(rng() % 8);
        cost[std::size_t(r)][std::size_t(c)] = v;
        matching.set(r, c, v);
      }
    const int expected = rows == 0 ? 0 : slow_assignment(cost, cols);
    const int got = matching.solve(rows, cols);
    if (expected >= FORBIDDEN)
      EXPECT_GE(got, FORBIDDEN) << "trial " << trial;
    else
      EXPECT_EQ(got, expected) << "trial " << trial;
  }
}

// Drop columns alike, one per drop: for each number of drops at once, against the general
// solver on the matrix with that many drop columns (solve(rows, sources + d) is the least of
// least[0..d]), and against every assignment tried with exactly j drops.
TEST(SourceMatchingTest, LeastByDropsEqualsTheSolverWithThatManyDropColumns) {
  std::mt19937 rng(11);
  SourceMatching matching;
  for (int trial = 0; trial < 3000; ++trial) {
    const int rows = int(rng() % (SourceMatching::MAX_SUBSET_ROWS + 1));
    const int sources = int(rng() % 7);
    auto draw = [&] { return rng() % 6 == 0 ? FORBIDDEN : int(rng() % 8); };
    std::vector<std::vector<int>> cost(std::size_t(rows), std::vector<int>(std::size_t(sources), 0));
    std::vector<int> drop(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < sources; ++c) matching.set(r, c, cost[std::size_t(r)][std::size_t(c)] = draw());
      drop[std::size_t(r)] = draw();
    }
    std::vector<int> least(std::size_t(rows + 1), -1);
    matching.least_by_drops(rows, sources, drop.data(), least.data());

    // Every way tried: each row takes a source column no other row took, or a drop.
    std::vector<int> exact(std::size_t(rows + 1), INT32_MAX);
    std::function<void(int, unsigned, int, int)> assign = [&](int r, unsigned taken, int sum, int drops) {
      if (r == rows) {
        exact[std::size_t(drops)] = std::min(exact[std::size_t(drops)], sum);
        return;
      }
      assign(r + 1, taken, sum + drop[std::size_t(r)], drops + 1);
      for (int c = 0; c < sources; ++c)
        if (!(taken >> c & 1)) assign(r + 1, taken | 1u << c, sum + cost[std::size_t(r)][std::size_t(c)], drops);
    };
    assign(0, 0, 0, 0);
    int within = FORBIDDEN;
    for (int j = 0; j <= rows; ++j) {
      if (exact[std::size_t(j)] >= FORBIDDEN)
        EXPECT_GE(least[std::size_t(j)], FORBIDDEN) << "trial " << trial << " drops " << j;
      else
        EXPECT_EQ(least[std::size_t(j)], exact[std::size_t(j)]) << "trial " << trial << " drops " << j;
      within = std::min(within, least[std::size_t(j)]);
      if (rows == 0 || rows > sources + j) continue;
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < j; ++c) matching.set(r, sources + c, drop[std::size_t(r)]);
      const int solved = matching.solve(rows, sources + j);
      if (solved >= FORBIDDEN)
        EXPECT_GE(within, FORBIDDEN) << "trial " << trial << " drops " << j;
      else
        EXPECT_EQ(within, solved) << "trial " << trial << " drops " << j;
    }
  }
}

// ---- The matching bound against its definition, worked out by brute force ----

int kind_of_piece(int code) { return shogi::base_kind(shogi::kind_of(code)); }

// Empty-board moves of the piece `from` on from_sq to stand on dst as `to`; -1 when it never can.
int reach(int from, int from_sq, int to, int dst) {
  const ReachTables& t = exact_reach_tables();
  const shogi::PieceKind k = shogi::kind_of(to);
  uint8_t v = ABSENT;
  if (k == shogi::HORSE || k == shogi::DRAGON)
    v = t.major[from][dst][from_sq];
  else if (shogi::is_promoted_kind(k))
    v = t.minor[from][dst][from_sq];
  else if (from == to)
    v = t.unprom[from][dst][from_sq];
  return v >= UNREACHABLE ? -1 : v;
}

struct Choice {
  int drops;  // make-type targets
  int board;  // counted board moves
};

// Every assignment of one kind's target squares, those in place included, to distinct board
// pieces of the kind (those in place included) or to drops; the least board moves by drop count.
void assign(const std::vector<int>& targets, const std::vector<int>& sources, const shogi::Position& pos,
            const shogi::Position& target, std::size_t i, std::vector<bool>& used, int drops, int board,
            std::map<int, int>& least) {
  if (i == targets.size()) {
    auto [it, fresh] = least.emplace(drops, board);
    if (!fresh) it->second = std::min(it->second, board);
    return;
  }
  const int dst = targets[i], to = target.piece_on(dst);
  for (std::size_t s = 0; s < sources.size(); ++s) {
    if (used[s]) continue;
    const int cost = reach(pos.piece_on(sources[s]), sources[s], to, dst);
    if (cost < 0) continue;
    used[s] = true;
    assign(targets, sources, pos, target, i + 1, used, drops, board + cost, least);
    used[s] = false;
  }
  const int make = exact_reach_tables().make[to][dst];
  if (make < UNREACHABLE) assign(targets, sources, pos, target, i + 1, used, drops + 1, board + make - 1, least);
}

// The bound by its definition: the least over all assignments of every kind of
//   sum of drops + max(counted board moves, sum of captures),
// with each kind's drops at least its make-type targets and what the counts force, and its
// captures its drops plus what its hand must gain.
int slow_bound(const shogi::Position& pos, const shogi::Position& target, shogi::Color side) {
  std::vector<std::vector<Choice>> kinds;
  int hand_gain = 0;
  for (int k = shogi::PAWN; k <= shogi::KING; ++k) {
    std::vector<int> targets, sources;
    int board_now = 0, board_then = 0, other_now = 0, other_then = 0;
    for (int sq = 0; sq < 81; ++sq) {
      const int p = pos.piece_on(sq), q = target.piece_on(sq);
      if (p && kind_of_piece(p) == k) (shogi::color_of(p) == side ? board_now : other_now)++;
      if (q && kind_of_piece(q) == k) (shogi::color_of(q) == side ? board_then : other_then)++;
      if (p && kind_of_piece(p) == k && shogi::color_of(p) == side) sources.push_back(sq);
      if (q && kind_of_piece(q) == k && shogi::color_of(q) == side) targets.push_back(sq);
    }
    int forced = 0;
    if (k != shogi::KING) {
      const auto hk = shogi::hand_kind_of(shogi::PieceKind(k));
      const int hand = pos.hand_count(side, hk), hand_then = target.hand_count(side, hk);
      hand_gain += hand_then - hand;
      // The board gains only by drops; the hand ends as the target's; the other side's board
      // loses only by this side's captures, each a piece in hand to drop or keep.
      forced = std::max({0, board_then - board_now, hand - hand_then, other_now - other_then - hand_then + hand});
    }
    std::map<int, int> least;
    std::vector<bool> used(sources.size());
    assign(targets, sources, pos, target, 0, used, 0, 0, least);
    std::vector<Choice> choices;
    for (const auto& [d, board] : least) choices.push_back({std::max(d, forced), board});
    kinds.push_back(choices);
  }
  int best = INF;
  std::vector<std::size_t> pick(kinds.size(), 0);
  while (true) {
    int drops = 0, board = 0;
    bool possible = true;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      if (kinds[k].empty())
        possible = false;
      else
        drops += kinds[k][pick[k]].drops, board += kinds[k][pick[k]].board;
    }
    if (!possible) return INF;
    best = std::min(best, drops + std::max(board, drops + hand_gain));
    std::size_t k = 0;
    while (k < kinds.size() && ++pick[k] == kinds[k].size()) pick[k++] = 0;
    if (k == kinds.size()) break;
  }
  return best;
}

// The position after up to `plies` random legal moves from `pos` (fewer where none is left).
shogi::Position random_walk(shogi::Position pos, int plies, std::mt19937& rng) {
  for (; plies > 0; --plies) {
    shogi::MoveList moves;
    shogi::generate_legal_moves(pos, moves);
    if (moves.empty()) break;
    pos.make_move(moves[rng() % moves.size()]);
  }
  return pos;
}

// Pairs of placements a few random plies apart, both ways round, from openings, middle games and
// a board of kings with every other piece in hand; the bound of each side against brute force.
TEST(MatchingBoundTest, EqualsItsDefinitionByBruteForce) {
  const char* starts[] = {
      shogi::testing::INITIAL,
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
      "4k4/9/9/9/9/9/9/9/4K4 b 2r2b4g4s4n4l18p 1",
  };
  std::mt19937 rng(11);
  int cases = 0, above_first = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const shogi::Position a = random_walk(position(starts[trial % 4]), int(rng() % 30), rng);
    const shogi::Position b = random_walk(a, 1 + int(rng() % 6), rng);
    for (const auto& [pos, target] : {std::pair{&a, &b}, {&b, &a}}) {
      const MatchingBound bound(*target, {}, exact_reach_tables());
      const CostPair first = corrected_need_moves_count(*pos, *target, 99, 99, {}, complete_bound_rules());
      for (const shogi::Color side : {shogi::BLACK, shogi::WHITE}) {
        const int got = bound.need(*pos, side);
        ASSERT_EQ(got, slow_bound(*pos, *target, side))
            << "side " << int(side) << "\nposition " << pos->sfen() << "\ntarget   " << target->sfen();
        ++cases;
        above_first += got > (side == shogi::BLACK ? first.first : first.second);
      }
    }
  }
  EXPECT_EQ(cases, 1600);
  EXPECT_GT(above_first, 100) << "the matching bound should often say more than the corrected sums";
}

// The complete search prunes a quiet move unmade when its side has no move to spare and the
// move cannot lower its side's bound: no quiet move of that side can bring the bound below its
// floor, and one that brings its piece nearer no target square does not lower it at all; nor
// does a drop that serves nothing. Every quiet move and drop of positions a few random plies
// from their targets, both ways round.
TEST(MatchingBoundTest, OnlyMovesThatGainSomethingLowerTheirSidesBound) {
  const char* starts[] = {
      shogi::testing::INITIAL,
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
      "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/9/LNSGKGSNL b RBrb 1",
  };
  std::mt19937 rng(5);
  int judged = 0, nothing_nearer = 0, lowered_when_nearer = 0, floor_is_bound = 0, gainless_drops = 0;
  for (int trial = 0; trial < 160; ++trial) {
    const shogi::Position a = random_walk(position(starts[trial % 4]), int(rng() % 20), rng);
    const shogi::Position b = random_walk(a, 2 + int(rng() % 8), rng);
    for (const auto& [start, target] : {std::pair{&a, &b}, {&b, &a}}) {
      const MatchingBound bound(*target, {}, exact_reach_tables());
      shogi::Position pos = *start;
      const shogi::Color mover = pos.side_to_move();
      const MatchingBound::Need before = bound.need_and_floor(pos, mover);
      floor_is_bound += before.after_quiet_move == before.bound && before.bound < INF;
      shogi::MoveList moves;
      shogi::generate_legal_moves(pos, moves);
      for (const shogi::Move m : moves) {
        if (m.is_drop()) {
          if (!bound.drop_gains_nothing(pos, m)) continue;
          const shogi::Undo undo = pos.make_move(m);
          const int after = bound.need(pos, mover);
          pos.unmake_move(m, undo);
          ++gainless_drops;
          ASSERT_GE(after, before.bound) << "drop " << shogi::to_usi(m) << "\nposition " << pos.sfen()
                                         << "\ntarget   " << target->sfen();
          continue;
        }
        if (pos.piece_on(m.to()) != shogi::EMPTY) continue;
        const bool nearer = bound.brings_nearer(pos, m);
        const shogi::Undo undo = pos.make_move(m);
        const int after = bound.need(pos, mover);
        pos.unmake_move(m, undo);
        ++judged;
        ASSERT_GE(after, before.after_quiet_move)
            << "move " << shogi::to_usi(m) << "\nposition " << pos.sfen() << "\ntarget   " << target->sfen();
        if (nearer) {
          lowered_when_nearer += after < before.bound;
          continue;
        }
        ++nothing_nearer;
        ASSERT_GE(after, before.bound) << "move " << shogi::to_usi(m) << "\nposition " << pos.sfen()
                                       << "\ntarget   " << target->sfen();
      }
    }
  }
  // A rook on the square where the target has a dragon: leaving it is how it gets there.
  const shogi::Position rook = position("4k4/9/6R2/9/9/9/9/9/4K4 b - 1");
  const shogi::Position dragon_target = position("4k4/9/6+R2/9/9/9/9/9/4K4 b - 1");
  const MatchingBound dragon(dragon_target, {}, exact_reach_tables());
  EXPECT_EQ(dragon.need(rook, shogi::BLACK), 2);
  EXPECT_TRUE(dragon.brings_nearer(rook, shogi::testing::usi_move(rook, "3c4c+")));
  // The cases must include both kinds of move, and moves that do lower the bound.
  EXPECT_GT(judged, 5000);
  EXPECT_GT(nothing_nearer, judged / 4);
  EXPECT_GT(lowered_when_nearer, 100);
  EXPECT_GT(floor_is_bound, 20) << "captures or drops should often count for more than board moves";
  EXPECT_GT(gainless_drops, 500);
}

// Worked cases: each side's matching bound next to the corrected sums of the complete rules
// (budgets large enough that no correction block runs).
TEST(MatchingBoundTest, WorkedCases) {
  const struct {
    const char *pos, *target;
    int first_s, first_g, matching_s, matching_g;
    const char* why;
  } cases[] = {
      // Black's one promoted pawn serves 6g (1 move); the second must be a pawn dropped on
      // rank 4 or higher, promoted and walked back to 4g: 6 moves, where the sums count 1 each.
      // White must drop its pawn (its hand ends empty).
      {"4k4/9/9/9/9/9/4+P4/9/4K4 b p 1", "4k4/9/9/9/9/9/3+P1+P3/9/4K4 b - 1", 2, 0, 7, 1,
       "two target squares compete for one source"},
      // Black holds no gold and must take white's to drop it on 4h: a capture and a drop.
      {"4k4/9/5g3/9/9/9/9/9/4K4 b - 1", "4k4/9/9/9/9/9/9/5G3/4K4 b - 1", 1, 0, 2, 0, "a forced capture"},
      // Black's hand gold must be dropped (its hand ends empty), and the drop on 5h is all
      // that is needed: the forced drop is the make-type target's own.
      {"4k4/9/9/9/9/9/9/9/3GK4 b G 1", "4k4/9/9/9/9/9/9/4G4/3GK4 b - 1", 1, 0, 1, 0,
       "the drop itself serves; nothing more is forced"},
      // Two silvers, none in hand: black's silver on 5h may go to 4g or 6g, not both; the other
      // silver must be taken from white (its board holds one too many) and dropped.
      {"4k4/9/4s4/9/9/9/9/4S4/4K4 b - 1", "4k4/9/9/9/9/9/3S1S3/9/4K4 b - 1", 2, 0, 2, 0,
       "a capture shared with a counted move"},
      // The target equals the position: nothing to do for either side.
      {shogi::testing::INITIAL, shogi::testing::INITIAL, 0, 0, 0, 0, "in place"},
      // White's king has left its square: kings are never dropped, so it must walk back.
      {"9/4k4/9/9/9/9/9/9/4K4 b - 1", "4k4/9/9/9/9/9/9/9/4K4 b - 1", 0, 1, 0, 1, "a king walks"},
  };
  for (const auto& c : cases) {
    const shogi::Position pos = position(c.pos), target = position(c.target);
    const CostPair first = corrected_need_moves_count(pos, target, 99, 99, {}, complete_bound_rules());
    EXPECT_EQ(first, (CostPair{c.first_s, c.first_g})) << c.why;
    const MatchingBound bound(target, {}, exact_reach_tables());
    EXPECT_EQ(bound.need(pos), (CostPair{c.matching_s, c.matching_g})) << c.why;
    EXPECT_EQ(slow_bound(pos, target, shogi::BLACK), c.matching_s) << c.why;
    EXPECT_EQ(slow_bound(pos, target, shogi::WHITE), c.matching_g) << c.why;
  }
}

// A fixed square never changes, so a target that differs on one cannot be reached; one that
// agrees there leaves its piece out of every count.
TEST(MatchingBoundTest, FixedSquares) {
  const shogi::Position pos = position("4k4/9/9/9/9/9/9/4G4/4K4 b - 1");
  const shogi::Position moved = position("4k4/9/9/9/9/9/9/3G5/4K4 b - 1");
  const std::vector<int> fixed{58};  // 5h
  EXPECT_EQ(MatchingBound(moved, fixed, exact_reach_tables()).need(pos), (CostPair{INF, INF}));
  EXPECT_EQ(MatchingBound(pos, fixed, exact_reach_tables()).need(pos), (CostPair{0, 0}));
  const shogi::Position king_moved = position("3k5/9/9/9/9/9/9/4G4/4K4 b - 1");
  EXPECT_EQ(MatchingBound(king_moved, fixed, exact_reach_tables()).need(pos), (CostPair{0, 1}));
}

}  // namespace
}  // namespace quenlor
