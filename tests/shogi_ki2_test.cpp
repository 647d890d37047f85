#include <gtest/gtest.h>

#include "shogi/ki2_notation.h"
#include "shogi/record.h"
#include "shogi_test_util.h"

namespace shogi::testing {
namespace {

// Positions where several pieces of a kind reach one square (black king 1九, white king 5一
// unless said otherwise).
constexpr const char* THREE_GOLDS_ABREAST = "4k4/9/9/9/9/9/9/3GGG3/8K b - 1";    // 6八 5八 4八
// The golds stand above, beside and below 5七, so the direction of the movement alone tells them
// apart: 引, 寄 and 上.
constexpr const char* GOLDS_AROUND = "4k4/9/9/9/9/4G4/5G3/4G4/8K b - 1";         // 5六 4七 5八
// All three silvers reach 5七. Two of them come up from below and two stand on the right, so the
// one on 4八 needs both words, 右上.
constexpr const char* THREE_SILVERS = "4k4/9/9/9/9/5S3/9/3S1S3/8K b - 1";        // 4六 6八 4八
constexpr const char* TWO_BISHOPS = "4k4/9/9/9/9/9/9/1B5B1/8K b - 1";            // 8八 2八
// Both dragons slide sideways to 5五, so 寄 would fit either one; 左 and 右 are written instead.
constexpr const char* TWO_DRAGONS = "4k4/9/9/9/1+R5+R1/9/9/9/8K b - 1";          // 8五 2五
// Left and right are seen from the player who moves. For White the gold on 6二 is therefore the
// right one.
constexpr const char* WHITE_GOLDS = "4k4/3g1g3/9/9/9/9/9/9/8K w - 1";            // 6二 4二
// 5七 can be reached by the board gold and by a drop, so the drop needs 打. 5五 is out of the board
// gold's reach, so there 打 is left out.
constexpr const char* GOLD_ON_BOARD_AND_IN_HAND = "4k4/9/9/9/9/9/9/4G4/8K b G 1";
// The silver on 4四 can enter the promotion zone, where 成 or 不成 must be written, or step back to
// 5五, where neither applies.
constexpr const char* SILVER_BEFORE_THE_ZONE = "4k4/9/9/5S3/9/9/9/9/8K b - 1";
// The gold on 6八 is pinned against the king on 7九 by the bishop on 2四: it cannot go to 5八.
constexpr const char* PINNED_GOLD = "4k4/9/9/7b1/9/9/9/3G1G3/2K6 b - 1";

// Joins the moves with single blanks, so a whole record can be compared with one string; a record
// without moves gives an empty one.
std::string usi_line(const GameRecord& r) {
  std::string s;
  for (const Move m : r.moves) s += (s.empty() ? "" : " ") + to_usi(m);
  return s;
}

// Each row: a position, a move in USI and its KI2 text; the text also reads back to the move.
TEST(Ki2Test, WritesOnlyTheWordsThePositionNeedsAndReadsThemBack) {
  const struct {
    const char* sfen;
    const char* usi;
    const char* ki2;
  } cases[] = {
      {INITIAL, "7g7f", "７六歩"},
      {THREE_GOLDS_ABREAST, "6h5g", "５七金左"},
      {THREE_GOLDS_ABREAST, "5h5g", "５七金直"},
      {THREE_GOLDS_ABREAST, "4h5g", "５七金右"},
      {GOLDS_AROUND, "5h5g", "５七金上"},
      {GOLDS_AROUND, "4g5g", "５七金寄"},
      {GOLDS_AROUND, "5f5g", "５七金引"},
      {THREE_SILVERS, "6h5g", "５七銀左"},
      {THREE_SILVERS, "4h5g", "５七銀右上"},
      {THREE_SILVERS, "4f5g", "５七銀引"},
      {TWO_BISHOPS, "8h5e", "５五角左"},
      {TWO_BISHOPS, "2h5e", "５五角右"},
      {TWO_DRAGONS, "8e5e", "５五龍左"},
      {TWO_DRAGONS, "2e5e", "５五龍右"},
      {WHITE_GOLDS, "6b5c", "５三金右"},
      {WHITE_GOLDS, "4b5c", "５三金左"},
      {GOLD_ON_BOARD_AND_IN_HAND, "G*5g", "５七金打"},
      {GOLD_ON_BOARD_AND_IN_HAND, "5h5g", "５七金"},
      {GOLD_ON_BOARD_AND_IN_HAND, "G*5e", "５五金"},
      {SILVER_BEFORE_THE_ZONE, "4d4c+", "４三銀成"},
      {SILVER_BEFORE_THE_ZONE, "4d4c", "４三銀不成"},
      {SILVER_BEFORE_THE_ZONE, "4d5e", "５五銀"},
      {PINNED_GOLD, "4h5h", "５八金右"},
  };
  for (const auto& c : cases) {
    const Position pos = position(c.sfen);
    const Move m = usi_move(pos, c.usi);
    // Move::none() means there is no move before this one, so the writer cannot use 同 and must
    // name the square. SQ_NONE says the same to the reader below.
    EXPECT_EQ(to_ki2(pos, m, Move::none()), c.ki2) << c.sfen << " " << c.usi;
    const auto read = read_ki2_move(pos, c.ki2, SQ_NONE);
    // The message is built only when the assertion fails, and only then does the variant hold the
    // error string; reading it otherwise would throw.
    ASSERT_TRUE(std::holds_alternative<Move>(read)) << c.ki2 << ": " << std::get<std::string>(read);
    EXPECT_EQ(to_usi(std::get<Move>(read)), c.usi) << c.ki2;
  }
}

// The recapture on 2二 is written as 同 with a full-width blank. The mark follows the side to move,
// not the move number, so a line that White begins starts with △.
TEST(Ki2Test, LineHasSideMarksAndTheSameSquareMark) {
  const Position start = position(INITIAL);
  std::vector<Move> moves;
  Position pos = start;
  for (const char* usi : {"7g7f", "3c3d", "8h2b+", "3a2b", "B*4e"}) {
    moves.push_back(usi_move(pos, usi));
    pos.make_move(moves.back());
  }
  EXPECT_EQ(to_ki2_line(start, moves), "▲７六歩　△３四歩　▲２二角成　△同　銀　▲４五角");
  const Position white_first = position("lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
  EXPECT_EQ(to_ki2_line(white_first, std::vector<Move>{usi_move(white_first, "5a5b")}), "△５二玉");
}

// Only the gold on 4八 can legally go to 5八, so the reader needs no word. The writer still puts 右
// for the same move, as the table above shows: it counts the pinned gold as a candidate.
TEST(Ki2Test, ReadsAMoveThatAPinnedPieceCouldNotMakeWithoutWords) {
  const Position pos = position(PINNED_GOLD);
  const auto read = read_ki2_move(pos, "５八金", SQ_NONE);
  ASSERT_TRUE(std::holds_alternative<Move>(read));
  EXPECT_EQ(to_usi(std::get<Move>(read)), "4h5h");
}

// Each row: a solution as it is printed or typed, and the moves it names.
TEST(Ki2Test, ReadsLinesAsPublishedAndAsTyped) {
  // A row gives the start as SFEN and the moves as USI. The moves stop where the main line does: a
  // special move such as 投了 or a 変化 section cuts off what follows. 生 reads as 不成, and 杏, 圭 and 全
  // as promoted lance, knight and silver.
  const struct {
    const char* name;
    const char* text;
    const char* start;
    const char* moves;
  } cases[] = {
      {"full form, half-width file, kanji rank", "▲7六歩 △3四歩 ▲2二角不成 △同　銀", INITIAL, "7g7f 3c3d 8h2b 3a2b"},
      {"terse form with 生 and 同 without a blank", "76歩 34歩 22角生 同銀 45角", INITIAL,
       "7g7f 3c3d 8h2b 3a2b B*4e"},
      {"full-width digits, promotion, marks only between moves", "▲７六歩△３四歩▲２二角成△同　銀", INITIAL,
       "7g7f 3c3d 8h2b+ 3a2b"},
      {"full-width square digits, commas", "７６歩、３４歩，２２角成,同　銀", INITIAL, "7g7f 3c3d 8h2b+ 3a2b"},
      {"move numbers with and without a dot", "1.76歩 2.34歩 3 22角成 4．同 銀", INITIAL, "7g7f 3c3d 8h2b+ 3a2b"},
      {"marks on some moves, ☗☖, line ends", "☗7六歩\n34歩\n☗2二角成 ☖同　銀\n", INITIAL, "7g7f 3c3d 8h2b+ 3a2b"},
      {"a KI2 file: header, comments, まで", "#KI2 version=2.0\n開始日時：2026/12/17\n手合割：平手\n先手：甲\n"
       "▲７六歩　　△３四歩\n*注釈\n▲２二角成　△同　銀\nまで4手で中断\n", INITIAL, "7g7f 3c3d 8h2b+ 3a2b"},
      {"a special move ends the line", "76歩 34歩 投了 26歩", INITIAL, "7g7f 3c3d"},
      {"variations left out", "手合割：平手\n▲７六歩 △３四歩\n\n変化：2手\n△８四歩\n", INITIAL, "7g7f 3c3d"},
      {"handicap: the upper player moves first", "手合割：香落ち\n△５二玉　▲７六歩",
       "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", "5a5b 7g7f"},
      {"an SFEN line names the start", "sfen 4k4/9/9/9/9/9/9/3GGG3/8K b - 1\n57金直 52玉 58金左",
       "4k4/9/9/9/9/9/9/3GGG3/8K b - 1", "5h5g 5a5b 6h5h"},
      {"the SFEN alone, 行 for 上", "4k4/9/9/9/9/5S3/9/3S1S3/8K b - 1\n57銀右行", THREE_SILVERS, "4h5g"},
      {"竜 for 龍 with a position word", "sfen 4k4/9/9/9/1+R5+R1/9/9/9/8K b - 1\n55竜左", TWO_DRAGONS, "8e5e"},
      {"杏 圭 全 and 成香", "sfen 4k4/9/9/9/9/9/1+N5+S1/4+L4/8K b L 1\n５七杏 ５二玉 ８六圭 ６二玉 ２六全",
       "4k4/9/9/9/9/9/1+N5+S1/4+L4/8K b L 1", "5h5g 5a5b 8g8f 5b6b 2g2f"},
      {"a drop without 打 where no board piece can go", "sfen 4k4/9/9/9/9/9/9/4G4/8K b G 1\n55金",
       GOLD_ON_BOARD_AND_IN_HAND, "G*5e"},
      {"a board move without 打 where a drop is also possible", "sfen 4k4/9/9/9/9/9/9/4G4/8K b G 1\n57金",
       GOLD_ON_BOARD_AND_IN_HAND, "5h5g"},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF▲７六歩", INITIAL, "7g7f"},
      {"full-width blanks and commas mixed before a move", "▲　,　、76歩", INITIAL, "7g7f"},
  };
  for (const auto& c : cases) {
    const RecordResult r = read_ki2(c.text);
    const auto* record = std::get_if<GameRecord>(&r);
    ASSERT_TRUE(record) << c.name << ": " << std::get<RecordError>(r).reason;
    // The expected start passes through position() and sfen() as well, so both sides are compared
    // in the same written form.
    EXPECT_EQ(record->start.sfen(), position(c.start).sfen()) << c.name;
    EXPECT_EQ(usi_line(*record), c.moves) << c.name;
  }
}

TEST(Ki2Test, RefusesWithThePlyTheTextAndWhatToWrite) {
  const struct {
    const char* name;
    const char* text;
    const char* reason;
  } cases[] = {
      {"two pieces can go there", "sfen 4k4/9/9/9/9/9/9/1B5B1/8K b - 1\n▲５五角",
       "1手目「▲５五角」：５五に動ける角が2枚あります。右・左などを付けてください。"},
      {"words that still leave two", "sfen 4k4/9/9/9/9/9/9/3GGG3/8K b - 1\n57金上",
       "1手目「57金上」：「上」では５七に動ける金を1枚に決められません。"},
      {"words that fit none", "sfen 4k4/9/9/9/9/9/9/1B5B1/8K b - 1\n55角引",
       "1手目「55角引」：５五に動ける角のうち「引」に当たるものがありません。"},
      {"no piece can go there", "76歩 34歩 55飛", "3手目「55飛」：５五に動ける飛がありません。"},
      {"both promotion choices open", "▲7六歩 △3四歩 ▲2二角",
       "3手目「▲2二角」：成るか成らないかが書かれていません。「成」か「不成」を付けてください。"},
      {"成 where no promotion is possible", "76歩成", "1手目「76歩成」：この歩は７六で成れません。"},
      {"不成 where no promotion is possible", "76歩不成", "1手目「76歩不成」：この歩は７六で成れないので「不成」は付けません。"},
      {"不成 where the piece must promote", "sfen 4k4/5P3/9/9/9/9/9/9/8K b - 1\n41歩不成",
       "1手目「41歩不成」：この歩は４一で成らなければなりません。「成」を付けてください。"},
      {"no word where the piece must promote", "sfen 4k4/5P3/9/9/9/9/9/9/8K b - 1\n41歩",
       "1手目「41歩」：この歩は４一で成らなければなりません。「成」を付けてください。"},
      {"a mark against the turn", "▲７六歩　▲３四歩", "2手目「▲３四歩」：後手の手番に「▲」が付いています。"},
      {"an unknown character", "76歩 34步", "2手目「34步」：読めない文字「步」があります。"},
      {"an unknown character after the piece", "76歩x", "1手目「76歩x」：読めない文字「x」があります。"},
      {"no piece named", "７六", "1手目「７六」：駒の名前がありません。"},
      {"同 on the first move", "同歩", "1手目「同歩」：最初の手に「同」は使えません。"},
      {"打 with nothing in hand", "76歩打", "1手目「76歩打」：歩を７六に打てません（持駒に歩がありません）。"},
      {"a control character is shown, not sent", "76歩\x1b", "1手目「76歩<U+001B>」：読めない文字「<U+001B>」があります。"},
      {"no moves", "手合割：平手\n", "指し手がありません"},
  };
  for (const auto& c : cases) {
    const RecordResult r = read_ki2(c.text);
    const auto* refused = std::get_if<RecordError>(&r);
    ASSERT_TRUE(refused) << c.name << " was read as " << usi_line(std::get<GameRecord>(r));
    EXPECT_EQ(refused->reason, c.reason) << c.name;
  }
}

// The format is told from the text; .ki2 and .txt decide only between formats the text fits, and
// a numbered KIF line saved as .txt still reads as KIF.
TEST(Ki2Test, FormatIsToldFromTheText) {
  EXPECT_EQ(detect_record_format("▲７六歩　△３四歩\n", ""), RecordFormat::KI2);
  EXPECT_EQ(detect_record_format("76歩 34歩\n", ".txt"), RecordFormat::KI2);
  // The origin square in brackets after the move, as in (77), belongs to KIF; KI2 lines carry
  // none.
  EXPECT_EQ(detect_record_format("手合割：平手\n   1 ７六歩(77)\n", ".kif"), RecordFormat::KIF);
  const RecordResult kif_as_txt = read_record("手合割：平手\n   1 ７六歩(77)\n   2 ３四歩(33)\n", ".txt");
  ASSERT_TRUE(std::holds_alternative<GameRecord>(kif_as_txt));
  EXPECT_EQ(usi_line(std::get<GameRecord>(kif_as_txt)), "7g7f 3c3d");
}

}  // namespace
}  // namespace shogi::testing
