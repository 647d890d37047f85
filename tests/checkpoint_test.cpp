// Checkpoints of the complete search on threads: each state handed out while the walkers run is
// one an interrupt could have left, so a search resumed from any of them ends with the
// uninterrupted search's solutions.

#include "walk/checkpoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "parallel/search_clock.h"
#include "search/search.h"
#include "shogi_test_util.h"

namespace quenlor {
namespace {

using shogi::testing::position;

std::vector<std::string> usi_texts(const std::vector<Solution>& solutions) {
  std::vector<std::string> out;
  for (const Solution& s : solutions) {
    std::string line;
    for (shogi::Move m : s) line += shogi::to_usi(m) + " ";
    out.push_back(line);
  }
  return out;
}

SearchRequest request_for(int64_t threads, int64_t limit = 10) {
  SearchRequest request;
  request.max_depth = 12;
  request.limit = limit;
  request.tt_memory_mb = 16;
  request.mode = SearchMode::COMPLETE;
  request.threads = threads;
  return request;
}

// A rook's twelve-ply journey from the initial position: long enough for the coordinating
// thread to look several times while the walkers run.
const char* const ROOK_TARGET = "lnsgk1snl/5rgb1/ppppp2pp/5p3/9/6R2/PPPPPPP1P/1B7/LNSGKGSNL b 2P 13";

TEST(CheckpointTest, EveryStateTakenWhileTheThreadsWalkResumesToTheUninterruptedAnswer) {
  const shogi::Position start = position(shogi::testing::INITIAL), target = position(ROOK_TARGET);
  std::size_t taken = 0, inside_first_moves = 0;
  // All the solutions, and the first two only: LIMIT must keep the same first ones.
  for (const auto& [limit, threads] : {std::pair<int64_t, int64_t>{10, 1}, {10, 2}, {10, 4}, {2, 1}, {2, 2}, {2, 4}}) {
    shogi::Position s = start, t = target;
    const SearchResult whole = find_all_paths_to_target(s, t, request_for(1, limit));
    ASSERT_FALSE(whole.interrupted);
    if (limit == 2) {
      ASSERT_EQ(whole.solutions.size(), 2u);
    }
    std::vector<SearchResult> states;
    SearchRequest request = request_for(threads, limit);
    // A checkpoint at every look of the coordinating thread, wherever the walkers are.
    request.checkpoint_seconds = 1e-9;
    request.checkpoint = [&](const SearchResult& state) { states.push_back(state); };
    shogi::Position s2 = start, t2 = target;
    const SearchResult checked = find_all_paths_to_target(s2, t2, request);
    EXPECT_EQ(usi_texts(checked.solutions), usi_texts(whole.solutions)) << threads << " threads";
    taken += states.size();
    // The first, a middle and the last state: each resumes to the same answer, from the whole
    // first moves finished as from the units left inside the others.
    for (const std::size_t i : {std::size_t(0), states.size() / 3, states.size() / 2, states.size() - 1}) {
      if (i >= states.size()) continue;
      const SearchResult& state = states[i];
      EXPECT_EQ(state.stats.threads, threads);
      ASSERT_TRUE(state.units);
      if (state.units->begun_first_moves > state.completed_first_moves) ++inside_first_moves;
      for (const bool finer : {false, true}) {
        SearchRequest resumed = request_for(threads, limit);
        resumed.first_move_index = state.completed_first_moves;
        resumed.previous_solutions = state.solutions;
        if (finer) resumed.units = state.units;
        shogi::Position s3 = start, t3 = target;
        const SearchResult r = find_all_paths_to_target(s3, t3, resumed);
        EXPECT_EQ(usi_texts(r.solutions), usi_texts(whole.solutions))
            << threads << " threads, resumed from first move " << state.completed_first_moves
            << (finer ? " and the units left" : "");
      }
    }
  }
  EXPECT_GT(taken, 0u);
  EXPECT_GT(inside_first_moves, 0u);
}

TEST(CheckpointTest, TimerIsNeverDueWhenOff) {
  CheckpointTimer off(0);
  EXPECT_FALSE(off.due());
  CheckpointTimer always(1e-9);
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(always.due());
}

TEST(SearchClockTest, EstimateOnlyOnceOnePercentOfTheWorkIsDoneInThisRun) {
  EXPECT_LT(estimated_seconds_left(10, 0.005, 0), 0);
  EXPECT_LT(estimated_seconds_left(10, 0.505, 0.5), 0);  // resumed at half: 0.5 % done in this run
  EXPECT_DOUBLE_EQ(estimated_seconds_left(10, 0.1, 0), 90);
  EXPECT_DOUBLE_EQ(estimated_seconds_left(10, 0.6, 0.5), 40);
  EXPECT_LT(estimated_seconds_left(10, 1.0, 0), 0);
}

}  // namespace
}  // namespace quenlor
