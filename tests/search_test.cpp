#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "bounds/cost_calc.h"
#include "search/search.h"
#include "shogi_test_util.h"
#include "solution_sets.h"
#include "support/errors.h"
#include "walk/validation.h"

namespace quenlor {
namespace {

using shogi::testing::INITIAL;
using shogi::testing::play;
using shogi::testing::position;
using testing::enumerated_solutions;
using testing::usi_set;
using testing::UsiLines;

class SearchTest : public ::testing::Test {
 protected:

  // The defaults suit the small problems here: up to ten solutions, no fixed squares, a start at
  // the first root move, 1 MB of tables and a margin of 0. Margin comes last, so a test that sets
  // it must spell out the arguments before it.
  static SearchResult search(shogi::Position& start, shogi::Position& target, int64_t depth, int64_t limit = 10,
                             std::vector<int> fixed = {}, int64_t first = 0, std::vector<Solution> previous = {},
                             int64_t mb = 1, int64_t margin = 0) {
    SearchRequest request;
    request.max_depth = depth;
    request.limit = limit;
    request.fixed_rfs = std::move(fixed);
    request.tt_memory_mb = mb;
    request.margin = margin;
    request.first_move_index = first;
    request.previous_solutions = std::move(previous);
    return find_all_paths_to_target(start, target, request);
  }
};

// Black's two pawn pushes can come in either order and so can White's two, which gives 2 x 2 = 4
// lines. That is below the limit of ten, so the search ends by running out of moves.
TEST_F(SearchTest, FindsEveryOrderOfIndependentMoves) {
  shogi::Position start = position(INITIAL), target = position(INITIAL);
  play(target, {"7g7f", "3c3d", "2g2f", "8c8d"});
  const SearchResult r = search(start, target, 4);
  EXPECT_EQ(usi_set(r.solutions), (std::set<std::vector<std::string>>{{"2g2f", "3c3d", "7g7f", "8c8d"},
                                                                      {"2g2f", "8c8d", "7g7f", "3c3d"},
                                                                      {"7g7f", "3c3d", "2g2f", "8c8d"},
                                                                      {"7g7f", "8c8d", "2g2f", "3c3d"}}));
  EXPECT_FALSE(r.interrupted);
  EXPECT_EQ(start.sfen(), INITIAL) << "a search that ran out unmakes every move";
  // A raise of an existing entry is counted as an update, not as a store, so stores minus
  // evictions is exactly the number of entries held.
  EXPECT_EQ(r.stats.tt_size, r.stats.tt_stores - r.stats.tt_evictions);
  EXPECT_EQ(r.stats.cost_tt_lookups, r.stats.total_nodes);
  int64_t by_depth = 0;
  for (int64_t n : r.stats.pruned_by_depth) by_depth += n;
  // Each prune is counted twice over, once by depth and once by reason, so the two sums must
  // agree.
  EXPECT_EQ(by_depth, r.stats.pruned_need_moves + r.stats.pruned_diff_hand_s + r.stats.pruned_diff_hand_g);
  EXPECT_EQ(r.stats.pruned_at(4), 0);
}

// Problems of 2 to 5 plies, with captures, drops and promotions, some from other positions:
// the pruned search, default and complete, must find exactly what plain enumeration finds.
TEST_F(SearchTest, PrunedSearchEqualsBruteForce) {
  const struct {
    const char* start;
    std::vector<std::string> line;
  } cases[] = {
      {INITIAL, {"7g7f", "3c3d"}},
      {INITIAL, {"7g7f", "3c3d", "8h2b+", "3a2b"}},
      {INITIAL, {"7g7f", "3c3d", "8h2b+", "3a2b", "B*4e"}},
      {INITIAL, {"2g2f", "8c8d", "2f2e", "8d8e", "2e2d"}},
      {INITIAL, {"5g5f", "5c5d", "5i5h", "5a5b"}},
      {"lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3", {"8h2b+", "3a2b", "B*4e"}},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2P 1", {"P*5e", "5a5b", "5e5d", "5b4b"}},
      {"4k4/9/4g4/9/9/9/9/4R4/4K4 b - 1", {"5h5c+", "5a6a", "5c4c", "6a5a"}},
      {"4k4/9/4g4/9/9/9/9/4R4/4K4 b - 1", {"5h5c+", "5a4a", "G*6a", "4a3b"}},
      {"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", {"3i2h+", "2i2h", "6f3c"}},
  };
  for (const auto& c : cases) {
    shogi::Position start = position(c.start), target = position(c.start);
    play(target, c.line);
    const UsiLines expected = enumerated_solutions(start, target.key(), int(c.line.size()));
    // With a margin of 5 the failure table cuts only positions that failed with exactly the
    // plies now left, which is exact for problems this short.
    shogi::Position searched = start, goal = target;
    const SearchResult r = search(searched, goal, int64_t(c.line.size()), 10, {}, 0, {}, 1, 5);
    EXPECT_EQ(usi_set(r.solutions), expected) << c.start << " + " << c.line.size() << " plies";
    // The complete search is exact whatever the problem: the same set, with or without a table.
    for (const int64_t mb : {0, 1}) {
      SearchRequest request;
      request.max_depth = int64_t(c.line.size());
      request.tt_memory_mb = mb;
      request.mode = SearchMode::COMPLETE;
      shogi::Position from = start, to = target;
      const SearchResult complete = find_all_paths_to_target(from, to, request);
      EXPECT_EQ(usi_set(complete.solutions), expected) << c.start << " + " << c.line.size() << " plies, complete";
    }
    EXPECT_TRUE(expected.count(c.line));
  }
}

// The cost cache hands out only what a fresh computation gives, so a search that need not show
// its counters may do without it: the same solutions in the same order, the same counters.
TEST_F(SearchTest, WithoutTheCostCacheOnlyItsCountersChange) {
  // The rows vary what could interact with the cache: captures and drops, fixed squares together
  // with a zero table budget, and a crowded middle-game position with White to move.
  const struct {
    const char* start;
    std::vector<std::string> line;
    std::vector<int> fixed;
    int64_t mb;
  } cases[] = {
      {INITIAL, {"7g7f", "3c3d", "8h2b+", "3a2b", "B*4e"}, {}, 1},
      {INITIAL, {"2g2f", "8c8d", "2f2e", "8d8e", "2e2d", "2c2d"}, {59, 51}, 0},
      {"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", {"3i2h+", "2i2h", "6f3c", "2h3i"},
       {}, 1},
  };
  for (const auto& c : cases) {
    // Indexed by the flag itself: results[1] is the run with the cache shown and results[0] the
    // run without it.
    SearchResult results[2];
    for (const bool shown : {true, false}) {
      shogi::Position start = position(c.start), target = position(c.start);
      play(target, c.line);
      SearchRequest request;
      request.max_depth = int64_t(c.line.size());
      request.fixed_rfs = c.fixed;
      request.tt_memory_mb = c.mb;
      request.show_cost_cache = shown;
      results[shown] = find_all_paths_to_target(start, target, request);
    }
    const SearchResult &with = results[true], &without = results[false];
    // The vectors are compared directly, not as sets, because the order of the solutions must not
    // change either.
    EXPECT_EQ(without.solutions, with.solutions) << c.start;
    EXPECT_GT(with.stats.cost_tt_lookups, 0);
    // Counts cannot be negative, so a sum of 0 means that each of the three is 0.
    EXPECT_EQ(without.stats.cost_tt_lookups + without.stats.cost_tt_hits + without.stats.cost_tt_size, 0);
    SearchStats other = with.stats;
    // Only the cache's own four fields are blanked. The comparison of the whole struct then covers
    // the remaining counters, including any field added to its equality later.
    other.cost_tt_lookups = other.cost_tt_hits = other.cost_tt_size = other.cost_tt_max_size = 0;
    EXPECT_EQ(without.stats, other) << c.start;
  }
}

// The failure table cuts a position that failed with more plies left by more than MARGIN. Here
// the target is first met two plies early (P*5d 5a4b), fails there, and so both real solutions,
// which reach it at full depth, are cut unless MARGIN is at least 2.
TEST_F(SearchTest, MarginDecidesWhetherAnEarlierFailureCutsTheTarget) {
  // The table cuts when the stored plies equal the remaining ones or exceed them by more than the
  // margin. The early visit fails with 2 plies left and the real solutions arrive with 0. At
  // margin 1, 2 > 0 + 1 holds and they are cut; at margin 2, 2 > 0 + 2 fails and both survive.
  for (const auto& [margin, count] : {std::pair{0, 0u}, {1, 0u}, {2, 2u}, {5, 2u}}) {
    shogi::Position start = position("4k4/9/9/9/9/9/9/9/4K4 b 2P 1"), target = start;
    play(target, {"P*5e", "5a5b", "5e5d", "5b4b"});
    EXPECT_EQ(search(start, target, 4, 10, {}, 0, {}, 1, margin).solutions.size(), count) << "margin " << margin;
  }
}

TEST_F(SearchTest, LimitStopsAtOnceOnTheTarget) {
  shogi::Position start = position(INITIAL), target = position(INITIAL);
  play(target, {"7g7f", "3c3d", "2g2f", "8c8d"});
  const SearchResult r = search(start, target, 4, 1);
  ASSERT_EQ(r.solutions.size(), 1u);
  // Reaching the limit returns without unmaking the moves of the last solution, so the start
  // position now stands on the target. It is a normal end, hence interrupted stays false.
  EXPECT_EQ(start.key(), target.key());
  EXPECT_FALSE(r.interrupted);
  // The sorted first moves put 2g2f before 7g7f.
  EXPECT_EQ(shogi::to_usi(r.solutions[0][0]), "2g2f");
}

// Squares are written as file then rank, so 77 is 7g, where Black's pawn starts, and 33 is 3c,
// where White's starts. Fixing either one removes the only line. 59 and 51 are the two king
// squares, which neither move touches.
TEST_F(SearchTest, FixedSquareBlocksTheOnlySolution) {
  shogi::Position start = position(INITIAL), target = position(INITIAL);
  play(target, {"7g7f", "3c3d"});
  EXPECT_TRUE(search(start, target, 2, 10, {77}).solutions.empty());
  EXPECT_TRUE(search(start, target, 2, 10, {33}).solutions.empty());
  EXPECT_EQ(search(start, target, 2, 10, {59, 51}).solutions.size(), 1u);
}

TEST_F(SearchTest, PreviousSolutionsComeFirstAndAreNotRepeated) {
  shogi::Position start = position(INITIAL), target = position(INITIAL);
  play(target, {"7g7f", "3c3d", "2g2f", "8c8d"});
  // A USI string becomes a move only against a position, so the line is replayed one move at a
  // time on a board of its own.
  shogi::Position replay = position(INITIAL);
  Solution previous;
  for (const char* usi : {"7g7f", "8c8d", "2g2f", "3c3d"}) {
    previous.push_back(shogi::testing::usi_move(replay, usi));
    replay.make_move(previous.back());
  }
  // The previous line counts among the four results: it comes first, and the search adds the three
  // others without finding it a second time.
  const SearchResult r = search(start, target, 4, 10, {}, 0, {previous});
  ASSERT_EQ(r.solutions.size(), 4u);
  EXPECT_EQ(r.solutions[0], previous);
  // Resumed at 7g7f in the sorted first moves: the lines starting 2g2f are not searched again.
  shogi::MoveList first;
  shogi::generate_legal_moves(position(INITIAL), first);
  std::vector<std::string> sorted;
  for (shogi::Move m : first) sorted.push_back(shogi::to_usi(m));
  std::sort(sorted.begin(), sorted.end());
  // The search numbers first moves in the order of their USI text, so the index must come from the
  // same sort and not from the order in which the generator lists them.
  const auto index = int64_t(std::find(sorted.begin(), sorted.end(), "7g7f") - sorted.begin());
  shogi::Position again = position(INITIAL);
  const SearchResult resumed = search(again, target, 4, 10, {}, index, {previous});
  EXPECT_EQ(usi_set(resumed.solutions), (std::set<std::vector<std::string>>{{"7g7f", "3c3d", "2g2f", "8c8d"},
                                                                            {"7g7f", "8c8d", "2g2f", "3c3d"}}));
  EXPECT_EQ(resumed.solutions[0], previous);
  // The count includes the first moves skipped before the index. It stops at 7g7f because later
  // ones, such as 9g9f, lead to no solution line and do not raise it.
  EXPECT_EQ(resumed.completed_first_moves, index + 1);
}

// Start and target are the same position here, yet there is no solution: a solution needs exactly
// two plies and Black has no legal move to begin with.
TEST_F(SearchTest, StartWithoutLegalMoves) {
  // Black is mated: king 5i, white gold 5h guarded by a pawn.
  shogi::Position start = position("4k4/9/9/9/9/9/4p4/4g4/4K4 b - 1"), target = start;
  const SearchResult r = search(start, target, 2);
  EXPECT_TRUE(r.solutions.empty());
  // The root itself is looked up once and its failure stored once, but it is not counted as a
  // node; only positions reached by a move are.
  EXPECT_EQ(r.stats.tt_lookups, 1);
  EXPECT_EQ(r.stats.tt_stores, 1);
  EXPECT_EQ(r.stats.total_nodes, 0);
  EXPECT_EQ(r.completed_first_moves, 0);
}

TEST_F(SearchTest, FirstMoveIndexPastTheEndSearchesNothing) {
  shogi::Position start = position(INITIAL), target = position(INITIAL);
  play(target, {"7g7f", "3c3d"});
  // The initial position has 30 legal moves, so index 40 lies past the end. The root is still
  // looked up, no move is tried, and the index comes back unchanged as the completed count.
  const SearchResult r = search(start, target, 2, 10, {}, 40);
  EXPECT_TRUE(r.solutions.empty());
  EXPECT_EQ(r.stats.total_nodes, 0);
  EXPECT_EQ(r.stats.tt_lookups, 1);
  EXPECT_EQ(r.completed_first_moves, 40);
}

// At depth 1 the first move is also the last ply. The solution is found, but the count of
// completed first moves stays at 0.
TEST_F(SearchTest, DepthOneNeverCompletesAFirstMove) {
  shogi::Position start = position(INITIAL), target = position(INITIAL);
  play(target, {"7g7f"});
  const SearchResult r = search(start, target, 1);
  EXPECT_EQ(r.solutions.size(), 1u);
  EXPECT_EQ(r.completed_first_moves, 0);
  EXPECT_EQ(r.stats.pruned_by_depth.size() <= 2, true);
}

TEST_F(SearchTest, TargetSideToMoveFollowsTheParity) {
  shogi::Position start = position(INITIAL);
  // The text says White is to move, but two plies from a Black start end with Black to move. The
  // search corrects the caller's target to fit, which is why its side is checked afterwards.
  shogi::Position target = position("lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 3");
  const SearchResult r = search(start, target, 2);
  EXPECT_EQ(target.side_to_move(), shogi::BLACK);
  EXPECT_EQ(r.solutions.size(), 1u);
}

// The target lacks one lance, so no sequence of moves could reach it. In the message only the
// entry for key 2 differs, 4 against 3, and the text is compared whole, including the order of the
// keys.
TEST_F(SearchTest, PieceCountMismatchIsAnInputError) {
  shogi::Position start = position(INITIAL);
  shogi::Position target = position("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSN1 b - 1");
  try {
    search(start, target, 2);
    FAIL();
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(),
                 "開始局面と指定局面で各駒種の枚数が一致しません:\n"
                 "start : {2: 4, 1: 18, 3: 4, 5: 2, 6: 2, 4: 4, 7: 4, 0: 2}\n"
                 "target: {2: 3, 1: 18, 3: 4, 5: 2, 6: 2, 4: 4, 7: 4, 0: 2}");
  }
}

// The tables accept each entry and evict it at once, so stores equal evictions and nothing is ever
// hit. The four solutions are still found, since the tables only save work.
TEST_F(SearchTest, ZeroBudgetKeepsNothing) {
  shogi::Position start = position(INITIAL), target = position(INITIAL);
  play(target, {"7g7f", "3c3d", "2g2f", "8c8d"});
  const SearchResult r = search(start, target, 4, 10, {}, 0, {}, 0);
  EXPECT_EQ(r.solutions.size(), 4u);
  EXPECT_EQ(r.stats.tt_max_size, 0);
  EXPECT_EQ(r.stats.tt_hits, 0);
  EXPECT_EQ(r.stats.tt_size, 0);
  EXPECT_EQ(r.stats.cost_tt_size, 0);
  EXPECT_EQ(r.stats.cost_tt_hits, 0);
  EXPECT_EQ(r.stats.tt_stores, r.stats.tt_evictions);
}

TEST_F(SearchTest, FixedSquareCheck) {
  shogi::Position pos = position(INITIAL);
  const shogi::Move push = shogi::testing::usi_move(pos, "7g7f");
  EXPECT_TRUE(is_move_touching_fixed_piece(push, std::vector<int>{77}));
  EXPECT_TRUE(is_move_touching_fixed_piece(push, std::vector<int>{76}));
  // 78 and 67 are neighbours of the two squares the pawn uses; only the origin and the destination
  // themselves count.
  EXPECT_FALSE(is_move_touching_fixed_piece(push, std::vector<int>{78, 67}));
  shogi::Position hand = position("4k4/9/9/9/9/9/9/9/4K4 b P 1");
  const shogi::Move drop = shogi::testing::usi_move(hand, "P*5e");
  EXPECT_TRUE(is_move_touching_fixed_piece(drop, std::vector<int>{55}));
  // A drop has no origin square, so only its destination can match. Small values such as 0 and 5
  // must not be mistaken for one.
  EXPECT_FALSE(is_move_touching_fixed_piece(drop, std::vector<int>{0, 5}));
}

}  // namespace
}  // namespace quenlor

