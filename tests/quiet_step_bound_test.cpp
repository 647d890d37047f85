#include "bounds/quiet_step_bound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "shogi/movegen.h"
#include "shogi_test_util.h"

#ifndef QUENLOR_BENCH_PROBLEMS
#error "QUENLOR_BENCH_PROBLEMS must name the folder of the benchmark problems"
#endif

namespace quenlor {
namespace {

using shogi::testing::position;
using shogi::testing::moves_of;
using Rules = QuietStepBound::Rules;

// The most the bound says of any position of the line (the plies both sides make from there
// to the line's end) beyond those plies: above 0, the bound would prune the line.
int worst_excess(const shogi::Position& start, const std::vector<shogi::Move>& line, Rules rules) {
  shogi::Position target = start;
  for (shogi::Move m : line) target.make_move(m);
  const QuietStepBound bound(target, rules);
  shogi::Position pos = start;
  int worst = bound.need(pos) - int(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    pos.make_move(line[i]);
    worst = std::max(worst, bound.need(pos) - int(line.size() - i - 1));
  }
  return worst;
}

// Lines in which a pawn's way is fed or the pawn does not walk, each with what the bound gives
// at its start (worked out by hand from the definition) and the real plies: the proven bound
// stays within them; the unfed one (too strong) prunes the lines whose feeding is a drop the
// feeder must make or a pawn taken instead of walking, and has no slack there.
TEST(QuietStepBoundTest, FeedingAPawnsWayIsCountedAtWhatItCostsTheFeeder) {
  const struct {
    const char* what;
    const char* start;
    std::vector<std::string> line;
    int need_at_start;
    bool unfed_prunes;
  } cases[] = {
      {"a drop onto the way, taken by the pawn", "4k4/9/9/9/9/9/4P4/9/4K4 w p 1", {"P*5f", "5g5f"}, 2, true},
      {"an exchange on the way: the pawn's side puts a piece there, the other takes it, the pawn takes back",
       "4r3k/9/9/9/9/9/4PS3/9/4K4 b - 1", {"4g5f", "5a5f", "5g5f"}, 3, false},
      {"the pawn is taken and a dropped pawn ends on its target square", "4k4/9/9/9/9/3g5/4P4/5K3/9 w P 1",
       {"6f5g", "4h5g", "5a5b", "P*5e"}, 3, true},
      {"the piece fed moves along the way before it is taken", "4k4/9/9/9/9/9/4P4/9/4K4 w l 1",
       {"L*5d", "5i4h", "5d5f", "5g5f"}, 2, false},
      {"a drop onto a knight's landing square, taken by the knight", "4k4/9/9/9/9/9/9/9/1N2K4 w p 1",
       {"P*7g", "8i7g"}, 2, true},
      {"a drop onto a lance's last square, taken by the lance", "4k4/9/9/9/9/9/9/9/L3K4 w p 1", {"P*9c", "9i9c"},
       2, true},
  };
  for (const auto& c : cases) {
    const shogi::Position start = position(c.start);
    const std::vector<shogi::Move> line = moves_of(start, c.line);
    shogi::Position target = start;
    for (shogi::Move m : line) target.make_move(m);
    EXPECT_EQ(QuietStepBound(target).need(start), c.need_at_start) << c.what;
    EXPECT_LE(worst_excess(start, line, Rules::PROVEN), 0) << c.what;
    EXPECT_EQ(worst_excess(start, line, Rules::UNFED) > 0, c.unfed_prunes) << c.what;
  }
}

// The steps counted: onto every square up the file that is empty now, to a pawn of the target
// further up or to the first square of the zone for a tokin (one step when the pawn is in the
// zone already); none for a pawn that may stay, and a pawn that can end on no target square
// must be taken. A knight's least landings on squares empty now over its routes to a target
// knight, a lance's last move when its target squares up the file are all empty now. Kings
// alone besides, so these moves are the whole bound.
TEST(QuietStepBoundTest, StepsUpTheFileToTheTargetPawnOrTheZone) {
  const struct {
    const char* what;
    const char* start;
    const char* target;
    int need;
  } cases[] = {
      {"to a pawn two squares up", "4k4/9/9/9/9/9/4P4/9/4K4 b - 1", "4k4/9/9/9/4P4/9/9/9/4K4 b - 1", 2},
      {"a square held by the other side is no quiet step", "4k4/9/9/9/9/4p4/4P4/9/4K4 b - 1",
       "4k4/9/9/9/4P4/9/9/9/4K4 b P 1", 1 + 1},
      // Or the pawn is taken and another pawn dropped: that drop, and the capture the hand
      // needs for it: 2 plies.
      {"to the zone for a tokin anywhere", "4k4/9/9/9/9/9/4P4/9/4K4 b - 1", "4k3+P/9/9/9/9/9/9/9/4K4 b - 1", 2},
      {"two steps to the zone", "4k4/9/9/9/4P4/9/9/9/4K4 b - 1",
       "4k3+P/9/9/9/9/9/9/9/4K4 b - 1", 2},
      {"in the zone: the one step that promotes", "4k4/9/4P4/9/9/9/9/9/4K4 b - 1", "4k3+P/9/9/9/9/9/9/9/4K4 b - 1",
       1},
      {"white walks down its file (or its pawn is taken and another dropped)", "4k4/9/4p4/9/9/9/9/9/4K4 w - 1",
       "4k4/9/9/9/9/4p4/9/9/4K4 w - 1", 2},
      {"white walks one step", "4k4/9/4p4/9/9/9/9/9/4K4 w - 1", "4k4/9/9/4p4/9/9/9/9/4K4 w - 1", 1},
      {"a pawn in place may stay", "4k4/9/9/9/9/9/4P4/9/4K4 b - 1", "4k4/9/9/9/9/9/4P4/9/4K4 b - 1", 0},
      // A pawn that can end on no target square is taken, and a pawn dropped in its place.
      {"a pawn that cannot end anywhere", "4k4/9/9/9/4P4/9/9/9/4K4 b - 1", "4k4/9/9/9/9/9/4P4/9/4K4 b - 1", 2},
      {"a knight two jumps from its target square", "4k4/9/9/9/9/9/9/9/1N2K4 b - 1", "4k4/9/9/9/1N7/9/9/9/4K4 b - 1",
       2},
      {"a knight's route over a square held now", "4k4/9/9/9/9/9/2p6/9/1N2K4 b - 1",
       "4k4/9/9/9/1N7/9/2p6/9/4K4 b - 1", 1},
      {"a white knight jumps down", "4k2n1/9/9/9/9/9/9/9/4K4 w - 1", "4k4/9/9/9/7n1/9/9/9/4K4 w - 1", 2},
      {"each knight's nearest target square, shared or not", "4k4/9/9/9/9/9/9/9/1N1NK4 b - 1",
       "4k4/9/9/9/1N7/9/2N6/9/4K4 b - 1", 2},
      {"a knight in place may stay", "4k4/9/9/9/9/9/9/9/1N2K4 b - 1", "4k4/9/9/9/9/9/9/9/1N2K4 b - 1", 0},
      {"a knight that no route leads to its target is taken", "4k4/9/9/9/9/9/9/9/1N2K4 b - 1",
       "4k4/9/9/9/4N4/9/9/9/4K4 b - 1", 2},
      {"a target with a promoted knight counts no jump", "4k4/9/9/9/9/9/9/9/1N2K4 b - 1",
       "4k4/9/9/9/1+N7/9/9/9/4K4 b - 1", 0},
      {"a lance's last square, empty now", "4k4/9/9/9/9/9/9/9/L3K4 b - 1", "4k4/9/L8/9/9/9/9/9/4K4 b - 1", 1},
      {"a lance's last square held now is taken on the way", "4k4/9/p8/9/9/9/9/9/L3K4 b - 1",
       "4k4/9/L8/9/9/9/9/9/4K4 b P 1", 1},
      {"a lance with no target square up its file is taken", "4k4/9/9/9/9/9/9/9/L3K4 b - 1",
       "4k4/9/1L7/9/9/9/9/9/4K4 b - 1", 2},
      {"a white lance slides down", "4k3l/9/9/9/9/9/9/9/4K4 w - 1", "4k4/9/9/9/9/9/9/8l/4K4 w - 1", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuietStepBound(position(c.target)).need(position(c.start)), c.need) << c.what;
}

// Random legal lines from a few starts, their end as the target: the proven bound never says
// more than the plies left, and the unfed one does on some.
TEST(QuietStepBoundTest, NeverExceedsTheRealPliesOfRandomLines) {
  const char* starts[] = {
      shogi::testing::INITIAL,
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "4k4/9/9/9/9/9/9/9/4K4 b 2r2b4g4s4n4l18p 1",
  };
  std::mt19937 rng(37);
  int unfed_pruned = 0;
  for (int game = 0; game < 3000; ++game) {
    shogi::Position start = position(starts[game % 3]);
    shogi::testing::play_random(start, int(rng() % 30), rng);
    std::vector<shogi::Move> line;
    shogi::Position pos = start;
    for (int i = 0, length = 1 + int(rng() % 14); i < length; ++i) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(pos, moves);
      if (moves.empty()) break;
      line.push_back(moves[rng() % moves.size()]);
      pos.make_move(line.back());
    }
    EXPECT_LE(worst_excess(start, line, Rules::PROVEN), 0) << start.sfen();
    unfed_pruned += worst_excess(start, line, Rules::UNFED) > 0;
  }
  EXPECT_GT(unfed_pruned, 0);
}

// Along random lines, for every legal move: the child's value worked out from its parent's is
// the value counted afresh on the child.
TEST(QuietStepBoundTest, TheChildsValueFromItsParentsIsTheFreshOne) {
  const char* starts[] = {
      shogi::testing::INITIAL,
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "4k4/9/1+P1+P3+P1/p3p3p/9/P3P3P/1+p3+p1+p1/9/4K4 b Pp 1",
      "4k4/9/9/9/9/9/9/9/4K4 b 2r2b4g4s4n4l18p 1",
  };
  std::mt19937 rng(3701);
  int64_t judged = 0, changed = 0;
  for (int game = 0; game < 48; ++game) {
    const shogi::Position start = position(starts[game % 4]);
    shogi::Position target = start;
    shogi::testing::play_random(target, 6 + int(rng() % 20), rng);
    const QuietStepBound bound(target);
    shogi::Position pos = start;
    QuietStepBound::Value value = bound.evaluate(pos);
    for (int step = 0; step < 24; ++step) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(pos, moves);
      if (moves.empty()) break;
      for (const shogi::Move m : moves) {
        QuietStepBound::Value made;
        const shogi::Undo undo = pos.make_move(m);
        bound.after(value, pos, m, undo.captured, made);
        const QuietStepBound::Value fresh = bound.evaluate(pos);
        ASSERT_EQ(made, fresh) << pos.sfen() << " " << target.sfen();
        ++judged;
        changed += fresh.need != value.need;
        pos.unmake_move(m, undo);
      }
      const shogi::Move m = moves[rng() % moves.size()];
      const shogi::Undo undo = pos.make_move(m);
      bound.after(value, pos, m, undo.captured, value);
    }
  }
  EXPECT_GE(judged, 20000);
  EXPECT_GT(changed, 1000);
}

// The long benchmark problems' own lines, composed and random: none is pruned anywhere.
TEST(QuietStepBoundTest, KeepsTheLongProblemsOwnLines) {
  int lines = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUENLOR_BENCH_PROBLEMS) / "long")) {
    if (entry.path().extension() != ".usi") continue;
    std::ifstream in(entry.path());
    std::string word, sfen;
    in >> word >> word;  // "position", then "startpos" or "sfen"
    if (word == "startpos") {
      sfen = shogi::testing::INITIAL;
    } else {
      for (int i = 0; i < 4 && in >> word; ++i) sfen += (i ? " " : "") + word;
    }
    in >> word;  // "moves"
    std::vector<std::string> usis;
    while (in >> word) usis.push_back(word);
    const shogi::Position start = position(sfen);
    EXPECT_LE(worst_excess(start, moves_of(start, usis), Rules::PROVEN), 0) << entry.path();
    ++lines;
  }
  EXPECT_GE(lines, 22);
}

}  // namespace
}  // namespace quenlor
