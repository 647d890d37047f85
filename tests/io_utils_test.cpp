#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/config.h"
#include "app/io_utils.h"
#include "app/kif_out.h"
#include "saved/resume_file.h"
#include "shogi_test_util.h"
#include "support/errors.h"
#include "support/file_io.h"
#include "support/text_utils.h"

namespace quenlor {
namespace {

using shogi::testing::INITIAL;
using shogi::testing::position;

// Fullwidth, wide and ambiguous characters take two columns; narrow, halfwidth and neutral one.
TEST(DisplayWidthTest, CountsWideAndAmbiguousAsTwo) {
  const struct {
    const char* text;
    int width;
  } cases[] = {
      {"", 0},
      {"１", 2}, {"：", 2}, {"　", 2}, {"Ａ", 2},                          // fullwidth
      {"角", 2}, {"あ", 2}, {"・", 2}, {"ア", 2}, {"\U0001F600", 2},        // wide
      {"○", 2}, {"α", 2}, {"é", 2}, {"\U000F0000", 2},                   // ambiguous
      {"\xFF", 2},                                                        // read as U+FFFD, ambiguous
      {"a", 1}, {"|", 1}, {"+", 1}, {"-", 1},                             // narrow
      {"ｱ", 1}, {"ﾟ", 1},                                                 // halfwidth
      {"À", 1}, {"Ā", 1}, {"\u0E01", 1}, {"\u200B", 1},                   // neutral
      {"| ・v飛", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(get_width_count(c.text), c.width) << c.text;
}

// The target is in columns, not characters or bytes: one kanji fills two, so padding it to 3 adds
// a single blank, while two kanji already take 4 and stay whole.
TEST(DisplayWidthTest, PadToNeverCuts) {
  EXPECT_EQ(pad_to("abc", 5), "abc  ");
  EXPECT_EQ(pad_to("角", 3), "角 ");
  EXPECT_EQ(pad_to("角角", 3), "角角");
  EXPECT_EQ(pad_to("abcdef", 3), "abcdef");
  EXPECT_EQ(pad_to("", 3), "   ");
}

TEST(ResumePathTest, ExtensionRule) {
  const struct {
    const char* problem;
    const char* resume;
  } cases[] = {
      {"/d/prob.txt", "/d/prob_resume.json"}, {"/d/a.b.txt", "/d/a.b_resume.json"},
      {"/d/prob", "/d/prob_resume.json"},     {"/d/.hidden", "/d/.hidden_resume.json"},
      {"/d/..txt", "/d/..txt_resume.json"},   {"/d.x/prob", "/d.x/prob_resume.json"},
      {"rel/p.kif.txt", "rel/p.kif_resume.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(resume_path_for(c.problem).generic_string(), c.resume) << c.problem;
}

TEST(ResumeFileTest, LayoutIsExact) {
  const auto path = std::filesystem::path(::testing::TempDir()) / "quenlor_layout_resume.json";
  std::filesystem::remove(path);
  shogi::Position board = position(INITIAL);
  std::vector<shogi::Move> line;
  for (const char* usi : {"7g7f", "3c3d"}) {
    line.push_back(shogi::testing::usi_move(board, usi));
    board.make_move(line.back());
  }
  save_resume_file(path, INITIAL, "目標", 2, 10, 0, std::vector<int>{77, 13}, 5, {line});
  std::string text;
  {
    // Closed before the next save: Windows does not replace a file another handle holds open.
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(text,
            "{\n"
            "  \"version\": \"1.0.1\",\n"
            "  \"problem\": {\n"
            "    \"start_sfen\": \"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1\",\n"
            "    \"target_sfen\": \"目標\",\n"
            "    \"max_depth\": 2,\n"
            "    \"limit\": 10,\n"
            "    \"margin\": 0,\n"
            "    \"fixed_pieces\": [\n"
            "      13,\n"
            "      77\n"
            "    ]\n"
            "  },\n"
            "  \"progress\": {\n"
            "    \"completed_first_moves\": 5\n"
            "  },\n"
            "  \"solutions\": [\n"
            "    [\n"
            "      \"7g7f\",\n"
            "      \"3c3d\"\n"
            "    ]\n"
            "  ]\n"
            "}");
  save_resume_file(path, "a\"b", "t", 1, 1, 0, std::vector<int>{}, 0, {});
  std::ifstream again(path, std::ios::binary);
  const std::string empty((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_NE(empty.find("\"start_sfen\": \"a\\\"b\""), std::string::npos);
  EXPECT_NE(empty.find("\"fixed_pieces\": []"), std::string::npos);
  EXPECT_NE(empty.find("\"solutions\": []\n}"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(temporary_path_for(path)));
}

// A save that cannot write leaves an existing resume file as it was.
TEST(ResumeFileTest, FailedSaveKeepsTheOldFile) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "quenlor_blocked";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(temporary_path_for(dir / "p_resume.json"));  // a directory where it would go
  std::ofstream(dir / "p_resume.json") << "old";
  EXPECT_THROW(save_resume_file(dir / "p_resume.json", "s", "t", 1, 1, 0, std::vector<int>{}, 0, {}), std::runtime_error);
  std::ifstream in(dir / "p_resume.json");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "old");
}

// Both diagrams are cut to fourteen lines. The left column's width is measured on the first
// thirteen, leaving out black's hand line, which can outgrow the board.
TEST(DiagramTest, SideBySideAlignsOnTheFirstThirteenLines) {
  const auto lines = get_boards_side_by_side(position(INITIAL), position("4k4/9/9/9/9/9/9/9/4K4 w p 1"));
  ASSERT_EQ(lines.size(), 14u);
  // The rank lines are the widest of the left diagram: 31 columns; a hand line of 16 gets 15 blanks.
  const std::string pad(15, ' '), sep(8, ' ');
  EXPECT_EQ(lines[0], "後手の持駒：なし" + pad + sep + "後手の持駒：歩　");
  EXPECT_EQ(lines[3], "|v香v桂v銀v金v玉v金v銀v桂v香|一" "        " "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一");
  EXPECT_EQ(lines[13], "先手の持駒：なし" + pad + sep + "先手の持駒：なし");

  // Black's hand line wider than the board: it stands unpadded and pushes its neighbour right;
  // the right diagram's "後手番" line is dropped.
  const auto wide = get_boards_side_by_side(position("4k4/9/9/9/9/9/9/9/4K4 b RBGSNL10P 1"), position(INITIAL), "|");
  // The long hand line, 42 columns, does not widen the left column: this row still gets its 15
  // blanks to reach 31.
  EXPECT_EQ(wide[0], "後手の持駒：なし" + pad + "|後手の持駒：なし");
  EXPECT_EQ(wide[13], "先手の持駒：飛　角　金　銀　桂　香　歩十　|先手の持駒：なし");
  EXPECT_EQ(get_boards_side_by_side(position(INITIAL), position("4k4/9/9/9/9/9/9/9/4K4 w - 1")).size(), 14u);
}

TEST(NumberFormatTest, ThousandsSeparators) {
  EXPECT_EQ(with_thousands_separators(0), "0");
  EXPECT_EQ(with_thousands_separators(999), "999");
  EXPECT_EQ(with_thousands_separators(1000), "1,000");
  EXPECT_EQ(with_thousands_separators(1234567), "1,234,567");
}

// What the problem and record files hold, both ways: each accepted code reads as its character
// and the KIF writer writes that character back as the same bytes. Where code page 932 reads a
// code otherwise than JIS X 0208, the JIS reading (glibc's) holds; the code page's own rows
// are refused.
TEST(ShiftJisTest, DecodesStrictlyAndRejectsExtensions) {
  const struct {
    const char* bytes;
    const char* text;  // nullptr: refused
    const char* what;
  } cases[] = {
      {"a\\b~c", "a\\b~c", "ASCII as it stands, 0x5C and 0x7E included"},
      {"\x82\xa0\x8a\x70\x81\x40", "あ角　", "hiragana, kanji, the ideographic space"},
      {"\xb1\xdf", "ｱﾟ", "half-width katakana"},
      {"\x8e\xe8\x8d\x87\x8a\x84\x81\x46\x95\xbd\x8e\xe8", "手合割：平手", "a KIF header line"},
      {"\x81\xa3\x82\x56\x98\x5a\x95\xe0\x81\xa2\x93\xaf\x81\x40\x8a\x70", "▲７六歩△同　角", "KI2 moves"},
      {"# \x96\xe2\x91\xe8\r\n", "# 問題\r\n", "a comment line"},
      {"\x81\x5f", "＼", "fullwidth reverse solidus"},
      {"\x81\x60", "\u301C", "wave dash (code page 932: U+FF5E)"},
      {"\x81\x61", "\u2016", "double vertical line (code page 932: U+2225)"},
      {"\x81\x7c", "\u2212", "minus sign (code page 932: U+FF0D)"},
      {"\x81\x91", "\u00A2", "cent sign (code page 932: U+FFE0)"},
      {"\x81\x92", "\u00A3", "pound sign (code page 932: U+FFE1)"},
      {"\x81\xca", "\u00AC", "not sign (code page 932: U+FFE2)"},
      {"x\n\x87\x40", nullptr, "NEC circled digit"},
      {"\xed\x40", nullptr, "NEC-selected IBM extension"},
      {"\xfa\x40", nullptr, "IBM extension"},
      {"\xf0\x40", nullptr, "user-defined area"},
      {"\x85\x40", nullptr, "an empty row"},
      {"\x82", nullptr, "lead byte at the end"},
      {"\x80", nullptr, "0x80"},
      {"\xa0", nullptr, "0xA0"},
      {"\xfd", nullptr, "0xFD"},
      {"\x82\x20", nullptr, "bad trail byte"},
      {"\x81\x7f", nullptr, "0x7F as a trail"},
  };
  for (const auto& c : cases) {
    if (!c.text) {
      EXPECT_THROW(decode_shift_jis(c.bytes, "f"), InputError) << c.what;
      continue;
    }
    EXPECT_EQ(decode_shift_jis(c.bytes, "f"), c.text) << c.what;
    EXPECT_EQ(encode_shift_jis(c.text), c.bytes) << c.what;
  }
  try {
    decode_shift_jis("ok\r\nok\r\x87\x40", "p.txt");
    FAIL();
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "Shift_JIS として読めない文字があります（3行目）: p.txt");
  }
}

// A line that fails as Shift_JIS but reads as UTF-8 gets a hint about the encoding.
TEST(ShiftJisTest, HintsAtUtf8OnlyWhenTheFailingLineIsUtf8) {
  const std::string hint = "（UTF-8 で保存されているようです。Shift_JIS で保存してください）";
  const struct {
    const char* bytes;
    const char* reason;
    bool hinted;
  } cases[] = {
      {"# 問題\nMAX_DEPTH = 4\n", "（1行目）: p.txt", true},
      {"MAX_DEPTH = 4\r\n# 角交換", "（2行目）: p.txt", true},
      {"\xEF\xBB\xBFMAX_DEPTH = 4", "（1行目）: p.txt", true},          // a UTF-8 byte-order mark
      {"# \x82\xa0\n# \x87\x40\n# 問題\n", "（2行目）: p.txt", false},  // a Shift_JIS extension
  };
  for (const auto& c : cases) {
    try {
      decode_shift_jis(c.bytes, "p.txt");
      ADD_FAILURE() << c.bytes;
    } catch (const InputError& e) {
      const std::string expected = std::string("Shift_JIS として読めない文字があります") + c.reason;
      EXPECT_EQ(e.what(), c.hinted ? expected + hint : expected) << c.bytes;
    }
  }
}

// The writer's side alone: what glibc's converter folds onto another character's code or drops,
// and what it refuses. A record file is written with CR LF.
TEST(ShiftJisTest, WritesRecordsAsGlibcDoes) {
  const struct {
    const char* text;
    const char* bytes;  // nullptr: refused
    const char* what;
  } cases[] = {
      {"\u00A5\u203E", "\x5c\x7e", "JIS-Roman's yen sign and overline"},
      {"\uFFE0\uFFE1\uFFE2", "\x81\x91\x81\x92\x81\xca", "fullwidth cent, pound and not signs"},
      {"a\U000E0041b", "ab", "a tag character, dropped"},
      {"①", nullptr, "NEC circled digit"},
      {"\u2225", nullptr, "code page 932's parallel to"},
      {"\U0001F600", nullptr, "no Shift_JIS form"},
      {"\xe8\xa7", nullptr, "ill-formed UTF-8"},
      {"\xed\xa0\x80", nullptr, "a surrogate"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> bytes = encode_shift_jis(c.text);
    if (c.bytes) {
      EXPECT_EQ(bytes, std::optional<std::string>(c.bytes)) << c.what;
    } else {
      EXPECT_EQ(bytes, std::nullopt) << c.what;
    }
  }
  EXPECT_EQ(shift_jis_with_crlf("角\n歩\n"), "\x8a\x70\r\n\x95\xe0\r\n");
  EXPECT_THROW(shift_jis_with_crlf("①\n"), std::runtime_error);
}

TEST(TextTest, LinesTrimAndIntegers) {
  EXPECT_EQ(split_lines("a\nb\r\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // A blank line in the middle is kept, but the final newline does not add an empty line after
  // "b".
  EXPECT_EQ(split_lines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
  // Trimming takes full-width spaces and the CR as well, at the ends only; the blanks around the
  // equals sign stay.
  EXPECT_EQ(trim("\t　 key = v 　\r"), "key = v");
  EXPECT_EQ(trim("　"), "");
  // The replacement character is itself valid UTF-8, so its presence alone does not make a text
  // invalid.
  EXPECT_TRUE(is_valid_utf8("角\xEF\xBF\xBD ok"));
  EXPECT_FALSE(is_valid_utf8("ok\xff"));
  // The first two bytes of a three-byte character: a cut sequence is invalid.
  EXPECT_FALSE(is_valid_utf8("\xe8\xa7"));

  const struct {
    const char* text;
    int64_t value;
  } good[] = {{"12", 12}, {"-3", -3}, {"+5", 5}, {"0", 0}, {"007", 7}, {"9223372036854775807", INT64_MAX}};
  for (const auto& c : good) EXPECT_EQ(parse_integer(c.text, "X"), c.value) << c.text;
  // The whole text must be an ASCII number: a leading blank is not skipped, and full-width digits
  // are refused.
  for (const char* text : {"", "1.5", "abc", " 1", "1e3", "-", "１２", "1_000"})
    EXPECT_THROW(parse_integer(text, "X"), InputError) << text;
  try {
    parse_integer("1.5", "MAX_DEPTH");
    FAIL();
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "MAX_DEPTH の値が整数ではありません: '1.5'");
  }
  try {
    parse_integer("9223372036854775808", "LIMIT");
    FAIL();
  } catch (const InputError& e) {
    // One above INT64_MAX. The digits are well formed, so the message says too large rather than
    // not an integer.
    EXPECT_STREQ(e.what(), "LIMIT の値が大きすぎます: '9223372036854775808'");
  }
}

class TempFileTest : public ::testing::Test {
 protected:
  // The bytes are written exactly as given, whatever the parameter is called; KeyValueReader
  // passes Shift_JIS through here.
  std::filesystem::path write(const std::string& utf8) {
    // CTest runs each test in a process of its own, side by side: the name keeps their files apart.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const auto path =
        std::filesystem::path(::testing::TempDir()) / ("quenlor_kv_" + test + "_" + std::to_string(counter_++));
    std::ofstream(path, std::ios::binary) << utf8;
    return path;
  }
  // Separates several files within one test. It restarts at 0 for each test, since gtest builds a
  // new fixture object every time.
  int counter_ = 0;
};

// The readers decode Shift_JIS; plain ASCII text is the same in both encodings, and the one
// Japanese line is written here in Shift_JIS bytes (full-width spaces around key and value).
TEST_F(TempFileTest, KeyValueReader) {
  // The input mixes LF, CR LF and a lone CR. A line splits at its first equals sign, so B keeps
  // "x=y"; the later A replaces the earlier one; and # starts a comment only at the front of a
  // line, after any indent, so "D #x" is a key.
  const auto path = write(
      "# comment = ignored\n"
      "A = 1\r\n"
      "no equals sign here\n"
      "B = x=y\n"
      "A = 2\n"
      "\x81\x40KEY\x81\x40=\x81\x40v\x81\x40\r"
      "  # indented comment = also ignored\n"
      "C=\n"
      "D #x = 5");
  const auto kv = load_kv_file(path);
  const std::map<std::string, std::string> expected = {{"A", "2"}, {"B", "x=y"}, {"KEY", "v"}, {"C", ""}, {"D #x", "5"}};
  EXPECT_EQ(kv, expected);
  EXPECT_THROW(load_kv_file(path.string() + ".missing"), InputError);
}

TEST_F(TempFileTest, DebugBlockReader) {
  // Lines outside the markers are ignored, those inside are trimmed and blank ones dropped. Unlike
  // the key-value reader, this one keeps "# note" as an entry.
  EXPECT_EQ(load_debug_sol(write("X = 1\n7g7f\nDEBUG_SOL_START\n 7g7f \n\n# note\n3c3d\nDEBUG_SOL_END\n2g2f\n")),
            (std::vector<std::string>{"7g7f", "# note", "3c3d"}));
  // With no end marker the block runs to the end of the file.
  EXPECT_EQ(load_debug_sol(write("DEBUG_SOL_START\n7g7f\n3c3d")), (std::vector<std::string>{"7g7f", "3c3d"}));
  // An end marker ahead of the start marker leaves nothing to return, even though a move follows
  // the start.
  EXPECT_TRUE(load_debug_sol(write("DEBUG_SOL_END\nDEBUG_SOL_START\n7g7f\n")).empty());
  EXPECT_TRUE(load_debug_sol(write("A = 1\n")).empty());
}

// The output file's content after a run of `out` calls, with the console captured.
class OutTest : public ::testing::Test {
 protected:
  void SetUp() override { config::out_fp = std::tmpfile(); }
  // These are globals, so a value left behind would reach the next test in the same process, and
  // out_fp would point to a closed file.
  void TearDown() override {
    std::fclose(config::out_fp);
    config::out_fp = nullptr;
    config::output_level = 1;
  }
  std::string file_content() {
    // Moving back to the start lets the stream just written be read through the same handle.
    std::fflush(config::out_fp);
    std::rewind(config::out_fp);
    std::string s;
    for (int c; (c = std::fgetc(config::out_fp)) != EOF;) s += char(c);
    return s;
  }
};

TEST_F(OutTest, LevelsConsoleFileAndOverwrite) {
  ::testing::internal::CaptureStdout();
  config::output_level = 0;
  out("zero", 0, true, true);
  // Level 1 is above the current output level 0, so this text reaches neither the console nor the
  // file.
  out("one", 1, true, true);
  config::output_level = 1;
  // This call and the next together add one newline to the console and one to the file.
  out();
  out("", 1, true, false);
  // With the last flag set, the console gets no newline, so the next text runs on as
  // "progresstwo"; the file still ends the line.
  out("\rprogress", 1, true, true, true);
  out("two\nlines", 1, true, true);
  // At -1 even level 0 messages are dropped.
  config::output_level = -1;
  out("silent", 0, true, true);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "zero\n\n\rprogresstwo\nlines\n");
  EXPECT_EQ(file_content(), "zero\n\n\rprogress\ntwo\nlines\n");
}

TEST_F(OutTest, SolutionLinesAreNumberedInThreeColumns) {
  // Kings stepping back and forth make a legal line of any length.
  shogi::Position start = position("4k4/9/9/9/9/9/9/9/4K4 b - 1");
  shogi::Position board = start;
  const char* cycle[] = {"5i5h", "5a5b", "5h5i", "5b5a"};
  std::vector<shogi::Move> moves;
  // Four moves bring both kings home, so the cycle can repeat. Move 1000 is index 999, and 999 % 4
  // = 3 picks "5b5a".
  for (int i = 0; i < 1000; ++i) {
    moves.push_back(shogi::testing::usi_move(board, cycle[i % 4]));
    board.make_move(moves.back());
  }
  config::output_level = 0;
  print_solution_kif(start, moves);
  const std::vector<std::string> lines = split_lines(file_content());
  ASSERT_EQ(lines.size(), 1000u);
  EXPECT_EQ(lines[0], "  1 ５八玉(59)");
  EXPECT_EQ(lines[1], "  2 ５二玉(51)");
  EXPECT_EQ(lines[9], " 10 ５二玉(51)");
  EXPECT_EQ(lines[99], "100 ５一玉(52)");
  // A four-digit number outgrows the three columns and is printed whole.
  EXPECT_EQ(lines[999], "1000 ５一玉(52)");
  // Printing must leave the caller's starting position unchanged.
  EXPECT_EQ(start.sfen(), "4k4/9/9/9/9/9/9/9/4K4 b - 1");
}

TEST_F(OutTest, SameSquareFormAfterARecapture) {
  shogi::Position start = position(INITIAL);
  shogi::Position board = start;
  std::vector<shogi::Move> moves;
  // The bishop promotes on 2b and the silver takes it there, so the fourth move lands on the
  // third's square and is written with 同 in place of the coordinates. The promoting move names the
  // piece as it was before, followed by 成.
  for (const char* usi : {"7g7f", "3c3d", "8h2b+", "3a2b"}) {
    moves.push_back(shogi::testing::usi_move(board, usi));
    board.make_move(moves.back());
  }
  print_solution_kif(start, moves);
  EXPECT_EQ(file_content(), "  1 ７六歩(77)\n  2 ３四歩(33)\n  3 ２二角成(88)\n  4 同　銀(31)\n");
}

}  // namespace
}  // namespace quenlor