namespace quenlor {
namespace {

// The trace of a side-bound prune made from a position of the debug line, counted by label
// against an independent evaluation of every move from those positions. The debug line is a
// prefix of the only solution line, so the search visits each of its positions exactly once.
TEST(SearchTraceTest, LabelsCountSideBoundPrunesFromDebugPositions) {
  const std::vector<std::string> debug = {"7g7f", "3c3d", "8h2b+"};
  shogi::Position start = position(INITIAL), target = position(INITIAL);
  play(target, {"7g7f", "3c3d", "8h2b+", "3a2b"});
  const int64_t max_depth = 4;

  // Maps a trace label to the number of side-bound prunes expected under it. A move made after i
  // debug moves has label i + 1, so three debug moves give labels 1 to 4.
  std::map<std::size_t, int> expected;
  int hand_prunes = 0;
  shogi::Position walker = start;
  // The bound is inclusive because the position after the last debug move is examined too.
  for (std::size_t i = 0; i <= debug.size(); ++i) {
    shogi::MoveList moves;
    shogi::generate_legal_moves(walker, moves);
    for (shogi::Move m : moves) {
      shogi::Position child = walker;
      child.make_move(m);
      // The move just made uses up a ply as well: at i = 0 three plies remain after it, and at i =
      // 3 none do.
      const int64_t remain = max_depth - int64_t(i + 1);
      const int64_t avail_s = available_moves_for_side(remain, child.side_to_move(), 0);
      const int64_t avail_g = available_moves_for_side(remain, child.side_to_move(), 1);
      const auto [need_s, need_g] = corrected_need_moves_count(child, target, avail_s, avail_g, {});
      if (need_s > avail_s || need_g > avail_g) {
        ++expected[i + 1];
        // A child that fails the side bound goes no further, so it is never counted as a hand
        // prune as well.
        continue;
      }
      int hand_s = 0, hand_g = 0;
      // The differences are summed over the seven kinds that can be held in hand, separately for
      // each side, and each sum is set against the moves that side has left.
      for (int k = 0; k < 7; ++k) {
        hand_s += std::abs(child.hand_count(shogi::BLACK, shogi::HandKind(k)) - target.hand_count(shogi::BLACK, shogi::HandKind(k)));
        hand_g += std::abs(child.hand_count(shogi::WHITE, shogi::HandKind(k)) - target.hand_count(shogi::WHITE, shogi::HandKind(k)));
      }
      if (hand_s > avail_s || hand_g > avail_g) ++hand_prunes;
    }
    // The walker steps on only after the moves of the current position are counted, and stays put
    // in the last round, when no debug move is left.
    if (i < debug.size()) play(walker, {debug[i]});
  }
  ASSERT_GT(expected[1], 0);
  ASSERT_GT(expected[4], 0) << "a prune from the position after the last debug move is labelled n + 1";
  ASSERT_GT(hand_prunes, 0) << "the fixture must also hold hand-test prunes, which write nothing";

  // The lines the search hands its reporter for the output file, as the log would write them.
  struct FileLines final : SearchReporter {
    std::string text;
    // Keeps only what is meant for the file at level 1 or below; other output is dropped so that
    // it cannot add to the counted labels.
    void line(std::string_view line, int64_t level, bool, bool to_file) override {
      if (to_file && level <= 1) (text += line) += '\n';
    }
    void progress(int64_t, std::size_t) override {}
  } reporter;
  SearchRequest request;
  request.max_depth = max_depth;
  request.tt_memory_mb = 1;
  request.margin = 5;
  request.debug_usis = debug;
  request.reporter = &reporter;
  const SearchResult r = find_all_paths_to_target(start, target, request);
  const std::string& text = reporter.text;

  // The second solution plays 8h2b without promoting. The bishop is captured on the next move and
  // goes to hand unpromoted, so both lines end in the same position. That line leaves the debug
  // line at its third move.
  EXPECT_EQ(r.solutions.size(), 2u);
  EXPECT_EQ(text.substr(0, text.find('\n')), "h_solの長さ：4");
  std::map<std::size_t, int> traced;
  // Stepping at past each hit keeps the next search from finding the same one again. The number is
  // read directly after the phrase, and reading ends at the first character that is not a digit.
  for (std::size_t at = 0; (at = text.find("手数計算の結果、", at)) != std::string::npos; ++at)
    ++traced[std::stoul(text.substr(at + std::string("手数計算の結果、").size()))];
  // Comparing whole maps also catches a label that should not be there, not only a wrong count
  // under an expected one.
  EXPECT_EQ(traced, expected);
}

}  // namespace
}  // namespace quenlor
