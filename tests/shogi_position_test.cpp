/*
 * Checks that a Position keeps its board, hands, side to move and key in step with each other. The
 * SFEN tests cover reading, writing and refusing text, and the later tests build on that reader to
 * set up their boards. The key tests compare keys reached by moves, by changing the side and by
 * reading afresh, which must agree for equal positions. The last test ties these together by
 * playing random games forward and taking them back move by move.
 */
#include <gtest/gtest.h>

#include <random>

#include "shogi_test_util.h"

namespace shogi::testing {
namespace {

// Each text is already in the form the writer produces, so output must equal input character for
// character, including the move number 7 in the last row.
TEST(SfenTest, RoundTripsInNormalForm) {
  const char* cases[] = {
      INITIAL,
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "9/9/9/3k5/9/5K3/9/9/9 b RB2G2S2N2L9Prb2g2s2n2l9p 1",
      "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
      "4k4/9/9/9/9/9/9/9/9 b 18P 7",
  };
  for (const char* sfen : cases) EXPECT_EQ(position(sfen).sfen(), sfen);
}

TEST(SfenTest, WritesHandsInNormalOrderAndDefaultsTheMoveNumber) {
  // Black's hand is written before white's, each from rook down to pawn, with a count only above
  // one: p2PSgR becomes RS2Pgp. Repeated letters add up, so PP becomes 2P, extra blanks are
  // skipped and a missing move number becomes 1.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b p2PSgR", "4k4/9/9/9/9/9/9/9/4K4 b RS2Pgp 1"},
      {"  4k4/9/9/9/9/9/9/9/4K4   w  -   12 ", "4k4/9/9/9/9/9/9/9/4K4 w - 12"},
      {"4k4/9/9/9/9/9/9/9/4K4 b PP", "4k4/9/9/9/9/9/9/9/4K4 b 2P 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(position(c.in).sfen(), c.out) << c.in;
}

TEST(SfenTest, RefusesWithAReason) {
  // Piece counts are checked at two points. 4B is refused while the hand is being read, whereas 3B
  // passes there and fails on the total over board and both hands, 3 against a limit of 2. In the
  // 3Gg row the gold on the board counts too: 1 + 3 + 1 = 5 against 4.
  const struct {
    const char* sfen;
    const char* reason;
  } cases[] = {
      {"", "SFENが空です。"},
      {"4k4/9/9/9/9/9/9/9/4K4 b", "SFENの項目が足りません（盤面 手番 持ち駒 [手数]）: 4k4/9/9/9/9/9/9/9/4K4 b"},
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1 x", "SFENの項目が多すぎます: 4k4/9/9/9/9/9/9/9/4K4 b - 1 x"},
      {"4k4/9/9/9/9/9/9/9 b - 1", "盤面が9段9筋になっていません: 4k4/9/9/9/9/9/9/9"},
      {"4k4/9/9/9/9/9/9/9/4K4/9 b - 1", "盤面の段数が9を超えています: 4k4/9/9/9/9/9/9/9/4K4/9"},
      {"4k3/9/9/9/9/9/9/9/4K4 b - 1", "盤面の1段目のマス数が9ではありません: 4k3/9/9/9/9/9/9/9/4K4"},
      {"4k5/9/9/9/9/9/9/9/4K4 b - 1", "盤面の1段目のマス数が9を超えています: 4k5/9/9/9/9/9/9/9/4K4"},
      {"4k4/9/9/9/9/9/9/9/4K3X b - 1", "盤面に読めない文字があります: 'X'"},
      // Outside text is quoted by whole characters, its control characters escaped.
      {"4k4/9/9/9/9/9/9/9/4K3歩 b - 1", "盤面に読めない文字があります: '歩'"},
      {"4k4/9/9/9/9/9/9/9/4K3ｱ b - 1", "盤面に読めない文字があります: 'ｱ'"},
      {"4k4/9/9/9/9/9/9/9/4K3\xE6\xAD b - 1", "盤面に読めない文字があります: '<0xE6><0xAD>'"},
      {"4k4/9/9/9/9/9/9/9/4K3\x1B b - 1", "盤面に読めない文字があります: '<U+001B>'"},
      {"4k4/9/9/9/9/9/9/9/4K4 b Ｐ 1", "持ち駒に読めない文字があります: 'Ｐ'"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2\x7F 1", "持ち駒に読めない文字があります: '<U+007F>'"},
      {"4k4/9/9/9/9/9/9/9/4K4 \x1B[2J - 1", "手番は b か w である必要があります: <U+001B>[2J"},
      {"4k4/9\r/9/9/9/9/9/9/4K4 b - 1", "盤面に読めない文字があります: '<U+000D>'"},
      {"4k4/9/9/9/9/9/9/9/3+GK4 b - 1", "成れない駒に'+'が付いています: +G"},
      {"4+k4/9/9/9/9/9/9/9/4K4 b - 1", "成れない駒に'+'が付いています: +k"},
      {"4k4/9/9/9/9/9/9/9/4K3+ b - 1", "盤面の'+'の後に駒がありません: 4k4/9/9/9/9/9/9/9/4K3+"},
      {"4k4/9/9/9/9/9/9/9/4K4 x - 1", "手番は b か w である必要があります: x"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2X 1", "持ち駒に読めない文字があります: 'X'"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 0P 1", "持ち駒の枚数が不正です: 0P"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 19P 1", "持ち駒の枚数が多すぎます: 19P"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2 1", "持ち駒の枚数の後に駒がありません: 2"},
      {"4k4/9/9/9/9/9/9/9/4K4 b K 1", "持ち駒に玉は置けません: K"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 4B 1", "持ち駒の角が多すぎます: 4B"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 3B 1", "角の枚数が多すぎます（盤上と持ち駒で3枚、上限2枚）"},
      {"4k4/9/9/9/9/9/9/9/4K4 b - 0", "手数は正の整数である必要があります: 0"},
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1a", "手数は正の整数である必要があります: 1a"},
      {"4k4/9/9/9/9/9/9/9/4K4 b R2r 1", "飛の枚数が多すぎます（盤上と持ち駒で3枚、上限2枚）"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 8G 1", "持ち駒の金が多すぎます: 8G"},
      {"4k4/9/9/9/9/9/9/9/G3K4 b 3Gg 1", "金の枚数が多すぎます（盤上と持ち駒で5枚、上限4枚）"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 10P9p 1", "歩の枚数が多すぎます（盤上と持ち駒で19枚、上限18枚）"},
      {"4k4/9/9/9/9/9/9/9/3KK4 b - 1", "先手の玉が2枚以上あります。"},
      {"4P4/9/9/9/9/9/9/9/4K4 b - 1", "行き所のない駒があります: 先手歩 51"},
      {"4k4/9/9/9/9/9/9/9/4K3l b - 1", "行き所のない駒があります: 後手香 19"},
      {"4k4/4N4/9/9/9/9/9/9/4K4 b - 1", "行き所のない駒があります: 先手桂 52"},
      {"4k4/9/9/9/9/9/9/4n4/4K4 b - 1", "行き所のない駒があります: 後手桂 58"},
      {"4k4/9/9/4P4/9/4P4/9/9/4K4 b - 1", "二歩です: 先手の歩が5筋に2枚あります。"},
  };
  for (const auto& c : cases) {
    // Starting from a known position rather than an empty one lets the last check notice a refused
    // text that had already overwritten part of the board, hands or side to move.
    Position pos = position(INITIAL);
    const auto reason = pos.set_sfen(c.sfen);
    EXPECT_EQ(reason.value_or("(accepted)"), c.reason) << c.sfen;
    EXPECT_EQ(pos.sfen(), INITIAL) << "a refused SFEN must leave the position unchanged";
  }
}

TEST(SfenTest, AcceptsWhatTheRulesAllow) {
  // A promoted pawn beside a pawn in one file, a check on the side not to move, no kings.
  const char* cases[] = {
      "4k4/9/4+P4/4P4/9/9/9/9/4K4 b - 1",
      "4k4/9/9/9/9/9/9/4R4/4K4 b - 1",
      "9/9/9/9/9/9/9/9/9 b 2P 1",
      "+P3k4/9/9/9/9/9/9/9/4K4 b - 1",
  };
  for (const char* sfen : cases) {
    Position pos;
    // set_sfen returns the reason for a refusal, so an empty result is the success case.
    EXPECT_FALSE(pos.set_sfen(sfen)) << sfen;
  }
}

TEST(PositionTest, ReadsSquaresAndHandsInTheProgramsNumbering) {
  // SFEN rows run from file 9 to file 1, so the last letter of the first row is the lance on 1-1.
  // White's piece codes lie 16 above black's: the rooks are 22 and 6.
  const Position pos = position("lnsgkgsnl/1r7/ppppp3p/9/9/9/PPPPPPP2/1B5R1/LN1GKGSNL w S2Pb3p 1");
  EXPECT_EQ(pos.piece_on(make_square(1, 1)), 18);  // white lance
  EXPECT_EQ(pos.piece_on(make_square(8, 2)), 22);  // white rook
  EXPECT_EQ(pos.piece_on(make_square(5, 9)), 8);   // black king
  EXPECT_EQ(pos.piece_on(make_square(8, 8)), 5);   // black bishop
  EXPECT_EQ(pos.piece_on(make_square(2, 8)), 6);   // black rook
  EXPECT_EQ(pos.piece_on(make_square(6, 9)), 7);   // black gold
  EXPECT_EQ(pos.piece_on(make_square(5, 5)), 0);
  EXPECT_EQ(pos.hand_count(BLACK, H_PAWN), 2);
  EXPECT_EQ(pos.hand_count(BLACK, H_SILVER), 1);
  EXPECT_EQ(pos.hand_count(WHITE, H_BISHOP), 1);
  EXPECT_EQ(pos.hand_count(WHITE, H_PAWN), 3);
  EXPECT_EQ(pos.side_to_move(), WHITE);
}

TEST(KeyTest, TellsApartHandCountsAndSideToMove) {
  // Every position here differs from `one` in a single respect, so each comparison below isolates
  // one part of the key.
  const uint64_t one = position("4k4/9/9/9/9/9/9/9/4K4 b P 1").key();
  const uint64_t two = position("4k4/9/9/9/9/9/9/9/4K4 b 2P 1").key();
  const uint64_t none = position("4k4/9/9/9/9/9/9/9/4K4 b - 1").key();
  const uint64_t other_side = position("4k4/9/9/9/9/9/9/9/4K4 b p 1").key();
  const uint64_t white = position("4k4/9/9/9/9/9/9/9/4K4 w P 1").key();
  const uint64_t later = position("4k4/9/9/9/9/9/9/9/4K4 b P 99").key();
  EXPECT_NE(one, two);
  EXPECT_NE(one, none);
  EXPECT_NE(one, other_side);
  EXPECT_NE(one, white);
  EXPECT_EQ(one, later) << "the move number is not part of the position";

  Position pos = position("4k4/9/9/9/9/9/9/9/4K4 b P 1");
  pos.set_side_to_move(WHITE);
  EXPECT_EQ(pos.key(), white);
  // Setting the side that is already to move must change nothing; flipping the key on each call
  // would bring back black's key here.
  pos.set_side_to_move(WHITE);
  EXPECT_EQ(pos.key(), white);
  pos.set_side_to_move(BLACK);
  EXPECT_EQ(pos.key(), one);
}

TEST(KeyTest, TranspositionsMeetOnOneKey) {
  Position a = position(INITIAL), b = position(INITIAL);
  // Both lines make the same four pawn moves in a different order. The keys must meet although
  // they were updated along different paths, and must also equal the key of the position read from
  // text.
  play(a, {"7g7f", "3c3d", "2g2f", "4c4d"});
  play(b, {"2g2f", "4c4d", "7g7f", "3c3d"});
  EXPECT_EQ(a.key(), b.key());
  EXPECT_EQ(a.key(), position(a.sfen()).key());
}

// Random games from varied positions: after every make the redundant state matches a rebuild
// and the key matches the key of the same position read afresh; unmaking everything restores
// the start exactly.
TEST(KeyTest, MakeAndUnmakeKeepEveryPartConsistent) {
  const char* starts[] = {
      INITIAL,
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "9/9/9/3k5/9/5K3/9/9/9 b RB2G2S2N2L9Prb2g2s2n2l9p 1",
      "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
  };
  // A fixed seed, with the generator's output reduced by a plain remainder, gives the same games
  // on each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  for (const char* sfen : starts) {
    for (int game = 0; game < 20; ++game) {
      Position pos = position(sfen);
      // Each move is kept with the Undo its make_move returned, because unmake_move needs the
      // pair.
      std::vector<std::pair<Move, Undo>> played;
      for (int ply = 0; ply < 60; ++ply) {
        MoveList moves;
        generate_legal_moves(pos, moves);
        // A side without legal moves ends the game early, which also keeps the remainder below
        // from dividing by zero.
        if (moves.empty()) break;
        const Move m = moves[rng() % moves.size()];
        played.emplace_back(m, pos.make_move(m));
        ASSERT_TRUE(pos.is_consistent()) << pos.sfen();
        ASSERT_EQ(pos.key(), position(pos.sfen()).key()) << pos.sfen();
      }
      // Moves are taken back newest first, since each Undo belongs to the position directly after
      // its own move.
      for (auto it = played.rbegin(); it != played.rend(); ++it) pos.unmake_move(it->first, it->second);
      // The SFEN text includes the move number, so that has to return to its starting value as
      // well.
      EXPECT_EQ(pos.sfen(), position(sfen).sfen());
      EXPECT_EQ(pos.key(), position(sfen).key());
    }
  }
}

}  // namespace
}  // namespace shogi::testing
