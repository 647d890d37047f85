// Threads change no answer: the complete search returns the one-thread search's solutions in
// the one-thread order, with or without LIMIT, fresh or resumed, on any number of threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "parallel/unit_ledger.h"
#include "parallel/work_units.h"
#include "search/search.h"
#include "shogi_test_util.h"
#include "walk/complete_cuts.h"
#include "walk/exact_failure_table.h"
#include "walk/validation.h"
#include "walk/walk.h"

namespace quenlor {
namespace {

using shogi::testing::INITIAL;
using shogi::testing::play;
using shogi::testing::position;

using Lines = std::vector<std::vector<std::string>>;

Lines usi_lines(const std::vector<Solution>& solutions) {
  Lines out;
  for (const Solution& s : solutions) {
    out.emplace_back();
    for (shogi::Move m : s) out.back().push_back(shogi::to_usi(m));
  }
  return out;
}

// Every solution in the one-thread order by plain enumeration, nothing cut or pruned: first
// moves by USI text, deeper moves in generation order, each list then arranged by `order`.
void enumerate_in_order(shogi::Position& pos, uint64_t target, int64_t depth, const MoveOrder& order,
                        std::vector<std::string>& line, Lines& found) {
  if (depth == 0) {
    if (pos.key() == target) found.push_back(line);
    return;
  }
  std::vector<shogi::Move> moves;
  if (line.empty()) {
    moves = ordered_first_moves(pos, order);
  } else {
    shogi::MoveList list;
    ordered_legal_moves(pos, int64_t(line.size()), &order, list);
    moves.assign(list.begin(), list.end());
  }
  for (shogi::Move m : moves) {
    const shogi::Undo undo = pos.make_move(m);
    line.push_back(shogi::to_usi(m));
    enumerate_in_order(pos, target, depth - 1, order, line, found);
    line.pop_back();
    pos.unmake_move(m, undo);
  }
}

class ParallelSearchTest : public ::testing::Test {
 protected:
  static SearchResult complete(shogi::Position start, shogi::Position target, int64_t depth, int64_t limit,
                               int64_t threads, std::vector<int> fixed = {}, int64_t first = 0,
                               std::vector<Solution> previous = {}, const MoveOrder& order = MoveOrder()) {
    SearchRequest request;
    request.order = order;
    request.max_depth = depth;
    request.limit = limit;
    request.fixed_rfs = std::move(fixed);
    request.tt_memory_mb = 4;
    request.mode = SearchMode::COMPLETE;
    request.threads = threads;
    request.first_move_index = first;
    request.previous_solutions = std::move(previous);
    return find_all_paths_to_target(start, target, request);
  }
};

struct SmallProblem {
  const char* start;
  std::vector<std::string> line;  // one solution; the target is where it ends
  std::vector<int> fixed;
};

// Problems small enough to enumerate, each with several solutions: independent pawn pushes,
// king walks that may wander a file aside and back, drops, a capture, and fixed squares.
const SmallProblem SMALL_PROBLEMS[] = {
    {INITIAL, {"7g7f", "3c3d", "2g2f", "8c8d"}, {}},
    {INITIAL, {"7g7f", "3c3d", "8h2b+", "3a2b"}, {}},
    {"4k4/9/9/9/9/9/9/9/4K4 b - 1", {"5i5h", "5a5b", "5h5g", "5b5c", "5g5f"}, {}},
    {"4k4/9/9/9/9/9/9/9/4K4 b - 1", {"5i5h", "5a5b", "5h5g", "5b5c", "5g5f", "5c5d"}, {}},
    {"4k4/9/9/9/9/9/9/9/4K4 b - 1", {"5i5h", "5a5b", "5h5g", "5b5c", "5g5f", "5c5d"}, {47, 63}},
    {"4k4/9/9/9/9/9/9/9/4K4 b 2P 1", {"P*5e", "5a5b", "5e5d", "5b4b", "P*6f"}, {}},
    {"4k4/9/9/4p4/9/4P4/9/9/4K4 b - 1", {"5f5e", "5a4b", "5e5d", "4b5b", "5i5h"}, {}},
};

// Also when a check takes the intended line's moves first: the order is the enumeration's in
// that order, and the intended line comes first.
TEST_F(ParallelSearchTest, SmallProblemsGiveTheOneThreadOrderOnEveryThreadCount) {
  for (const SmallProblem& p : SMALL_PROBLEMS) {
    for (const bool intended_first : {false, true}) {
      shogi::Position start = position(p.start), target = position(p.start);
      play(target, p.line);
      Solution intended;
      shogi::Position replay = start;
      for (const std::string& usi : p.line) {
        intended.push_back(shogi::testing::usi_move(replay, usi));
        replay.make_move(intended.back());
      }
      const MoveOrder order = intended_first ? MoveOrder(intended) : MoveOrder();
      Lines all;
      std::vector<std::string> line;
      shogi::Position walker = start;
      enumerate_in_order(walker, target.key(), int64_t(p.line.size()), order, line, all);
      if (intended_first) {
        EXPECT_EQ(all.front(), p.line);
      }
      // No move may start or end on a fixed square: "5i5h" starts on 5i and ends on 5h.
      std::erase_if(all, [&](const std::vector<std::string>& s) {
        return std::any_of(s.begin(), s.end(), [&](const std::string& usi) {
          return std::any_of(p.fixed.begin(), p.fixed.end(), [&](int rf) {
            const std::string square{char('0' + rf / 10), char('a' + rf % 10 - 1)};
            return usi.substr(0, 2) == square || usi.substr(2, 2) == square;
          });
        });
      });
      ASSERT_GE(all.size(), 2u) << p.start;
      for (const int64_t limit : {1, 3, 10}) {
        const Lines expected(all.begin(), all.begin() + std::min<std::ptrdiff_t>(limit, std::ptrdiff_t(all.size())));
        for (const int64_t threads : {1, 2, 4, 8, 16}) {
          const SearchResult r = complete(start, target, int64_t(p.line.size()), limit, threads, p.fixed, 0, {}, order);
          EXPECT_EQ(usi_lines(r.solutions), expected)
              << p.start << " " << p.line.size() << " plies, limit " << limit << ", " << threads
              << " threads, intended first " << intended_first;
          EXPECT_FALSE(r.interrupted);
          EXPECT_EQ(r.stats.threads, threads);
        }
      }
    }
  }
}

// A resumed search starts with the solutions saved and skips the first moves finished: on any
// number of threads it ends with the uninterrupted search's list.
TEST_F(ParallelSearchTest, ResumedSearchEndsWithTheUninterruptedList) {
  shogi::Position start = position("4k4/9/9/9/9/9/9/9/4K4 b - 1"), target = start;
  play(target, {"5i5h", "5a5b", "5h5g", "5b5c", "5g5f", "5c5d"});
  const SearchResult whole = complete(start, target, 6, 10, 1);
  ASSERT_EQ(whole.solutions.size(), 10u);
  const std::vector<shogi::Move> first = sorted_first_moves(start);
  // Saved: the solutions found before an interrupt inside the first move of solution 4.
  const auto at = int64_t(std::find(first.begin(), first.end(), whole.solutions[3][0]) - first.begin());
  const std::vector<Solution> saved(whole.solutions.begin(), whole.solutions.begin() + 4);
  for (const int64_t threads : {1, 2, 4, 8, 16}) {
    const SearchResult resumed = complete(start, target, 6, 10, threads, {}, at, saved);
    EXPECT_EQ(usi_lines(resumed.solutions), usi_lines(whole.solutions)) << threads << " threads";
  }
}

// Threads interrupted save every solution found, also those after a unit still running: the
// resumed search puts them back in their place, and under LIMIT drops those that the earlier
// ones push out, instead of counting them as found.
TEST_F(ParallelSearchTest, SavedSolutionsAfterAGapTakeTheirPlaceOrDrop) {
  shogi::Position start = position("4k4/9/9/9/9/9/9/9/4K4 b - 1"), target = start;
  play(target, {"5i5h", "5a5b", "5h5g", "5b5c", "5g5f", "5c5d"});
  const SearchResult whole = complete(start, target, 6, 1000, 1);
  const std::vector<shogi::Move> first = sorted_first_moves(start);
  const auto at = int64_t(std::find(first.begin(), first.end(), whole.solutions[0][0]) - first.begin());
  // The last solution of another first move than solution 1's.
  std::size_t later = whole.solutions.size() - 1;
  while (later > 0 && whole.solutions[later][0] == whole.solutions[0][0]) --later;
  ASSERT_GT(later, 1u);
  // Interrupted in the first move of solution 1, after that one and the later one were found.
  const std::vector<Solution> saved = {whole.solutions[0], whole.solutions[later]};
  for (const auto limit : {int64_t(later), int64_t(later + 1)}) {
    const std::vector<Solution> expected(whole.solutions.begin(), whole.solutions.begin() + limit);
    for (const int64_t threads : {1, 2}) {
      const SearchResult resumed = complete(start, target, 6, limit, threads, {}, at, saved);
      EXPECT_EQ(usi_lines(resumed.solutions), usi_lines(expected))
          << "limit " << limit << ", " << threads << " threads";
    }
  }
}

// ---- Work units ----

// Collects a walk's solutions; stops once it has made `stop_after` nodes.
struct RecordingSink {
  std::vector<Solution> solutions;
  int64_t stop_after = -1;
  const SearchStats* stats = nullptr;
  bool stopped() const { return stop_after >= 0 && stats->total_nodes >= stop_after; }
  bool take_solution(Solution&& s) {
    solutions.push_back(std::move(s));
    return false;
  }
  void node(int64_t) const {}
  void first_move_done() const {}
};

// One walker: its own position, counters, cuts over a given failure table, and stack.
struct UnitWalker {
  UnitWalker(const shogi::Position& start, const shogi::Position& target, const SearchRequest& request,
             ExactFailureTable& table)
      : pos(start), cuts(pos, target, request, no_debug, table, stats) {}

