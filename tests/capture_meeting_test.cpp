#include "bounds/capture_meeting.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "bounds/cost_calc.h"
#include "bounds/reach_tables.h"
#include "shogi/movegen.h"
#include "shogi_test_util.h"
#include "solution_sets.h"
#include "walk/complete_cuts.h"

namespace quenlor {
namespace {

using shogi::testing::position;
using shogi::testing::moves_of;
using Rules = CaptureMeeting::Rules;

// Whether the cut prunes some position of the line (start and every position after a move),
// each with the spares of the complete search's matching bounds followed along the line.
bool prunes_somewhere(const shogi::Position& start, const std::vector<shogi::Move>& line, Rules rules) {
  shogi::Position target = start;
  for (shogi::Move m : line) target.make_move(m);
  const CaptureMeeting meeting(target, exact_reach_tables(), rules);
  ProvenBound bound(start, target, {});
  shogi::Position pos = start;
  auto prunes_here = [&](int remaining) {
    const int next = pos.side_to_move();
    const std::array<int, shogi::COLOR_NB> spare = {
        bound.spare(pos, shogi::BLACK, available_moves_for_side(remaining, next, 0), CaptureMeeting::MAX_SPARE),
        bound.spare(pos, shogi::WHITE, available_moves_for_side(remaining, next, 1), CaptureMeeting::MAX_SPARE)};
    return meeting.prunes(pos, spare);
  };
  if (prunes_here(int(line.size()))) return true;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const shogi::Undo undo = pos.make_move(line[i]);
    bound.made(pos, line[i], undo, int64_t(i));
    if (prunes_here(int(line.size() - i - 1))) return true;
  }
  return false;
}

// Real lines in which the capture happens where the capturer passes at no cost, or the victim
// comes onto its way, or the king takes on its walk: the proven cut keeps every position of
// them; the still one (victims never move, nothing dropped) prunes those where the victim
// walks.
TEST(CaptureMeetingTest, KeepsEveryPositionOfRealLines) {
  const struct {
    const char* what;
    const char* start;
    std::vector<std::string> line;
    bool still_prunes;
  } cases[] = {
      {"the rook takes on its way, with a move to spare", "4k3g/9/9/9/9/9/9/9/R3K4 b - 1",
       {"9i9a", "5a5b", "9a1a", "5b5c", "1a8a"}, false},
      {"the gold walks onto the rook's way", "4k4/9/9/9/9/9/9/9/R1g1K4 w - 1", {"7i8i", "9i8i", "5a5b", "8i8a"}, true},
      {"the gold walks onto the square where the rook ends", "2g1k4/9/9/9/9/9/9/9/R3K4 w - 1",
       {"7a8a", "9i8i", "5a5b", "8i8a"}, true},
      {"the king takes on its way to its square", "4k4/9/9/9/9/9/9/9/3gK4 b - 1", {"5i6i", "5a5b", "6i7h"}, false},
      {"a silver dropped to take on the gold's square, where it ends", "4k4/9/9/9/9/4g4/9/9/4K4 b S 1",
       {"S*5g", "5a5b", "5g5f", "5b5c"}, true},
  };
  for (const auto& c : cases) {
    const shogi::Position start = position(c.start);
    const std::vector<shogi::Move> line = moves_of(start, c.line);
    EXPECT_FALSE(prunes_somewhere(start, line, Rules::PROVEN)) << c.what;
    EXPECT_EQ(prunes_somewhere(start, line, Rules::STILL), c.still_prunes) << c.what;
  }
}

// Problems with no solution that only the meeting shows at their start: the rook's ways to its
// square do not pass the gold it must take, and the gold's side has no move to spare to bring it
// onto them. With two plies more the line exists and the cut keeps the start.
TEST(CaptureMeetingTest, PrunesWhereTheCapturerCannotMeetItsVictimInTime) {
  const struct {
    const char* what;
    const char* start;
    const char* target;
    int plies;
    bool prunes;
  } cases[] = {
      {"the rook's ways miss the gold", "4k3g/9/9/9/9/9/9/9/R3K4 b - 1", "1R7/4k4/9/9/9/9/9/9/4K4 w G 1", 3, true},
      {"with a move to spare the rook takes on its way", "4k3g/9/9/9/9/9/9/9/R3K4 b - 1",
       "1R7/4k4/9/9/9/9/9/9/4K4 w G 1", 5, false},
      {"white's rook misses black's gold", "4k3r/9/9/9/9/9/9/9/G3K4 w - 1", "4k4/9/9/9/9/9/9/4K4/7r1 b g 1", 3,
       true},
  };
  for (const auto& c : cases) {
    const shogi::Position start = position(c.start), target = position(c.target);
    const CaptureMeeting meeting(target, exact_reach_tables());
    ProvenBound bound(start, target, {});
    const int next = start.side_to_move();
    const std::array<int, shogi::COLOR_NB> spare = {
        bound.spare(start, shogi::BLACK, available_moves_for_side(c.plies, next, 0), CaptureMeeting::MAX_SPARE),
        bound.spare(start, shogi::WHITE, available_moves_for_side(c.plies, next, 1), CaptureMeeting::MAX_SPARE)};
    // The side bounds keep the start: only the meeting can tell.
    EXPECT_GE(spare[0], 0) << c.what;
    EXPECT_GE(spare[1], 0) << c.what;
    EXPECT_EQ(meeting.prunes(start, spare), c.prunes) << c.what;
    EXPECT_EQ(testing::enumerated_solutions(start, target.key(), c.plies).empty(), c.prunes) << c.what;
  }
}

// Random legal lines from a few starts with pieces in hand, their end as the target: the
// proven cut keeps every position of them, and the still one prunes some.
TEST(CaptureMeetingTest, TheStillFormPrunesRandomRealLinesTheProvenOneKeeps) {
  const char* starts[] = {
      shogi::testing::INITIAL,
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/7R1/LNSGKGSNL b Bb 1",
  };
  std::mt19937 rng(3703);
  int still_pruned = 0;
  for (int game = 0; game < 500; ++game) {
    shogi::Position start = position(starts[game % 3]);
    shogi::testing::play_random(start, int(rng() % 30), rng);
    std::vector<shogi::Move> line;
    shogi::Position pos = start;
    for (int i = 0, length = 1 + int(rng() % 14); i < length; ++i) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(pos, moves);
      if (moves.empty()) break;
      // Captures first where there are some, for lines whose hands must grow.
      shogi::Move m = moves[rng() % moves.size()];
      for (int tries = 6; tries > 0 && pos.piece_on(m.to()) == shogi::EMPTY; --tries) m = moves[rng() % moves.size()];
      line.push_back(m);
      pos.make_move(m);
    }
    EXPECT_FALSE(prunes_somewhere(start, line, Rules::PROVEN)) << start.sfen();
    still_pruned += prunes_somewhere(start, line, Rules::STILL);
  }
  EXPECT_GT(still_pruned, 0);
}

}  // namespace
}  // namespace quenlor
