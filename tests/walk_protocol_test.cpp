// The walk's protocol with its cuts and its sink, stated as concepts: the search's own cuts
// keep it, a type that lacks a member is not taken, and a walk with cuts that cut nothing
// visits every legal sequence, stops when its sink says so and goes on from there to the same
// end.

#include <gtest/gtest.h>

#include <vector>

#include "search/default_cuts.h"
#include "shogi/movegen.h"
#include "shogi_test_util.h"
#include "walk/complete_cuts.h"
#include "walk/walk.h"

namespace quenlor {
namespace {

using shogi::testing::INITIAL;
using shogi::testing::position;

// Cuts that cut nothing: the walk is then a plain enumeration of the legal sequences.
struct NoCuts {
  bool failed(uint64_t, int64_t) { return false; }
  void record_failure(uint64_t, int64_t) {}
  void prefetch(uint64_t) const {}
  void made(const shogi::Position&, shogi::Move, shogi::Undo, int64_t) {}
  bool prunes(const shogi::Position&, int64_t, uint64_t) { return false; }
};

struct NoCutsLookingUpFirst : NoCuts {
  static constexpr bool LOOK_UP_BEFORE_PUSH = true;
};
struct NoCutsSayingNo : NoCuts {
  static constexpr bool LOOK_UP_BEFORE_PUSH = false;
};
struct CutsWithoutPrefetch {
  bool failed(uint64_t, int64_t) { return false; }
  void record_failure(uint64_t, int64_t) {}
  void made(const shogi::Position&, shogi::Move, shogi::Undo, int64_t) {}
  bool prunes(const shogi::Position&, int64_t, uint64_t) { return false; }
};

// Counts what the walk hands it; says stop every `stop_every` nodes when that is not 0.
struct CountingSink {
  std::vector<Solution> solutions;
  int64_t nodes = 0;
  int64_t first_moves_done = 0;
  int64_t stop_every = 0;
  bool stop_now = false;

  bool stopped() {
    const bool stop = stop_now;
    stop_now = false;
    return stop;
  }
  bool take_solution(Solution&& path) {
    solutions.push_back(std::move(path));
    return false;
  }
  void node(int64_t total_nodes) {
    nodes = total_nodes;
    if (stop_every && total_nodes % stop_every == 0) stop_now = true;
  }
  void first_move_done() { ++first_moves_done; }
};

struct SinkWithoutNode {
  bool stopped() { return false; }
  bool take_solution(Solution&&) { return false; }
  void first_move_done() {}
};

static_assert(WalkCuts<NoCuts> && !JudgesUnmadeChildren<NoCuts> && !LooksUpBeforePush<NoCuts>);
static_assert(LooksUpBeforePush<NoCutsLookingUpFirst> && !LooksUpBeforePush<NoCutsSayingNo>);
static_assert(!WalkCuts<CutsWithoutPrefetch>, "a cut the walk asks for is missing");
static_assert(WalkSink<CountingSink> && !WalkSink<SinkWithoutNode>, "a sink without node() is no sink");
// The search's own cuts: the complete search judges children unmade and looks them up before
// their push; the default search does neither.
static_assert(LooksUpBeforePush<CompleteCuts> && JudgesUnmadeChildren<CompleteCuts>);
static_assert(WalkCuts<DefaultCuts<FormulaBound>> && !JudgesUnmadeChildren<DefaultCuts<FormulaBound>> &&
              !LooksUpBeforePush<DefaultCuts<FormulaBound>>);

template <typename Cuts>
WalkEnd walk_from_start(shogi::Position& pos, WalkStack& stack, const shogi::Position& target, int64_t depth,
                        CountingSink& sink, SearchStats& stats) {
  Cuts cuts;
  const WalkProblem problem{depth, shogi::Bitboard(), target.key()};
  return walk(pos, stack, 0, problem, cuts, sink, stats);
}

template <typename Cuts>
void expect_every_sequence_walked() {
  shogi::Position target = position(INITIAL);
  shogi::testing::play(target, {"7g7f", "3c3d", "8h2b+"});
  for (const int64_t stop_every : {0, 1, 97}) {
    shogi::Position pos = position(INITIAL);
    shogi::MoveList first;
    shogi::generate_legal_moves(pos, first);
    WalkStack stack(SearchStack::default_cap());
    stack.frames.set_root(std::span<const shogi::Move>(first.begin(), first.end()));
    CountingSink sink;
    sink.stop_every = stop_every;
    SearchStats stats;
    WalkEnd end;
    int64_t stops = 0;
    while ((end = walk_from_start<Cuts>(pos, stack, target, 3, sink, stats)) == WalkEnd::STOPPED) ++stops;
    EXPECT_EQ(end, WalkEnd::EXHAUSTED);
    // Perft of the start position: 30, 900 and 25470 positions at one, two and three plies.
    EXPECT_EQ(sink.nodes, 30 + 900 + 25470) << stop_every;
    EXPECT_EQ(stats.total_nodes, sink.nodes);
    EXPECT_EQ(sink.first_moves_done, 30);
    ASSERT_EQ(sink.solutions.size(), 1u);
    EXPECT_EQ(sink.solutions[0].size(), 3u);
    EXPECT_EQ(pos.key(), position(INITIAL).key()) << "the walk leaves the start position as it found it";
    if (stop_every) {
      EXPECT_EQ(stops, sink.nodes / stop_every);
    }
  }
}

TEST(WalkProtocolTest, CutsThatCutNothingWalkEverySequenceAndGoOnAfterEachStop) {
  expect_every_sequence_walked<NoCuts>();
  expect_every_sequence_walked<NoCutsLookingUpFirst>();
}

}  // namespace
}  // namespace quenlor