  shogi::Position pos;
  SearchStats stats;
  const std::vector<uint64_t> no_debug;
  CompleteCuts cuts;
  WalkStack stack{uint64_t(1) << 26};

  // Plays the unit's prefix and sets up its base frame; returns the base depth.
  int64_t begin(const WorkUnit& unit) {
    const int64_t base = unit.plies();
    stack.frames.set_root({});
    for (int64_t d = 0; d < base; ++d) {
      const shogi::Move m = unit.prefix[std::size_t(d)];
      const shogi::Undo undo = pos.make_move(m);
      cuts.made(pos, m, undo, d);
      EXPECT_TRUE(stack.frames.push(d, pos, m, undo));
    }
    SearchStack::Frame& root = stack.frames[base];
    root.next = unit.lo;
    root.count = std::min<std::size_t>(unit.hi, root.count);
    root.whole = unit.all_moves();
    stack.begin_at(base);
    return base;
  }
};

// A unit split while it runs, at several points, and again later: the walker's own solutions,
// then those of the parts split off, in key order, are the unsplit walk's solutions in order.
// All walks share one failure table, so a split frame that recorded a failure would cut a tail.
TEST(WorkUnitTest, SplitUnitsKeepTheOrderAndRecordNoPartFailure) {
  shogi::Position start = position("4k4/9/9/9/9/9/9/9/4K4 b - 1"), target = start;
  play(target, {"5i5h", "5a5b", "5h5g", "5b5c", "5g5f", "5c5d"});
  SearchRequest request;
  request.max_depth = 6;
  request.mode = SearchMode::COMPLETE;
  const WalkProblem problem{6, shogi::Bitboard(), target.key()};

  ExactFailureTable listing_table(4);
  UnitWalker lister(start, target, request, listing_table);
  const std::vector<WorkUnit> units =
      *enumerate_work_units(lister.pos, sorted_first_moves(start), 0, 2, problem, lister.cuts, lister.stats);
  ASSERT_GT(units.size(), 4u);
  for (std::size_t i = 1; i < units.size(); ++i) EXPECT_LT(units[i - 1].key, units[i].key);

  int64_t tail_solutions = 0;
  for (const WorkUnit& unit : units) {
    // The unit walked whole.
    ExactFailureTable fresh(4);
    UnitWalker plain(start, target, request, fresh);
    RecordingSink whole_walk;
    const int64_t base = plain.begin(unit);
    walk(plain.pos, plain.stack, base, problem, plain.cuts, whole_walk, plain.stats);
    const int64_t nodes = plain.stats.total_nodes;
    if (whole_walk.solutions.size() < 2) continue;

    for (int64_t at = 1; at < nodes; at += std::max<int64_t>(1, nodes / 7)) {
      ExactFailureTable shared(4);
      UnitWalker donor(start, target, request, shared);
      RecordingSink donor_sink;
      donor_sink.stats = &donor.stats;
      donor_sink.stop_after = donor.stats.total_nodes + at;
      const int64_t b = donor.begin(unit);
      std::vector<WorkUnit> tails;
      while (walk(donor.pos, donor.stack, b, problem, donor.cuts, donor_sink, donor.stats) == WalkEnd::STOPPED) {
        const std::vector<WorkUnit> parts = split_unit(donor.stack, unit, b, problem.max_depth, 2, true);
        for (std::size_t i = 0; i < parts.size(); ++i) {
          EXPECT_GT(parts[i].key, unit.key);
          if (i > 0) {
            EXPECT_GT(parts[i].key, parts[i - 1].key);
          }
          if (!tails.empty()) {
            EXPECT_LT(parts[i].key, tails.front().key) << "a later split's parts come before an earlier one's";
          }
        }
        tails.insert(tails.begin(), parts.begin(), parts.end());
        donor_sink.stop_after = donor.stats.total_nodes + std::max<int64_t>(1, nodes / 5);
      }
      std::vector<Solution> joined = donor_sink.solutions;
      for (const WorkUnit& t : tails) {
        UnitWalker thief(start, target, request, shared);
        RecordingSink thief_sink;
        const int64_t tb = thief.begin(t);
        EXPECT_EQ(walk(thief.pos, thief.stack, tb, problem, thief.cuts, thief_sink, thief.stats), WalkEnd::EXHAUSTED);
        joined.insert(joined.end(), thief_sink.solutions.begin(), thief_sink.solutions.end());
        tail_solutions += int64_t(thief_sink.solutions.size());
      }
      EXPECT_EQ(usi_lines(joined), usi_lines(whole_walk.solutions)) << "split after " << at << " nodes";
    }
  }
  EXPECT_GT(tail_solutions, 0) << "the tails must hold solutions for the test to mean anything";
}

// ---- The ledger ----

WorkUnit unit_with_key(UnitKey key) {
  WorkUnit u;
  u.key = std::move(key);
  return u;
}

Solution solution_of(int n) { return Solution(std::size_t(n), shogi::Move()); }

// Lists first move `f` with `units` through walker `w`.
void list(UnitLedger& ledger, int w, int64_t f, std::vector<UnitKey> keys) {
  const UnitLedger::Task task = ledger.next_task(w);
  ASSERT_EQ(task.kind, UnitLedger::Task::LIST);
  ASSERT_EQ(task.first_move, f);
  std::vector<WorkUnit> units;
  for (UnitKey& k : keys) units.push_back(unit_with_key(std::move(k)));
  ledger.add_units(f, std::move(units));
}

UnitKey walk_next(UnitLedger& ledger, int w) {
  const UnitLedger::Task task = ledger.next_task(w);
  EXPECT_EQ(task.kind, UnitLedger::Task::WALK);
  return task.unit.key;
}

TEST(UnitLedgerTest, SolutionsCountInUnitOrderWhateverOrderTheyArrive) {
  // Units A < B of first move 0, C of first move 1; LIMIT needs 2 solutions; two walkers.
  UnitLedger ledger(0, 2, 2, 2);
  list(ledger, 0, 0, {{0, 0, 0}, {0, 1, 0}});
  ASSERT_EQ(walk_next(ledger, 0), (UnitKey{0, 0, 0}));
  ASSERT_EQ(walk_next(ledger, 1), (UnitKey{0, 1, 0}));
  ledger.add_solution(1, solution_of(2));
  ledger.add_solution(1, solution_of(3));
  // B holds enough: it may stop, and first move 1 is no longer needed; A may still come first.
  EXPECT_TRUE(ledger.slot(1).requests.load() & UnitLedger::STOP);
  EXPECT_FALSE(ledger.slot(0).requests.load() & UnitLedger::STOP);
  EXPECT_FALSE(ledger.finish(1, false)) << "B completes LIMIT: stopped, not thrown away";
  EXPECT_FALSE(ledger.settled());
  EXPECT_EQ(ledger.solutions().size(), 2u) << "B's, though A, first in order, has not finished";
  ledger.add_solution(0, solution_of(1));
  ledger.finish(0, true);
  EXPECT_TRUE(ledger.settled());
  const std::vector<Solution> ordered = ledger.solutions();
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered[0].size(), 1u);
  EXPECT_EQ(ordered[1].size(), 2u);
  EXPECT_EQ(ledger.first_unsearched_first_move(), 0) << "B stopped before its end";
  EXPECT_EQ(ledger.next_task(0).kind, UnitLedger::Task::END) << "first move 1 is not listed";
  EXPECT_DOUBLE_EQ(ledger.done_share(), 0.5);
}

TEST(UnitLedgerTest, AnEarlierUnitWithEnoughStopsTheLaterOnes) {
  UnitLedger ledger(0, 3, 1, 2);
  list(ledger, 0, 0, {{0, 0}});
  walk_next(ledger, 0);
  list(ledger, 1, 1, {{1, 0}});
  walk_next(ledger, 1);
  ledger.add_solution(1, solution_of(2));  // B: enough by itself, for now
  ledger.add_solution(0, solution_of(1));  // A comes first: B is not needed after all
  EXPECT_TRUE(ledger.slot(0).requests.load() & UnitLedger::STOP);
  EXPECT_TRUE(ledger.slot(1).requests.load() & UnitLedger::STOP);
  EXPECT_FALSE(ledger.finish(0, false)) << "A completes LIMIT: its walk counts";
  EXPECT_TRUE(ledger.finish(1, false)) << "B lies past the cutoff: its walk was thrown away";
  EXPECT_TRUE(ledger.settled());
  ASSERT_EQ(ledger.solutions().size(), 1u);
  EXPECT_EQ(ledger.solutions()[0].size(), 1u);
}

// What an interrupted search saves: every solution found, in order, though a first move still
// being listed or a unit still running may hold others before some of them.
TEST(UnitLedgerTest, AnInterruptedSearchKeepsEverySolutionFoundInOrder) {
  UnitLedger ledger(0, 3, 10, 3);
  list(ledger, 0, 0, {{0, 0}});
  walk_next(ledger, 0);
  ASSERT_EQ(ledger.next_task(1).first_move, 1);  // walker 1 lists first move 1 ...
  list(ledger, 2, 2, {{2, 0}});
  walk_next(ledger, 2);
  ledger.add_solution(2, solution_of(3));
  ledger.finish(2, true);
  ledger.add_solution(0, solution_of(1));
  ledger.finish(0, true);
  ASSERT_EQ(ledger.solutions().size(), 2u) << "first move 1 is not listed yet";
  EXPECT_EQ(ledger.solutions()[1].size(), 3u);
  EXPECT_EQ(ledger.first_unsearched_first_move(), 1);
  ledger.add_units(1, {unit_with_key({1, 0})});  // ... and lists it
  walk_next(ledger, 1);
  ledger.add_solution(1, solution_of(2));
  EXPECT_FALSE(ledger.settled());
  EXPECT_EQ(ledger.solutions()[1].size(), 2u) << "the running unit's solution takes its place";
  EXPECT_EQ(ledger.found(), 3);
  ledger.finish(1, true);
  EXPECT_TRUE(ledger.settled());
  const std::vector<Solution> ordered = ledger.solutions();
  ASSERT_EQ(ordered.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ordered[std::size_t(i)].size(), std::size_t(i + 1));
  EXPECT_EQ(ledger.first_unsearched_first_move(), 3);
  EXPECT_DOUBLE_EQ(ledger.done_share(), 1.0);
}

// A stop that comes while a unit is handed from one walker to another: whichever way the
// waiting walker sees it (the unit handed to it, or the stop first), the saved state holds both
// the donor's rest and the part it handed over, and is had at once, without waiting for a
// walker that has gone.
TEST(UnitLedgerTest, AStopDuringAHandoverKeepsTheHandedPartInTheSavedState) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<bool> stop{false};
    UnitLedger ledger(0, 1, 10, 2, stop);
    list(ledger, 0, 0, {{0, 0}});
    ASSERT_EQ(walk_next(ledger, 0), (UnitKey{0, 0}));
    std::thread asker([&] {
      // Walker 1 has nothing to do but ask walker 0 for a part; stopped at once if it gets one.
      const UnitLedger::Task task = ledger.next_task(1);
      if (task.kind == UnitLedger::Task::WALK) ledger.leave(1, {task.unit});
    });
    while (!(ledger.slot(0).requests.load() & UnitLedger::SPLIT_ANY)) std::this_thread::yield();
    // Walker 0 hands over the moves after its third; the stop follows at once.
    WorkUnit rest = unit_with_key({0, 0});
    rest.hi = 3;
    WorkUnit tail = unit_with_key({0, 0, 3});
    ledger.hand_over(0, {tail});
    stop = true;
    ledger.leave(0, {rest});
    asker.join();
    const auto started = std::chrono::steady_clock::now();
    const std::optional<UnitLedger::WorkLeft> left = ledger.work_left(std::chrono::milliseconds(500));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
    ASSERT_TRUE(left) << "round " << round;
    ASSERT_EQ(left->left.size(), 2u);
    EXPECT_EQ(left->left[0].key, (UnitKey{0, 0}));
    EXPECT_EQ(left->left[0].hi, 3);
    EXPECT_EQ(left->left[1].key, (UnitKey{0, 0, 3}));
    EXPECT_EQ(left->completed_first_moves, 0);
  }
}


