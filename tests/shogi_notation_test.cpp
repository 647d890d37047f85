#include <gtest/gtest.h>

#include "shogi_test_util.h"

namespace shogi::testing {
namespace {

// Each row plays `before` from the initial position, then reads `usi` there and writes it
// back in every notation; the previous move decides KIF's same-square form.
TEST(NotationTest, MoveTextsInUsiCsaAndKif) {
  // KIF names the piece before the move and adds 成, while CSA names it after the move: 8h2b+ is
  // ２二角成(88) but 8822UM. Once promoted, the piece is 馬 in KIF and no 成 follows, as in ３一馬(22). A
  // reply on 2b turns ２二 into 同 in KIF only; CSA still writes 22.
  const struct {
    std::vector<std::string> before;
    const char* usi;
    const char* csa;
    const char* kif;
  } cases[] = {
      {{}, "7g7f", "7776FU", "７六歩(77)"},
      {{"7g7f"}, "3c3d", "3334FU", "３四歩(33)"},
      {{"7g7f", "3c3d"}, "8h2b+", "8822UM", "２二角成(88)"},
      {{"7g7f", "3c3d"}, "8h2b", "8822KA", "２二角(88)"},
      {{"7g7f", "3c3d", "8h2b+"}, "3a2b", "3122GI", "同　銀(31)"},
      {{"7g7f", "3c3d", "8h2b"}, "3a2b", "3122GI", "同　銀(31)"},
      {{"7g7f", "3c3d", "8h2b+", "3a2b"}, "B*4e", "0045KA", "４五角打"},
      {{"7g7f", "3c3d", "8h2b+", "8b7b"}, "2b3a", "2231UM", "３一馬(22)"},
      {{"7g7f", "3c3d", "8h2b+", "8b7b", "2b3a"}, "4a3a", "4131KI", "同　金(41)"},
      {{"7g7f", "3c3d", "8h2b+", "3a2b", "B*4e", "B*5e"}, "4e6c+", "4563UM", "６三角成(45)"},
      {{"7g7f", "8c8d", "7f7e", "8d8e", "7e7d", "8e8f", "7d7c+"}, "8f8g+", "8687TO", "８七歩成(86)"},
      {{"7g7f", "8c8d", "7f7e", "8d8e", "7e7d", "8e8f", "7d7c+", "8f8g+"}, "7c8b", "7382TO", "８二と(73)"},
      {{"7g7f", "8c8d", "7f7e", "8d8e", "7e7d", "8e8f", "7d7c+", "8f8g+", "7c8b"}, "8g8h", "8788TO", "８八と(87)"},
      {{"5g5f", "5c5d", "5i5h"}, "5a5b", "5152OU", "５二玉(51)"},
  };
  for (const auto& c : cases) {
    Position pos = position(INITIAL);
    // Stays default-constructed when `before` is empty, and the first row expects a full
    // destination square for that case.
    Move previous;
    for (const auto& usi : c.before) {
      previous = usi_move(pos, usi);
      pos.make_move(previous);
    }
    const Move m = usi_move(pos, c.usi);
    EXPECT_EQ(to_usi(m), c.usi);
    EXPECT_EQ(to_csa(m), c.csa) << c.usi;
    EXPECT_EQ(to_kif(m, previous), c.kif) << c.usi;
  }
}

TEST(NotationTest, KifOfTheFirstMoveHasNoSameSquareForm) {
  Position pos = position(INITIAL);
  EXPECT_EQ(to_kif(usi_move(pos, "7g7f"), Move::none()), "７六歩(77)");
}

TEST(NotationTest, UsiTextThatIsNotALegalMoveGivesAReason) {
  const Position pos = position(INITIAL);
  // The first seven texts fail on their form alone. The last four are well formed but break a rule
  // in the initial position: a pawn moving two squares, a promotion outside the zone, a drop from
  // an empty hand and a move of the opponent's pawn.
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"7g7", "USI形式の指し手として読めません: 7g7"},
      {"7g7f++", "USI形式の指し手として読めません: 7g7f++"},
      {"7j7f", "USI形式の指し手として読めません: 7j7f"},
      {"0g7f", "USI形式の指し手として読めません: 0g7f"},
      {"K*5e", "USI形式の指し手として読めません: K*5e"},
      {"p*5e", "USI形式の指し手として読めません: p*5e"},
      {"", "USI形式の指し手として読めません: "},
      {"7g7e", "合法手ではありません: 7g7e"},
      {"7g7f+", "合法手ではありません: 7g7f+"},
      {"P*5e", "合法手ではありません: P*5e"},
      {"3c3d", "合法手ではありません: 3c3d"},
  };
  for (const auto& c : cases) {
    // A missing reason means the text was accepted; the placeholder then makes the comparison fail
    // with a readable message.
    Move m;
    EXPECT_EQ(parse_usi_move(pos, c.text, m).value_or("(accepted)"), c.reason);
  }
}

TEST(NotationTest, BodOfTheInitialPosition) {
  EXPECT_EQ(to_bod(position(INITIAL)),
            "後手の持駒：なし\n"
            "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
            "+---------------------------+\n"
            "|v香v桂v銀v金v玉v金v銀v桂v香|一\n"
            "| ・v飛 ・ ・ ・ ・ ・v角 ・|二\n"
            "|v歩v歩v歩v歩v歩v歩v歩v歩v歩|三\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
            "| 歩 歩 歩 歩 歩 歩 歩 歩 歩|七\n"
            "| ・ 角 ・ ・ ・ ・ ・ 飛 ・|八\n"
            "| 香 桂 銀 金 玉 金 銀 桂 香|九\n"
            "+---------------------------+\n"
            "先手の持駒：なし");
}

TEST(NotationTest, BodWithHandsAndWhiteToMove) {
  EXPECT_EQ(to_bod(position("1n3ks1l/+S5gb1/5pnpp/p3p2s1/3p5/4PPGPP/P5S2/3K4R/LN1G3NL w RBGL4P3p 84")) + "\n",
            BOD_WHITE_TO_MOVE);
  // Every kind in both hands, counts up to two kanji digits.
  const std::string bod = to_bod(position("4k4/9/9/9/9/9/9/9/4K4 b RBGSNL10Pgsn3l8p 1"));
  EXPECT_EQ(bod.substr(0, bod.find('\n')), "後手の持駒：金　銀　桂　香三　歩八　");
  EXPECT_EQ(bod.substr(bod.rfind('\n') + 1), "先手の持駒：飛　角　金　銀　桂　香　歩十　");
}

}  // namespace
}  // namespace shogi::testing
