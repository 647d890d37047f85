/*
 * Checks the legal move generator, first in bulk and then rule by rule. The perft test counts move
 * sequences from known positions and compares the totals, which shows that something is wrong but
 * not what. The other tests ask whether one given move is in the list, so a failure there points
 * to a rule: pawn-drop mate, promotion, dead squares, pins and checks. The last one removes the
 * kings, which the generator must also cope with.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shogi/perft.h"
#include "shogi_test_util.h"

namespace shogi::testing {
namespace {

// Searches by USI text, where a trailing + is part of the move, so promoting and not promoting are
// two separate entries.
bool has(const std::vector<std::string>& moves, const std::string& usi) {
  return std::find(moves.begin(), moves.end(), usi) != moves.end();
}

// Published counts at the depths cheap enough for every test run; deeper ones are slow tests.
TEST(PerftTest, PublishedCountsAtCheapDepths) {
  // counts[0] belongs to depth 1, so the loop below adds 1 to d. A longer list makes a row search
  // deeper.
  const struct {
    const char* sfen;
    std::vector<uint64_t> counts;
  } cases[] = {
      {INITIAL, {30, 900, 25470}},
      {"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", {207, 28684}},
      {"R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", {593, 105677}},
      {"9/9/9/3k5/9/5K3/9/9/9 b RB2G2S2N2L9Prb2g2s2n2l9p 1", {524, 248257}},
      {"l7l/3s5/prnp2kp1/2p1Gppnp/1P7/PnPP1P3/3BP2PP/1S1G5/LN1K1G1+rL b SBG3ps 91", {180, 15217}},
      {"8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124", {178, 18041}},
  };
  for (const auto& c : cases) {
    Position pos = position(c.sfen);
    // Both counting modes must give the same number. They run on one Position object, so a move
    // that was not unmade would also spoil the counts that follow.
    for (std::size_t d = 0; d < c.counts.size(); ++d) {
      EXPECT_EQ(perft(pos, int(d) + 1, false), c.counts[d]) << c.sfen << " depth " << d + 1;
      EXPECT_EQ(perft(pos, int(d) + 1, true), c.counts[d]) << c.sfen << " bulk depth " << d + 1;
    }
    EXPECT_EQ(pos.sfen(), position(c.sfen).sfen());
  }
}

// A drop is refused only if no reply is left, so each defence has its own row: flight, the king
// taking the pawn, and another piece taking it. In the row with the rook on 9a, the gold on 2a
// could take the pawn but would expose its king along the rank.
TEST(MovegenTest, PawnDropMateIsRefusedOnlyWhenItMates) {
  const struct {
    const char* sfen;
    const char* drop;
    bool legal;
    const char* why;
  } cases[] = {
      {"7nk/7l1/8L/9/9/9/9/9/4K4 b P 1", "P*1b", false, "king boxed in, pawn guarded by the lance: mate"},
      {"7nk/9/8L/9/9/9/9/9/4K4 b P 1", "P*1b", true, "check only: the king escapes to 2b"},
      {"7nk/7l1/9/9/9/9/9/9/4K4 b P 1", "P*1b", true, "the king takes the unguarded pawn"},
      {"7gk/7l1/8L/9/9/9/9/9/4K4 b P 1", "P*1b", true, "the gold takes the pawn"},
      {"R6gk/7l1/8L/9/9/9/9/9/4K4 b P 1", "P*1b", false, "the gold that could take is pinned: mate"},
      {"7nk/7l1/8L/9/9/9/9/9/4K4 b G 1", "G*1b", true, "the rule is for pawns only"},
      {"9/9/9/9/4K4/9/9/9/4k4 w p 1", "P*5d", true, "white's unguarded pawn check"},
      {"9/9/3s5/9/4K4/9/4g4/3+r1+r3/4k4 w p 1", "P*5d", false, "white's guarded pawn, every escape covered"},
  };
  for (const auto& c : cases) EXPECT_EQ(has(legal_usis(position(c.sfen)), c.drop), c.legal) << c.sfen << ": " << c.why;
}

TEST(MovegenTest, PromotionIsOfferedAndCompulsoryWhereTheRulesSay) {
  // Where promotion is compulsory, the rows expect the move with + and refuse it without. A pawn
  // or lance must promote on the last rank and a knight on the last two. A silver may choose, and
  // a move that starts or ends in the zone qualifies.
  const struct {
    const char* sfen;
    const char* usi;
    bool legal;
  } cases[] = {
      {"k8/4P4/9/9/9/9/9/9/4K4 b - 1", "5b5a+", true},
      {"k8/4P4/9/9/9/9/9/9/4K4 b - 1", "5b5a", false},
      {"k8/9/9/4N4/9/9/9/9/4K4 b - 1", "5d4b+", true},
      {"k8/9/9/4N4/9/9/9/9/4K4 b - 1", "5d4b", false},
      {"k8/9/9/9/4N4/9/9/9/4K4 b - 1", "5e4c", true},
      {"k8/9/9/9/4N4/9/9/9/4K4 b - 1", "5e4c+", true},
      {"k8/9/4L4/9/9/9/9/9/4K4 b - 1", "5c5b", true},
      {"k8/9/4L4/9/9/9/9/9/4K4 b - 1", "5c5a", false},
      {"k8/9/4L4/9/9/9/9/9/4K4 b - 1", "5c5a+", true},
      {"k8/9/9/4S4/9/9/9/9/4K4 b - 1", "5d5c", true},
      {"k8/9/9/4S4/9/9/9/9/4K4 b - 1", "5d5c+", true},
      {"k8/9/9/4S4/9/9/9/9/4K4 b - 1", "5d4e+", false},
      {"k8/7B1/9/9/9/9/9/9/4K4 b - 1", "2b5e+", true},  // leaving the zone may promote
      {"k8/7B1/9/9/9/9/9/9/4K4 b - 1", "2b5e", true},
      {"k8/9/9/4G4/9/9/9/9/4K4 b - 1", "5d5c+", false},
      {"4k4/9/9/9/9/9/4p4/9/K8 w - 1", "5g5h+", true},
      {"4k4/9/9/9/9/9/9/4p4/K8 w - 1", "5h5i", false},
      {"4k4/9/9/9/9/9/9/4p4/K8 w - 1", "5h5i+", true},
  };
  for (const auto& c : cases) EXPECT_EQ(has(legal_usis(position(c.sfen)), c.usi), c.legal) << c.sfen << " " << c.usi;
}

TEST(MovegenTest, DropsRespectTwoPawnsAndDeadSquares) {
  // The pawn on 5g closes file 5 to another pawn, while file 4 is open and shows the dead squares:
  // rank a for pawn and lance, ranks a and b for the knight.
  const auto moves = legal_usis(position("4k4/9/9/9/9/9/4P4/9/K8 b PLN 1"));
  EXPECT_FALSE(has(moves, "P*5e")) << "a second unpromoted pawn in file 5";
  EXPECT_TRUE(has(moves, "P*4e"));
  EXPECT_FALSE(has(moves, "P*4a"));
  EXPECT_FALSE(has(moves, "L*4a"));
  EXPECT_TRUE(has(moves, "L*4b"));
  EXPECT_FALSE(has(moves, "N*4b"));
  EXPECT_TRUE(has(moves, "N*4c"));
  // A promoted pawn does not count for the two-pawn rule.
  EXPECT_TRUE(has(legal_usis(position("4k4/9/9/9/9/9/4+P4/9/K8 b P 1")), "P*5e"));
}

TEST(MovegenTest, LeavesNoKingInCheckAndNeverCapturesAKing) {
  // The rook pinned on the file may move along it only.
  const auto pinned = legal_usis(position("4r4/9/9/9/9/9/9/4R4/4K3k b - 1"));
  // The black rook stands between its king on 5i and the white rook on 5a. It may slide along the
  // file and even capture the pinning rook, but a step to 4h would open the line.
  EXPECT_TRUE(has(pinned, "5h5a"));
  EXPECT_TRUE(has(pinned, "5h5e"));
  EXPECT_FALSE(has(pinned, "5h4h"));
  // In check from a lance: block, capture or step aside; drops only between.
  const auto evasions = legal_usis(position("4l4/9/9/9/9/9/9/9/4K3k b G 1"));
  EXPECT_TRUE(has(evasions, "G*5e"));
  EXPECT_FALSE(has(evasions, "G*4e"));
  // 5h is still on the lance's file, so stepping there does not leave the check.
  EXPECT_FALSE(has(evasions, "5i5h"));
  EXPECT_TRUE(has(evasions, "5i4h"));
  // White's king stands in check with black to move: that king is never taken.
  Position pos = position("4k4/9/9/9/9/9/9/4R4/4K4 b - 1");
  MoveList moves;
  generate_legal_moves(pos, moves);
  for (Move m : moves) EXPECT_NE(m.to(), pos.king_square(WHITE)) << to_usi(m);
  // The count must also carry on from such a position for three plies, beyond the single move list
  // tested above.
  EXPECT_GT(perft(pos, 3), 0u);
}

TEST(MovegenTest, PositionsWithoutKingsStillGenerate) {
  // With no pawn on the board no file is closed, and only rank 1 is barred to a pawn drop.
  EXPECT_EQ(legal_usis(position("9/9/9/9/9/9/9/9/9 b P 1")).size(), 72u);  // 9 files x ranks 2-9
  // A gold in the open has six steps: three forward, two sideways and one straight back.
  EXPECT_EQ(legal_usis(position("9/9/9/9/4G4/9/9/9/9 b - 1")).size(), 6u);
}

}  // namespace
}  // namespace shogi::testing