// A walker that needs work takes the next waiting unit at once, whatever the others do; only
// then is the walker on the earliest unit, once that unit is old, asked (by none in particular)
// for its untaken moves, which take their place in the order before the later waiting units.
TEST(UnitLedgerTest, WaitingWorkIsTakenAtOnceAndTheOldFrontsPartsComeFirst) {
  UnitLedger ledger(0, 2, 10, 3);
  list(ledger, 0, 0, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
  ASSERT_EQ(walk_next(ledger, 0), (UnitKey{0, 0, 0}));
  ASSERT_EQ(walk_next(ledger, 1), (UnitKey{0, 1, 0}));
  EXPECT_EQ(ledger.slot(0).requests.load(), 0u) << "a young front is not asked";
  ledger.slot(0).nodes = int64_t(1) << 20;  // the front has walked long since it began
  ASSERT_EQ(walk_next(ledger, 2), (UnitKey{0, 2, 0})) << "taken without waiting for the front";
  EXPECT_EQ(ledger.slot(0).requests.load(), UnitLedger::SPLIT) << "the old front is asked for a part";
  // The front hands over its untaken moves at two depths; nobody waits for them.
  ledger.hand_over(0, {unit_with_key({0, 0, 2, 3}), unit_with_key({0, 0, 5})});
  EXPECT_EQ(ledger.slot(0).requests.load(), 0u);
  ledger.finish(1, true);
  ledger.slot(0).nodes = int64_t(2) << 20;  // old again
  ASSERT_EQ(walk_next(ledger, 1), (UnitKey{0, 0, 2, 3})) << "the front's parts before the next first move";
  EXPECT_EQ(ledger.slot(0).requests.load(), 0u) << "not asked again while its last parts wait";
  ledger.finish(2, true);
  ASSERT_EQ(walk_next(ledger, 2), (UnitKey{0, 0, 5}));
  EXPECT_EQ(ledger.slot(0).requests.load(), UnitLedger::SPLIT) << "its parts taken, it is asked again";
}

// Two walkers, each on a unit that never ends soon (the second holding nothing that counts when
// the first holds every solution LIMIT asks for): no walker asks for work, so the watch over
// them does the asking. First the old front is asked for its untaken moves; once they wait, the
// walker on the later unit is asked to hand over its own and so turns back to them, once per
// unit; a walker alone, or a young front, is asked nothing.
TEST(UnitLedgerTest, TheWatchTurnsAWalkerAheadBackToEarlierWork) {
  UnitLedger ledger(0, 2, 10, 2);
  list(ledger, 0, 0, {{0, 0, 0}, {0, 1, 0}});
  ASSERT_EQ(walk_next(ledger, 0), (UnitKey{0, 0, 0}));
  ledger.rebalance();
  EXPECT_EQ(ledger.slot(0).requests.load(), 0u) << "one walker running: nothing to balance";
  ASSERT_EQ(walk_next(ledger, 1), (UnitKey{0, 1, 0}));
  ledger.rebalance();
  EXPECT_EQ(ledger.slot(0).requests.load(), 0u) << "a young front is not asked";
  ledger.slot(0).nodes = int64_t(1) << 20;
  ledger.rebalance();
  EXPECT_EQ(ledger.slot(0).requests.load(), UnitLedger::SPLIT) << "the old front is asked for its untaken moves";
  EXPECT_EQ(ledger.slot(1).requests.load(), 0u) << "nothing waits before the later unit yet";
  ledger.hand_over(0, {unit_with_key({0, 0, 4})});
  ledger.rebalance();
  EXPECT_EQ(ledger.slot(1).requests.load(), UnitLedger::SPLIT) << "work waits before its unit: it turns back";
  ledger.hand_over(1, {unit_with_key({0, 1, 6})});
  ledger.rebalance();
  EXPECT_EQ(ledger.slot(1).requests.load(), 0u) << "asked once for its unit";
  ledger.finish(1, true);
  ASSERT_EQ(walk_next(ledger, 1), (UnitKey{0, 0, 4})) << "the earlier work first";
  ledger.finish(0, true);
  ASSERT_EQ(walk_next(ledger, 0), (UnitKey{0, 1, 6})) << "the handed-over rest keeps its place in the order";
  // Walker 1 is now the front; once old it is asked again, though no walker took a unit since.
  ledger.rebalance();
  EXPECT_EQ(ledger.slot(1).requests.load(), 0u);
  ledger.slot(1).nodes = int64_t(3) << 20;
  ledger.rebalance();
  EXPECT_EQ(ledger.slot(1).requests.load(), UnitLedger::SPLIT);
  EXPECT_EQ(ledger.slot(0).requests.load(), 0u);
}

// However many units a long search lists and walks, the ledger keeps records only of those
// still to come, running or holding solutions: its memory does not grow with the search.
TEST(UnitLedgerTest, UnitsSearchedWholeWithoutSolutionsLeaveNoRecord) {
  constexpr int FIRST_MOVES = 200, UNITS = 50;
  UnitLedger ledger(0, FIRST_MOVES, 10, 1);
  std::size_t most = 0;
  for (int f = 0; f < FIRST_MOVES; ++f) {
    std::vector<UnitKey> keys;
    for (int u = 0; u < UNITS; ++u) keys.push_back({uint16_t(f), uint16_t(u), 0});
    list(ledger, 0, f, keys);
    for (int u = 0; u < UNITS; ++u) {
      ASSERT_EQ(walk_next(ledger, 0), (UnitKey{uint16_t(f), uint16_t(u), 0}));
      if (f == 7 && u == 3) ledger.add_solution(0, solution_of(1));
      ledger.finish(0, true);
      most = std::max(most, ledger.records_held());
    }
  }
  EXPECT_LE(most, std::size_t(UNITS));
  EXPECT_EQ(ledger.records_held(), 1u) << "the one unit with a solution";
  EXPECT_EQ(ledger.next_task(0).kind, UnitLedger::Task::END);
  EXPECT_TRUE(ledger.settled());
  EXPECT_EQ(ledger.solutions().size(), 1u);
  EXPECT_DOUBLE_EQ(ledger.done_share(), 1.0);
}

}  // namespace
}  // namespace quenlor
