// A check's order of moves: the intended moves of the side to move first, nearest place in the
// line first, then those the line played before, latest first, then the rest as generated.

#include "walk/move_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi_test_util.h"

namespace quenlor {
namespace {

using shogi::testing::INITIAL;
using shogi::testing::play;
using shogi::testing::position;
using shogi::testing::usi_move;

std::vector<std::string> usis(const shogi::Move* begin, const shogi::Move* end) {
  std::vector<std::string> out;
  for (const shogi::Move* m = begin; m != end; ++m) out.push_back(shogi::to_usi(*m));
  return out;
}

TEST(MoveOrderTest, IntendedMovesOfTheSideToMoveComeFirstTheRestAsGenerated) {
  const struct {
    const char* start;
    std::vector<std::string> line;
    int depth;                         // where the moves are arranged, after that many of the line's
    std::vector<std::string> leading;  // the moves put first, in order
  } cases[] = {
      // The intended move, then the side's later intended move.
      {INITIAL, {"7g7f", "3c3d", "2g2f", "8c8d"}, 0, {"7g7f", "2g2f"}},
      {INITIAL, {"7g7f", "3c3d", "2g2f", "8c8d"}, 1, {"3c3d", "8c8d"}},
      {INITIAL, {"7g7f", "3c3d", "2g2f", "8c8d"}, 2, {"2g2f"}},
      // A drop the other side plays in the line is not the side to move's, though its text is.
      {"4k4/9/9/9/9/9/9/9/4K4 b Pp 1", {"5i4h", "P*5e", "P*1e"}, 0, {"5i4h", "P*1e"}},
      // A move the line played before comes after those still ahead; the other side's own
      // intended move ahead counts before its earlier place.
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", {"5i4h", "5a5b", "4h5i", "5b5a", "5i6h", "5a5b"}, 4, {"5i6h", "5i4h"}},
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", {"5i4h", "5a5b", "4h5i", "5b5a", "5i6h", "5a5b"}, 5, {"5a5b"}},
  };
  for (const auto& c : cases) {
    shogi::Position pos = position(c.start);
    std::vector<shogi::Move> line;
    shogi::Position replay = pos;
    for (const std::string& usi : c.line) {
      line.push_back(usi_move(replay, usi));
      replay.make_move(line.back());
    }
    play(pos, std::vector<std::string>(c.line.begin(), c.line.begin() + c.depth));
    shogi::MoveList generated;
    shogi::generate_legal_moves(pos, generated);
    shogi::MoveList arranged;
    ordered_legal_moves(pos, c.depth, nullptr, arranged);
    EXPECT_EQ(usis(arranged.begin(), arranged.end()), usis(generated.begin(), generated.end()));

    const MoveOrder order(line);
    ordered_legal_moves(pos, c.depth, &order, arranged);
    const std::vector<std::string> got = usis(arranged.begin(), arranged.end());
    std::vector<std::string> expected = c.leading;
    for (const std::string& usi : usis(generated.begin(), generated.end()))
      if (std::find(c.leading.begin(), c.leading.end(), usi) == c.leading.end()) expected.push_back(usi);
    EXPECT_EQ(got, expected) << c.start << " at depth " << c.depth;
  }
}

TEST(MoveOrderTest, FirstMovesKeepTheirTextOrderBehindTheIntendedOnes) {
  const shogi::Position start = position(INITIAL);
  const std::vector<shogi::Move> sorted = sorted_first_moves(start);
  EXPECT_EQ(ordered_first_moves(start, MoveOrder()), sorted);
  const std::vector<shogi::Move> line = {usi_move(start, "2g2f")};
  const std::vector<shogi::Move> ordered = ordered_first_moves(start, MoveOrder(line));
  ASSERT_EQ(ordered.size(), sorted.size());
  EXPECT_EQ(ordered.front(), line.front());
  std::vector<shogi::Move> rest = sorted;
  std::erase(rest, line.front());
  EXPECT_EQ(std::vector<shogi::Move>(ordered.begin() + 1, ordered.end()), rest);
}

}  // namespace
}  // namespace quenlor
