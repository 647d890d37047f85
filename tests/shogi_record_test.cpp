#include <gtest/gtest.h>

#include "shogi/record.h"
#include "shogi_test_util.h"

namespace shogi::testing {
namespace {

// Joins the moves with single blanks and no trailing one, the way the expected strings are
// written.
std::string usi_line(const GameRecord& r) {
  std::string s;
  for (const Move m : r.moves) s += (s.empty() ? "" : " ") + to_usi(m);
  return s;
}

// Each row: the record's text, the format it must be taken for, the start and the moves.
TEST(RecordTest, ReadsStartAndMainLine) {
  // Reading stops at a special move: 投了 and %TORYO add no move, and +5958OU after the latter is
  // ignored. CSA names the piece after the move, so promotion follows from comparing it with the
  // piece on the board: 8822UM by a bishop is 8h2b+, while 3637FU enters the zone as a pawn and
  // stays 3f3g. Origin 00 means a drop, as in 0055HI for R*5e. A 変化 branch is left out of the
  // moves and only sets the flag; a lone + after a move does not.
  const struct {
    const char* name;
    std::string text;
    RecordFormat format;
    const char* start;
    const char* moves;
    // Only the row with a 変化 section sets this; the others rely on the default.
    bool variations = false;
  } cases[] = {
      {"KIF with times, a comment, a same-square move and a special move",
       "# ---- Kifu for Windows ----\n開始日時：2026/12/16 10:00:00\n手合割：平手\n先手：甲\n後手：乙\n"
       "手数----指手---------消費時間--\n"
       "   1 ７六歩(77)   ( 0:01/00:00:01)\n*初手の注釈\n"
       "   2 ３四歩(33)   ( 0:02/00:00:02)\n"
       "   3 ２二角成(88) ( 0:03/00:00:04)\n"
       "   4 同　銀(31)   ( 0:04/00:00:06)\n"
       "   5 投了         ( 0:01/00:00:05)\n"
       "まで4手で後手の勝ち\n",
       RecordFormat::KIF, INITIAL, "7g7f 3c3d 8h2b+ 3a2b"},
      {"KIF without times: declined promotion, a drop, a bookmark and a branch",
       "\xEF\xBB\xBF手合割：平手\r\n1 ７六歩(77)\r\n2 ３四歩(33)\r\n3 ２二角不成(88)\r\n&しおり\r\n4 同　銀(31)\r\n"
       "5 ４五角打\r\n\r\n変化：3手\r\n3 ２二角成(88)\r\n4 同　銀(31)\r\n",
       RecordFormat::KIF, INITIAL, "7g7f 3c3d 8h2b 3a2b B*4e", true},
      {"KIF same-square mark with an ASCII blank and the branch mark",
       "手合割：平手\n1 ７六歩(77)\n2 ３四歩(33)\n3 ２二角成(88)+\n4 同 銀(31)\n", RecordFormat::KIF, INITIAL,
       "7g7f 3c3d 8h2b+ 3a2b"},
      {"KIF BOD start with hands, white to move",
       std::string("手合割：その他\n") + BOD_WHITE_TO_MOVE +
           "手数----指手---------消費時間--\n"
           "   1 ７五歩打\n   2 １五歩(16)\n   3 １四歩(13)\n   4 同　歩(15)\n",
       RecordFormat::KIF, "1n3ks1l/+S5gb1/5pnpp/p3p2s1/3p5/4PPGPP/P5S2/3K4R/LN1G3NL w RBGL4P3p 1",
       "P*7e 1f1e 1c1d 1e1d"},
      {"KIF handicap: the upper player moves first",
       "手合割：香落ち\n上手：甲\n下手：乙\n   1 ５二玉(51)\n   2 ７六歩(77)\n   3 中断\n", RecordFormat::KIF,
       "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", "5a5b 7g7f"},
      {"KIF without a handicap line starts from the initial position", "   1 ５八玉(59)\n   2 ５二玉(51)\n",
       RecordFormat::KIF, INITIAL, "5i5h 5a5b"},
      {"CSA with times, comments and an end line",
       "'棋譜\nV2.2\nN+甲\nN-乙\n$EVENT:test\nPI\n+\n+7776FU,T3\n-3334FU\nT5\n+8822UM\n-3122GI\n%TORYO\n+5958OU\n",
       RecordFormat::CSA, INITIAL, "7g7f 3c3d 8h2b+ 3a2b"},
      {"CSA board lines and hands, white to move",
       "V2\nP1 *  *  *  * -OU *  *  *  * \nP2 *  *  *  *  *  *  *  *  * \nP3\nP4\nP5\nP6\nP7\nP8\n"
       "P9 *  *  *  * +OU *  *  *  * \nP+00KI00FU00FU\nP-00HI\n-\n-0055HI\n+0056KI\n",
       RecordFormat::CSA, "4k4/9/9/9/9/9/9/9/4K4 w G2Pr 1", "R*5e G*5f"},
      {"CSA handicap by removal, a declined promotion",
       "PI82HI22KA\n-\n-3334FU\n+7776FU\n-3435FU\n+8877KA\n-3536FU\n+5958OU\n-3637FU\n+6978KI\n-3738FU\n",
       RecordFormat::CSA, "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
       "3c3d 7g7f 3d3e 8h7g 3e3f 5i5h 3f3g 6i7h 3g3h"},
      {"USI from the initial position", "position startpos moves 7g7f 3c3d 8h2b+ 3a2b\n", RecordFormat::USI, INITIAL,
       "7g7f 3c3d 8h2b+ 3a2b"},
      {"USI from an SFEN, no 'position'", "sfen 4k4/9/9/9/9/9/9/9/4K4 w G2Pr 1 moves R*5e G*5f", RecordFormat::USI,
       "4k4/9/9/9/9/9/9/9/4K4 w G2Pr 1", "R*5e G*5f"},
      {"USI from an SFEN without a move number", "position sfen 4k4/9/9/9/9/9/9/9/4K4 w G2Pr moves R*5e",
       RecordFormat::USI, "4k4/9/9/9/9/9/9/9/4K4 w G2Pr 1", "R*5e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordResult r = read_record(c.text, "");
    // This must be an ASSERT, since std::get would throw below if the result held an error. The
    // streamed reason is evaluated only on failure, when the error is the alternative present.
    ASSERT_TRUE(std::holds_alternative<GameRecord>(r)) << std::get<RecordError>(r).reason;
    const GameRecord& record = std::get<GameRecord>(r);
    EXPECT_EQ(record.format, c.format);
    // Comparing the written SFEN brings the start into normal form, so the row that omits the move
    // number expects a 1.
    EXPECT_EQ(record.start.sfen(), c.start);
    EXPECT_EQ(usi_line(record), c.moves);
    EXPECT_EQ(record.variations_skipped, c.variations);
  }
}

// Both kings step forward and back, which restores the initial placement after every four moves.
// Any length is therefore legal, and a refusal can only come from the number of moves.
std::string long_usi_record(int moves) {
  std::string s = "position startpos moves";
  const char* shuffle[] = {"5i5h", "5a5b", "5h5i", "5b5a"};
  for (int i = 0; i < moves; ++i) s += std::string(" ") + shuffle[i % 4];
  return s;
}

TEST(RecordTest, RefusesWithOnePrintableReason) {
  const struct {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"unknown format", "hello\nworld\n", "棋譜の形式（KIF、KI2、CSA、USI）が分かりません"},
      {"KIF without moves", "手合割：平手\n手数----指手---------消費時間--\nまで0手\n", "指し手がありません"},
      {"KIF ends at once", "手合割：平手\n   1 投了\n", "指し手がありません"},
      {"KIF unreadable move", "手合割：平手\n1 ７六歩(77)\n2 ３x歩(33)\n", "2手目を読めません: ３x歩(33)（移動先「３x」を読めません。「７六」のように筋を数字、段を漢数字で書きます）"},
      {"KIF control character", "手合割：平手\n1 ７六歩\x1b(77)\n", "1手目を読めません: ７六歩<U+001B>(77)（「<U+001B>(77)」を読めません。移動元は「(77)」のように書きます）"},
      {"KIF wrong piece", "手合割：平手\n1 ７六飛(77)\n", "1手目 ７六飛(77) は指せません（７七の駒は飛ではなく歩です）"},
      {"KIF illegal move", "1 ７六歩(77)\n2 ３四歩(33)\n3 ２二角(87)\n", "3手目 ２二角(87) は指せません（８七の駒は角ではなく歩です）"},
      {"KIF promotion out of the zone", "1 ７六歩成(77)\n", "1手目 ７六歩成(77) は指せません（７七から７六へは敵陣の外の手なので成れません）"},
      {"KIF same square on the first move", "1 同　歩(77)\n", "1手目を読めません: 同　歩(77)（最初の手に「同」は使えません）"},
      {"KIF numbering", "1 ７六歩(77)\n3 ３四歩(33)\n", "2手目を読めません: 3 ３四歩(33)（手数が2ではありません）"},
      {"KIF unknown handicap", "手合割：十九枚落ち\n1 ５二玉(51)\n", "手合割を読めません: 十九枚落ち"},
      {"KIF short board", "後手の持駒：なし\n| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n1 ５二玉(51)\n",
       "局面図の盤面が9段ありません"},
      {"KIF unreadable hand", "先手の持駒：歩x\n1 ５二玉(51)\n", "持駒を読めません: 先手の持駒：歩x"},
      {"CSA wrong side", "PI\n+\n-3334FU\n", "1手目 -3334FU は指せません（先手の手番です）"},
      {"CSA unreadable move", "PI\n+\n+7776F\n", "1手目を読めません: +7776F（指し手は「+7776FU」のように7文字で書きます）"},
      {"CSA illegal move", "PI\n+\n+7775FU\n", "1手目 +7775FU は指せません（７七の歩は７五へ動けません）"},
      {"CSA unreadable board", "P1-KY-KE\x7f\n+\n", "開始局面を読めません: P1-KY-KE<U+007F>"},
      {"USI illegal move", "position startpos moves 7g7f 7g7f", "2手目 7g7f は指せません（７七に駒がありません）"},
      {"USI unreadable move", "position startpos moves 7g7f zz", "2手目を読めません: zz（USI形式の指し手は「7g7f」「8h2b+」「P*5e」の形です）"},
      {"USI two lines", "position startpos moves 7g7f\nposition startpos\n",
       "USI形式の棋譜は1行です: position startpos"},
      {"start without a white king", "sfen 9/9/9/9/9/9/9/9/4K4 b - 1 moves 5i5h",
       "開始局面には双方ちょうど1枚の玉が必要です（先手1枚、後手0枚）"},
      {"start no game can reach", "sfen 4k4/9/9/9/9/9/9/9/4K4 b 3R 1 moves 5i5h",
       "開始局面が正しくありません: 飛の枚数が多すぎます（盤上と持ち駒で3枚、上限2枚）"},
      {"more than 1000 moves", long_usi_record(1001), "指し手が1000手を超えています"},
      {"a king taken", "sfen 4k4/9/9/9/4R4/9/9/9/4K4 b - 1 moves 5e5a", "1手目 5e5a は指せません（５一の玉は取れません）"},
      {"a king taken in KIF", "先手の持駒：なし\n後手の持駒：なし\n|v玉 ・ ・ ・ ・ ・ ・ ・ ・|一\n"
       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n"
       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n| 飛 ・ ・ ・ ・ ・ ・ ・ 玉|九\n1 ９一飛(99)\n", "1手目 ９一飛(99) は指せません（９一の玉は取れません）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordResult r = read_record(c.text, "");
    ASSERT_TRUE(std::holds_alternative<RecordError>(r)) << usi_line(std::get<GameRecord>(r));
    EXPECT_EQ(std::get<RecordError>(r).reason, c.reason);
  }
  EXPECT_TRUE(std::holds_alternative<GameRecord>(read_record(long_usi_record(1000), "")));
}

// Each rule a record's move can break is named, so that the composer knows what to mend; the
// same reasons in every format.
TEST(RecordTest, SaysWhyAMoveCannotBePlayed) {
  const struct {
    const char* name;
    const char* text;
    const char* reason;
    const char* extension = "";
  } cases[] = {
      {"no such piece in hand", "1 ７六歩(77)\n2 ３四歩(33)\n3 ２二角打\n", "3手目 ２二角打 は指せません（持駒に角がありません）"},
      {"drop on an enemy piece", "position startpos moves 7g7f 3c3d 8h2b+ 3a2b B*5e B*5e",
       "6手目 B*5e は指せません（５五には相手の角があります）"},
      {"drop on one's own piece", "sfen 4k4/9/9/9/9/9/9/4G4/4K4 b S 1 moves S*5h",
       "1手目 S*5h は指せません（５八には自分の金があります）"},
      {"two pawns on a file", "sfen 4k4/9/9/4P4/9/9/9/9/4K4 b P 1 moves P*5b", "1手目 P*5b は指せません（５筋に歩があるので二歩です）"},
      {"a pawn drop that mates", "sfen 7lk/9/7G1/9/9/9/9/9/4K4 b P 1 moves P*1b", "1手目 P*1b は指せません（打ち歩詰めです）"},
      {"a drop where the piece could never move", "sfen 4k4/9/9/9/9/9/9/9/4K4 b N 1 moves N*1b",
       "1手目 N*1b は指せません（桂は１二に打つと動けません）"},
      {"a drop that leaves a check unanswered", "sfen 4k4/9/9/9/9/4r4/9/9/4K4 b G 1 moves G*1a",
       "1手目 G*1a は指せません（王手を受けていません）"},
      {"no piece on the source", "PI\n+\n+7675FU\n", "1手目 +7675FU は指せません（７六に駒がありません）"},
      {"the enemy's piece on the source", "1 ３四歩(33)\n", "1手目 ３四歩(33) は指せません（３三の歩は相手の駒です）"},
      {"onto one's own piece", "PI\n+\n+8877KA\n", "1手目 +8877KA は指せません（７七には自分の歩があります）"},
      {"a piece in the way", "position startpos moves 8h6f", "1手目 8h6f は指せません（８八から６六の間に駒があります）"},
      {"a piece that does not move so", "position startpos moves 7g7f 3c3d 7i7g",
       "3手目 7i7g は指せません（７九の銀は７七へ動けません）"},
      {"a pinned piece", "sfen 4k4/9/9/9/4r4/9/9/4G4/4K4 b - 1 moves 5h4h",
       "1手目 5h4h は指せません（自玉が相手の駒の利きにさらされます）"},
      {"a king into an attack", "sfen 4k4/9/9/9/4r4/9/9/9/4K4 b - 1 moves 5i5h",
       "1手目 5i5h は指せません（玉が相手の駒の利きに入ります）"},
      {"a promotion that must be made", "sfen 4k4/P8/9/9/9/9/9/9/4K4 b - 1 moves 9b9a",
       "1手目 9b9a は指せません（歩は９一で成らなければなりません）"},
      {"a gold cannot promote", "sfen 4k4/G8/9/9/9/9/9/9/4K4 b - 1 moves 9b9a+", "1手目 9b9a+ は指せません（金は成れません）"},
      {"CSA: the piece named is not the piece there", "PI\n+\n+7776KA\n",
       "1手目 +7776KA は指せません（７七の駒はFUで、動いてKAにはなりません）"},
      {"KI2: a drop on an occupied square", "76歩 34歩 22角成 同銀 55角打 55角打",
       "6手目「55角打」：角を５五に打てません（５五には相手の角があります）。"},
      {"KI2: the one piece that reaches the square is pinned", "sfen 4k4/9/9/9/4r4/9/9/4G4/4K4 b - 1\n▲４八金",
       "1手目「▲４八金」：４八に動ける金がありません（５八の金：自玉が相手の駒の利きにさらされます）。", ".ki2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordResult r = read_record(c.text, c.extension);
    ASSERT_TRUE(std::holds_alternative<RecordError>(r)) << usi_line(std::get<GameRecord>(r));
    EXPECT_EQ(std::get<RecordError>(r).reason, c.reason);
  }
}

TEST(RecordTest, ExtensionDecidesOnlyBetweenFormatsTheTextFits) {
  // A line of CSA moves alone fits CSA only, whatever the extension says.
  EXPECT_EQ(detect_record_format("+7776FU\n", ".kif"), RecordFormat::CSA);
  // The extension names another format, yet the text fits KIF, so the text wins.
  EXPECT_EQ(detect_record_format("   1 ７六歩(77)\n", ".csa"), RecordFormat::KIF);
  EXPECT_EQ(detect_record_format("position startpos moves 7g7f\n", ".KIF"), RecordFormat::USI);
  EXPECT_EQ(detect_record_format("", ".kif"), std::nullopt);
}

// The writer's text read back: the same start and moves, with 同, 打, 成 and a declined promotion.
TEST(RecordTest, WrittenKifReadsBack) {
  // The first row declines a promotion with 8h2b, recaptures on the same square, drops a bishop
  // and promotes it. The second starts from a position that is no standard handicap, with hands
  // and white to move, so the written text has to carry the board, both hands and the side.
  const struct {
    const char* start;
    const char* moves;
  } cases[] = {
      {INITIAL, "7g7f 3c3d 8h2b 3a2b B*4e 5a4b 4e6c+"},
      {"1n3ks1l/+S5gb1/5pnpp/p3p2s1/3p5/4PPGPP/P5S2/3K4R/LN1G3NL w RBGL4P3p 1", "P*7e 1f1e 1c1d 1e1d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moves);
    // Going through the USI reader gives a start and moves already checked for legality, so a
    // failure further down points at the KIF side.
    const RecordResult given = read_usi_record(std::string("sfen ") + c.start + " moves " + c.moves);
    ASSERT_TRUE(std::holds_alternative<GameRecord>(given)) << std::get<RecordError>(given).reason;
    const GameRecord& g = std::get<GameRecord>(given);
    const std::string kif = write_kif(g.start, g.moves, "2026/12/16 10:00:00");
    const RecordResult back = read_kif(kif);
    // The written text is added to the message because the reason alone would not show which line
    // the reader refused.
    ASSERT_TRUE(std::holds_alternative<GameRecord>(back)) << std::get<RecordError>(back).reason << "\n" << kif;
    // The start must survive as well as the moves, since the same moves could be legal from
    // another position.
    EXPECT_EQ(std::get<GameRecord>(back).start.sfen(), c.start);
    EXPECT_EQ(usi_line(std::get<GameRecord>(back)), c.moves);
  }
  const GameRecord g = std::get<GameRecord>(read_usi_record("position startpos moves 7g7f 3c3d 8h2b 3a2b B*4e"));
  // Pins the exact layout, which reading back would not notice. Moves are padded to 13 columns
  // with a full-width character counted as two: ７六歩(77) takes 10 and gets 3 blanks, ４五角打 takes 8
  // and gets 5, so the times line up. The closing line gives the number of moves.
  EXPECT_EQ(write_kif(g.start, g.moves, "2026/12/16 10:00:00"),
            "#KIF version=2.0 encoding=Shift_JIS\n"
            "開始日時：2026/12/16 10:00:00\n"
            "手合割：平手\n"
            "手数----指手---------消費時間--\n"
            "   1 ７六歩(77)   ( 0:00/00:00:00)\n"
            "   2 ３四歩(33)   ( 0:00/00:00:00)\n"
            "   3 ２二角(88)   ( 0:00/00:00:00)\n"
            "   4 同　銀(31)   ( 0:00/00:00:00)\n"
            "   5 ４五角打     ( 0:00/00:00:00)\n"
            "まで5手\n");
}

}  // namespace
}  // namespace shogi::testing
