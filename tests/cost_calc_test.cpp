/*
 * Pins the move-count bounds from single pieces up to whole positions. First come the costs of
 * taking one piece from square to square, then the make and move costs of placing a target piece,
 * then the per-side lists of such needs, and last the corrected totals measured against the moves
 * each side has left. A cost of 100 marks a way that cannot work, an empty optional a piece the
 * function does not handle, and INF a position that cannot reach the target in time. The final
 * test plays a real solution and demands that the bounds never exceed the moves left.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board/board_utils.h"
#include "bounds/cost_calc.h"
#include "shogi_test_util.h"

namespace quenlor {
namespace {

using shogi::testing::play;
using shogi::testing::position;

constexpr int sq(int file, int rank) { return file_rank_to_sq(file, rank); }

enum Op { UNPROM, MINOR, MAJOR };

// Gives the three cost functions one signature so that a table row can choose among them; the
// default branch is MAJOR.
std::optional<int> cost(Op op, int piece, int src, int dst) {
  switch (op) {
    case UNPROM: return unprom_move_cost(piece, src, dst);
    case MINOR: return minor_p_cost(piece, src, dst);
    default: return major_p_cost(piece, src, dst);
  }
}

TEST(PieceReachCostTest, WorkedExamples) {
  const std::optional<int> absent;
  const struct {
    Op op;
    // Codes 1 to 8 are pawn, lance, knight, silver, bishop, rook, gold and king. Promotion adds 8
    // and White adds 16, so 11 is a promoted knight and 21 a white bishop.
    int piece;
    int src, dst;
    // Two rows traced: a gold going from (5, 5) to (7, 6) moves backward, so the files and ranks
    // add up, 2 + 1 = 3, while (7, 4) lies ahead and takes max(2, 1) = 2. The pawn from (5, 7) to
    // (4, 2) needs four steps to promote on (5, 3) and one gold step, 5 in all.
    std::optional<int> expected;
    const char* why;
  } cases[] = {
      {UNPROM, 5, sq(8, 8), sq(8, 6), 2, "bishop, not a diagonal, even sum"},
      {UNPROM, 5, sq(8, 8), sq(8, 7), 100, "bishop, other square colour"},
      {UNPROM, 4, sq(5, 5), sq(5, 6), 3, "silver straight back"},
      {UNPROM, 4, sq(5, 5), sq(6, 5), 2, "silver sideways"},
      {UNPROM, 3, sq(5, 9), sq(3, 5), 2, "knight two jumps"},
      {UNPROM, 7, sq(5, 5), sq(7, 6), 3, "gold behind: Manhattan"},
      {UNPROM, 7, sq(5, 5), sq(7, 4), 2, "gold ahead: Chebyshev"},
      {UNPROM, 17, sq(5, 3), sq(5, 6), 3, "white pawn, mirrored"},
      {UNPROM, 8, sq(5, 9), sq(7, 5), 4, "king: Chebyshev"},
      {UNPROM, 24, sq(5, 1), sq(5, 1), 0, "king on its square"},
      {UNPROM, 9, sq(5, 5), sq(5, 4), absent, "promoted"},
      {UNPROM, 0, sq(5, 5), sq(5, 4), absent, "no owner"},
      {UNPROM, 2, sq(5, 5), sq(5, 5), 0, "same square"},
      {UNPROM, 3, sq(5, 9), sq(2, 3), 3, "knight three jumps"},
      {MINOR, 1, sq(5, 7), sq(4, 2), 5, "pawn via (5, 3)"},
      {MINOR, 1, sq(5, 2), sq(6, 2), 3, "pawn via (5, 1)"},
      {MINOR, 1, sq(5, 1), sq(5, 5), 100, "pawn on rank 1"},
      {MINOR, 2, sq(5, 7), sq(5, 1), 1, "lance straight into the zone"},
      {MINOR, 2, sq(5, 7), sq(4, 2), 2, "lance via (5, 3)"},
      {MINOR, 3, sq(5, 9), sq(5, 1), 5, "knight walk stops in rank 3"},
      {MINOR, 3, sq(1, 5), sq(1, 1), 3, "knight waypoint in file 0"},
      {MINOR, 3, sq(1, 4), sq(1, 5), 5, "knight waypoint (0, 2), behind"},
      {MINOR, 3, sq(8, 6), sq(3, 2), 5, "knight walk (7, 4), (6, 2)"},
      {MINOR, 4, sq(5, 7), sq(5, 7), 8, "silver both outside, |df| <= t"},
      {MINOR, 4, sq(1, 4), sq(9, 4), 8, "silver both outside via (2, 3)"},
      {MINOR, 4, sq(3, 3), sq(7, 6), 6, "silver in the zone, correction 1"},
      {MINOR, 4, sq(5, 2), sq(5, 2), 0, "silver in the zone, same square"},
      {MINOR, 4, sq(5, 6), sq(4, 2), 4, "silver into the zone"},
      {MINOR, 17, sq(5, 3), sq(5, 7), 4, "white pawn, mirrored"},
      {MINOR, 11, sq(4, 3), sq(5, 5), 3, "promoted knight: gold distance"},
      {MINOR, 7, sq(5, 5), sq(5, 4), absent, "gold"},
      {MINOR, 0, sq(5, 5), sq(5, 4), absent, "no owner"},
      {MAJOR, 6, sq(2, 8), sq(2, 2), 1, "rook line into the zone"},
      {MAJOR, 6, sq(2, 8), sq(1, 4), 2, "rook to seen rank 4, one file over"},
      {MAJOR, 6, sq(2, 8), sq(5, 6), 3, "rook both outside"},
      {MAJOR, 6, sq(2, 8), sq(2, 8), 2, "rook both outside, same file"},
      {MAJOR, 6, sq(2, 3), sq(2, 3), 2, "rook in the zone, not a line"},
      {MAJOR, 14, sq(5, 5), sq(5, 5), 0, "dragon on its square"},
      {MAJOR, 14, sq(5, 5), sq(6, 6), 1, "dragon diagonal step"},
      {MAJOR, 14, sq(5, 5), sq(7, 7), 2, "dragon otherwise"},
      {MAJOR, 13, sq(5, 5), sq(6, 5), 1, "horse orthogonal step"},
      {MAJOR, 13, sq(5, 5), sq(7, 5), 2, "horse even sum"},
      {MAJOR, 13, sq(5, 5), sq(8, 5), 3, "horse neither"},
      {MAJOR, 5, sq(8, 8), sq(5, 5), 2, "bishop ring one"},
      {MAJOR, 5, sq(8, 8), sq(4, 5), 3, "bishop ring one, two-move horse"},
      {MAJOR, 5, sq(5, 9), sq(5, 5), 3, "bishop ring two"},
      {MAJOR, 5, sq(5, 9), sq(5, 6), 4, "bishop ring two, two-move horse"},
      {MAJOR, 5, sq(2, 2), sq(4, 5), 2, "bishop from the zone"},
      {MAJOR, 21, sq(2, 2), sq(5, 5), 2, "white bishop ring one"},
      {MAJOR, 22, sq(8, 2), sq(8, 8), 1, "white rook line into its zone"},
      {MAJOR, 4, sq(5, 5), sq(5, 4), absent, "silver"},
      {MAJOR, 0, sq(5, 5), sq(5, 4), absent, "no owner"},
  };
  for (const auto& c : cases) EXPECT_EQ(cost(c.op, c.piece, c.src, c.dst), c.expected) << c.why;
  // The last argument is the side. The same two squares are ahead for Black, giving 2, but behind
  // for White, giving 2 + 1 = 3.
  EXPECT_EQ(minor_p_distance(sq(5, 5), sq(7, 4), 0), 2);
  EXPECT_EQ(minor_p_distance(sq(5, 5), sq(7, 4), 1), 3);
}

// A white piece's count equals the count of the mirrored black piece on mirrored squares.
TEST(PieceReachCostTest, WhiteCountsMirrorBlackCounts) {
  // Turns the board by half a turn: file f and rank r become 10 - f and 10 - r, so (5, 3) becomes
  // (5, 7).
  auto mirror = [](int s) { return 80 - s; };
  for (int black = 1; black <= 14; ++black) {
    for (int src = 0; src < 81; ++src)
      for (int dst = 0; dst < 81; ++dst)
        for (Op op : {UNPROM, MINOR, MAJOR}) {
          // Codes the function does not handle are compared too: both colours must then give an
          // empty optional.
          const auto b = cost(op, black, mirror(src), mirror(dst));
          const auto w = cost(op, black + 16, src, dst);
          ASSERT_EQ(w, b) << "op " << op << " piece " << black << " " << src << "->" << dst;
        }
  }
}

TEST(SideBoundsTest, AvailableMoves) {
  // The arguments are the plies left, the side to move and the side asked about. The side to move
  // gets the odd ply: of 5 plies it has 3 and the other side 2.
  EXPECT_EQ(available_moves_for_side(5, 0, 0), 3);
  EXPECT_EQ(available_moves_for_side(5, 0, 1), 2);
  EXPECT_EQ(available_moves_for_side(4, 0, 0), 2);
  EXPECT_EQ(available_moves_for_side(4, 1, 0), 2);
  EXPECT_EQ(available_moves_for_side(1, 1, 1), 1);
  EXPECT_EQ(available_moves_for_side(1, 1, 0), 0);
  EXPECT_EQ(available_moves_for_side(0, 0, 0), 0);
  // A negative number of plies counts as none left.
  EXPECT_EQ(available_moves_for_side(-3, 1, 1), 0);
}

TEST(SideBoundsTest, PlacementCostsOfTargetPieces) {
  // A target king where none stands: make 100, move the Chebyshev distance from the king.
  const shogi::Position pos = position("4k4/9/9/9/9/9/9/9/4K4 b - 1");
  const PiecePositions positions(pos);
  // The pair holds the make cost, then the move cost. A king cannot be dropped, hence 100, and
  // from (5, 9) to (7, 5) it needs max(2, 4) = 4 steps.
  EXPECT_EQ(unprom_cost_w_pos(pos, 8, sq(7, 5), positions), (CostPair{100, 4}));
  EXPECT_EQ(unprom_cost_w_pos(pos, 8, sq(5, 9), positions), (CostPair{0, 0}));
  // A promoted code is outside this function's range, just as the unpromoted code 1 is outside
  // that of prom_cost_w_pos below.
  EXPECT_EQ(unprom_cost_w_pos(pos, 9, sq(5, 5), positions), std::nullopt);
  // Promoted targets with no candidate on the board.
  EXPECT_EQ(prom_cost_w_pos(pos, 13, sq(3, 3), positions), (CostPair{2, 100}));
  // Drop the pawn on (3, 4), promote on (3, 3), then walk back three ranks: 1 + 1 + 3 = 5.
  EXPECT_EQ(prom_cost_w_pos(pos, 9, sq(3, 6), positions), (CostPair{5, 100}));
  // A silver dropped on (2, 3) can promote while stepping back to (3, 4), which leaves two steps:
  // 4 in all.
  EXPECT_EQ(prom_cost_w_pos(pos, 12, sq(3, 6), positions), (CostPair{4, 100}));
  // White promotes in ranks 7 to 9: a drop on rank 6, promotion on rank 7 and three steps back to
  // rank 4 make 5.
  EXPECT_EQ(prom_cost_w_pos(pos, 25, sq(3, 4), positions), (CostPair{5, 100}));
  EXPECT_EQ(prom_cost_w_pos(pos, 12, sq(3, 2), positions), (CostPair{2, 100}));
  EXPECT_EQ(prom_cost_w_pos(pos, 1, sq(3, 2), positions), std::nullopt);

  // Both candidate codes count: the promoted piece itself and its unpromoted base.
  const shogi::Position both = position("4k4/9/9/9/4+P4/9/9/1L7/4K3+L b - 1");
  const PiecePositions both_positions(both);
  EXPECT_EQ(prom_cost_w_pos(both, 9, sq(5, 3), both_positions), (CostPair{2, 2}));
  // The cheaper candidate here is the unpromoted lance on (8, 8), which runs up its file and
  // promotes in one move. For (1, 8) on the next line it is the promoted lance on (1, 9), one step
  // away.
  EXPECT_EQ(prom_cost_w_pos(both, 10, sq(8, 2), both_positions), (CostPair{2, 1}));
  EXPECT_EQ(prom_cost_w_pos(both, 10, sq(1, 8), both_positions), (CostPair{7, 1}));
}

TEST(SideBoundsTest, NeedListsInSquareOrder) {
  const auto lists = need_moves_count(position("4kg3/9/9/9/9/9/7P1/9/4K4 b - 1"),
                                      position("4k4/9/5g3/9/9/7P1/9/9/4K4 b - 1"));
  ASSERT_EQ(lists.black.size(), 1u);
  // An entry holds the piece code, its side, the target square, the make cost and the move cost.
  // The pawn could be dropped on (2, 6) or step there from (2, 7), one move either way. Kings that
  // already stand right give no entry, nor do the squares left empty.
  EXPECT_EQ(lists.black[0], (PieceCost{1, 0, sq(2, 6), 1, 1}));
  ASSERT_EQ(lists.white.size(), 1u);
  EXPECT_EQ(lists.white[0], (PieceCost{23, 1, sq(4, 3), 1, 2}));

  // Only the placement on the board is compared: different hands and a different side to move
  // still give empty lists.
  const auto same = need_moves_count(position("4k4/9/9/9/9/9/9/9/4K4 b 2P 1"), position("4k4/9/9/9/9/9/9/9/4K4 w p 1"));
  EXPECT_TRUE(same.black.empty());
  EXPECT_TRUE(same.white.empty());
}

// The worked examples of the correction blocks, the two-pawn penalty and the fixed squares,
// each as a real position: kings on (5, 9) and (5, 1) throughout.
TEST(SideBoundsTest, CorrectedBounds) {
  // Fixed squares are written as file and rank digits, so 76 is the square (7, 6), where the pawn
  // or gold stands in the rows that use it.
  const std::vector<int> none, fixed76 = {76};
  const struct {
    const char* pos;
    const char* target;
    int avail_s, avail_g;
    const std::vector<int>& fixed;
    // In the first row White's gold needs two moves to walk but has one, so it must be dropped,
    // and there is no gold to drop. Both halves become INF although only White falls short. In the
    // penalty rows a pawn dropped in the next file promotes on rank 3 and steps across, which
    // costs 3 instead of the 2 of a drop in the target's own file.
    CostPair expected;
    const char* why;
  } cases[] = {
      {"4kg3/9/9/9/9/9/7P1/9/4K4 b - 1", "4k4/9/5g3/9/9/7P1/9/9/4K4 b - 1", 1, 1, none, {INF, INF},
       "block 1: the gold cannot be dropped and nothing can be taken for it"},
      {"4kg3/9/9/9/9/9/7P1/9/4K4 b g 1", "4k4/9/5g3/9/9/7P1/9/9/4K4 b - 1", 1, 1, none, {1, 1},
       "a gold in white's hand"},
      {"4kg3/9/9/9/9/9/7P1/9/4K4 b - 1", "4k4/9/5g3/9/7P1/9/9/9/4K4 b - 1", 2, 1, none, {2, 2},
       "block 3 raises g past avail_g without a test"},
      {"4k4/9/9/9/5P3/9/6P2/9/4K4 b - 1", "4k4/9/6+P2/9/9/9/6P2/9/4K4 b - 1", 5, 5, none, {3, 0},
       "two-pawn penalty: the pawn on (3, 7) stays in file 3"},
      {"4k4/9/9/9/9/2P6/9/9/4K4 b - 1", "4k4/9/2+P6/9/9/9/9/9/4K4 b - 1", 5, 5, fixed76, {3, 0},
       "a pawn on a fixed square counts for the penalty"},
      {"4k4/9/9/9/9/2P6/9/9/4K4 b - 1", "4k4/9/2+P6/9/9/9/9/9/4K4 b - 1", 5, 5, none, {2, 0},
       "without the fixed square no pawn stays in file 7"},
      {"4kg3/9/9/9/9/2G6/7P1/9/4K4 b - 1", "4k4/9/5g3/9/9/7P1/9/9/4K4 b - 1", 1, 1, fixed76, {INF, INF},
       "a black gold on a fixed square cannot be taken"},
      {"4kg3/9/9/9/9/2G6/7P1/9/4K4 b - 1", "4k4/9/5g3/9/9/7P1/9/9/4K4 b - 1", 1, 1, none, {1, 1},
       "the same gold off a fixed square can be taken"},
      {"4kg3/9/9/9/9/9/7P1/9/4K4 b - 1", "4k4/9/5g3/9/9/7P1/9/9/4K4 b - 1", 0, 1, none, {INF, INF},
       "plain sum over the available moves"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2P 1", "4k4/9/9/9/9/9/9/9/4K4 w p 1", 0, 0, none, {0, 0},
       "placement equal to the target, whatever the hands"},
  };
  // The costs are compared as pairs, so a row fails if either side's total is off.
  for (const auto& c : cases)
    EXPECT_EQ(corrected_need_moves_count(position(c.pos), position(c.target), c.avail_s, c.avail_g, c.fixed), c.expected)
        << c.why;
}

// The two-pawn penalty counts only a promoted pawn that is cheapest made from a dropped pawn.
// In this 6-ply proof game white's promoted pawn walks 5i5h6i while white's pawn stays on 6d:
// no drop is involved, so no move along the real solution may look short of moves.
TEST(SideBoundsTest, RealSolutionIsNeverShortOfMoves) {
  const shogi::Position target =
      position("lnsg1sknl/1r4p2/p1pn1L2p/1p1p3p1/2P6/8s/PPKPPPNSP/1GG5L/1BG+p5 w RB3P 66");
  shogi::Position pos = position("lnsg2knl/1r4p2/p1pn1L2p/1p1p3p1/2P6/8s/PP1PPPNSP/2GK4L/1BG1+p4 w RBG3Ps 62");
  const std::vector<std::string> solution = {"5i5h", "6h7g", "5h6i", "7h8h", "S*4a", "G*7h"};
  for (std::size_t i = 0; i < solution.size(); ++i) {
    play(pos, {solution[i]});
    // Counted after the move just played: five plies remain after the first, with Black to move,
    // so Black has 3 and White 2. After the last move both have none, and the needs must be zero.
    const int remaining = int(solution.size() - i - 1);
    const int next = pos.side_to_move();
    const int64_t avail_s = available_moves_for_side(remaining, next, 0);
    const int64_t avail_g = available_moves_for_side(remaining, next, 1);
    // An overestimate shows up here as a need above the moves available, INF included, even though
    // the rest of the line proves those moves are enough.
    const auto [need_s, need_g] = corrected_need_moves_count(pos, target, avail_s, avail_g, std::vector<int>{});
    EXPECT_LE(need_s, avail_s) << "after " << solution[i];
    EXPECT_LE(need_g, avail_g) << "after " << solution[i];
  }
  // Confirms that the listed moves do end on the target; otherwise the checks in the loop would
  // say nothing about a real solution.
  EXPECT_EQ(pos.key(), target.key());
}

}  // namespace
}  // namespace quenlor
