// Each file the program saves, on strings: what is written reads back as the same state and is
// written again as the same text, and every damaged or foreign text is refused with the message
// that names what is wrong. The four-ply sample problem (two solutions, 30 first moves).

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "saved/failure_facts_file.h"
#include "saved/part_file.h"
#include "saved/resume_file.h"
#include "saved/saved_problem.h"
#include "saved/unit_progress_file.h"
#include "shogi_test_util.h"
#include "support/errors.h"

namespace quenlor {
namespace {

using Json = nlohmann::ordered_json;
using shogi::testing::INITIAL;

constexpr const char* TARGET = "lnsgkg1nl/1r5s1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL b Bb 5";
const std::vector<std::vector<std::string>> LINES = {{"7g7f", "3c3d", "8h2b+", "3a2b"},
                                                     {"7g7f", "3c3d", "8h2b", "3a2b"}};
constexpr uint16_t ALL = UnitLeft::ALL_MOVES;

Problem sample(SearchMode mode, int64_t limit = 10) {
  Problem p;
  p.problem_path = "/d/p.txt";
  p.start_sfen = INITIAL;
  p.target_sfen = TARGET;
  p.max_depth = 4;
  p.limit = limit;
  p.mode = mode;
  p.fixed_rfs = {77, 13};
  EXPECT_FALSE(p.start.set_sfen(p.start_sfen));
  EXPECT_FALSE(p.target.set_sfen(p.target_sfen));
  return p;
}

Json members_of(const Problem& p) {
  return problem_members(p.start_sfen, p.target_sfen, p.max_depth, p.limit, p.margin, p.fixed_rfs,
                         p.mode == SearchMode::COMPLETE, search_order_name(p));
}

std::vector<Solution> solutions_of(const std::vector<std::vector<std::string>>& lines) {
  std::vector<Solution> solutions;
  for (const auto& line : lines) {
    shogi::Position board = shogi::testing::position(INITIAL);
    solutions.emplace_back();
    for (const std::string& usi : line) {
      solutions.back().push_back(shogi::testing::usi_move(board, usi));
      board.make_move(solutions.back().back());
    }
  }
  return solutions;
}

// The message of the InputError `f` throws; "accepted" when it throws none.
std::string refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const InputError& e) {
    return e.what();
  }
  return "accepted";
}

// `text` with its first `from` replaced by `to`; fails the test when `from` is not there.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// ---- The problem's saved members ----

TEST(SavedProblemTest, MembersSortTheFixedSquaresAndNameOnlyWhatDiffersFromTheDefault) {
  Problem p = sample(SearchMode::DEFAULT);
  EXPECT_EQ(members_of(p).dump(),
            "{\"start_sfen\":\"" + std::string(INITIAL) + "\",\"target_sfen\":\"" + TARGET +
                "\",\"max_depth\":4,\"limit\":10,\"margin\":0,\"fixed_pieces\":[13,77]}");
  p.mode = SearchMode::COMPLETE;
  p.extras.check = IntendedLine{"/d/p.kif", {}};
  EXPECT_EQ(search_order_name(p), "intended_line_first");
  const Json complete = members_of(p);
  EXPECT_EQ(complete.at("search_mode"), "complete");
  EXPECT_EQ(complete.at("search_order"), "intended_line_first");
  EXPECT_TRUE(problem_mismatches(&complete, p).empty());
  // A check's state names its intended line, and is another problem's for any other line, or
  // when it names none.
  p.extras.check->record.moves = solutions_of({{"7g7f", "3c3d"}}).front();
  const Json saved = saved_problem_members(p);
  EXPECT_EQ(saved.at("intended_line"), Json::array({"7g7f", "3c3d"}));
  EXPECT_TRUE(problem_mismatches(&saved, p).empty());
  EXPECT_EQ(problem_mismatches(&complete, p), std::vector<std::string>{"intended_line"});
  p.extras.check->record.moves = solutions_of({{"2g2f", "3c3d"}}).front();
  EXPECT_EQ(problem_mismatches(&saved, p), std::vector<std::string>{"intended_line"});
}

TEST(SavedProblemTest, MismatchesNameEveryMemberThatDiffers) {
  const Problem p = sample(SearchMode::DEFAULT);
  Problem complete = sample(SearchMode::COMPLETE);
  const Json saved = members_of(p);
  const struct {
    const char* what;
    std::function<void(Json&)> change;
    const Problem& problem;
    std::vector<std::string> expected;
  } cases[] = {
      {"the same", [](Json&) {}, p, {}},
      {"fixed squares in another order", [](Json& j) { j["fixed_pieces"] = {77, 13}; }, p, {}},
      {"a depth written as a float", [](Json& j) { j["max_depth"] = 4.0; }, p, {}},
      {"start", [](Json& j) { j["start_sfen"] = TARGET; }, p, {"start_sfen"}},
      {"target", [](Json& j) { j["target_sfen"] = 7; }, p, {"target_sfen"}},
      {"depth and limit", [](Json& j) { j["max_depth"] = 5;
         j["limit"] = "10";
       }, p, {"max_depth", "limit"}},
      {"margin", [](Json& j) { j.erase("margin"); }, p, {"margin"}},
      {"fixed squares", [](Json& j) { j["fixed_pieces"] = {13}; }, p, {"fixed_pieces"}},
      {"fixed squares absent", [](Json& j) { j.erase("fixed_pieces"); }, p, {"fixed_pieces"}},
      {"a fixed square not a number", [](Json& j) { j["fixed_pieces"] = {13, "77"}; }, p, {"fixed_pieces"}},
      {"a complete search's file in the default search", [](Json& j) { j["search_mode"] = "complete"; }, p,
       {"search_mode"}},
      {"a default search's file in the complete search", [](Json&) {}, complete, {"search_mode"}},
      {"an order of its own", [](Json& j) { j["search_order"] = "intended_line_first"; }, p, {"search_order"}},
  };
  for (const auto& c : cases) {
    Json changed = saved;
    c.change(changed);
    EXPECT_EQ(problem_mismatches(&changed, c.problem), c.expected) << c.what;
  }
  const std::vector<std::string> all = {"start_sfen", "target_sfen", "max_depth", "limit",
                                        "margin",     "fixed_pieces"};
  EXPECT_EQ(problem_mismatches(nullptr, p), all) << "no problem member at all";
  const Json not_an_object = Json::array();
  EXPECT_EQ(problem_mismatches(&not_an_object, p), all);
}

TEST(SavedProblemTest, SavedSolutionsMustBeOnesTheSearchCouldHaveFound) {
  const Problem p = sample(SearchMode::DEFAULT);
  EXPECT_EQ(saved_solutions(LINES, p, "再開用ファイル"), solutions_of(LINES));
  const std::string bad = "再開用ファイルの solutions が正しくありません: 解 #";
  const std::pair<std::vector<std::vector<std::string>>, std::string> cases[] = {
      {{LINES[0], {"7g7f", "3c3d", "8h2b+", "5a5a"}}, bad + "2 の "},
      {{{"7g7f", "3c3d"}}, bad + "1 の手数が 2 手です（MAX_DEPTH は 4 手）"},
      {{{"7g7f", "3c3d", "2g2f", "8c8d"}}, bad + "1 は指定局面に到達しません"},
      {{LINES[1], LINES[0], LINES[1]}, bad + "3 は解 #1 と同じです"},
  };
  for (const auto& [lines, expected] : cases)
    EXPECT_EQ(refusal([&] { saved_solutions(lines, p, "再開用ファイル"); }).rfind(expected, 0), 0u) << expected;
}

// ---- The resume file ----

TEST(ResumeFileTest, WhatIsWrittenReadsBackAndIsWrittenAgainTheSame) {
  EXPECT_EQ(resume_path_for("/d/a.b.txt"), std::filesystem::path("/d/a.b_resume.json"));
  const struct {
    SearchMode mode;
    int64_t completed;
    std::optional<UnitProgress> units;
    int64_t settled;  // the saved solutions the resumed search will not meet again
  } cases[] = {
      {SearchMode::DEFAULT, 7, std::nullopt, 2},
      // Every first move finished: both solutions are the answer's.
      {SearchMode::COMPLETE, 30, UnitProgress{30, {}, 1.0}, 2},
      // The first first move begun and open from its first reply: nothing is settled.
      {SearchMode::COMPLETE, 0, UnitProgress{1, {{{0, 0}, ALL}}, 0.25}, 0},
  };
  for (const auto& c : cases) {
    const Problem p = sample(c.mode);
    const std::string text = resume_file_text(members_of(p), c.completed, solutions_of(LINES), c.units);
    SavedState state = resume_state(parse_resume_text(text, "p_resume.json"), p);
    EXPECT_TRUE(state.mismatches.empty());
    EXPECT_EQ(state.point.first_move_index, c.completed);
    EXPECT_EQ(state.lines, LINES);
    EXPECT_EQ(state.point.units, c.units);
    EXPECT_EQ(settle_saved_state(state, p), c.settled);
    EXPECT_EQ(state.point.previous_solutions, solutions_of(LINES));
    EXPECT_EQ(resume_file_text(members_of(p), state.point.first_move_index, state.point.previous_solutions,
                               state.point.units),
              text);
  }
}

TEST(ResumeFileTest, TheDefaultSearchReadsNoFinerStateAndAnAbsentCountIsNone) {
  const Problem complete = sample(SearchMode::COMPLETE);
  const std::string text = resume_file_text(members_of(complete), 0, {}, UnitProgress{1, {{{0, 0}, ALL}}, 0.5});
  Problem p = sample(SearchMode::DEFAULT);
  const std::string as_default = replaced(text, ",\n    \"search_mode\": \"complete\"", "");
  const SavedState state = resume_state(parse_resume_text(as_default, "p_resume.json"), p);
  EXPECT_TRUE(state.mismatches.empty());
  EXPECT_FALSE(state.point.units);
  const SavedState bare = resume_state(Json{{"problem", members_of(p)}}, p);
  EXPECT_EQ(bare.point.first_move_index, 0);
  EXPECT_TRUE(bare.lines.empty());
}

TEST(ResumeFileTest, DamagedTextIsRefusedWithWhatIsWrong) {
  const Problem p = sample(SearchMode::DEFAULT);
  const Problem complete = sample(SearchMode::COMPLETE);
  const std::string good = resume_file_text(members_of(p), 7, solutions_of(LINES), std::nullopt);
  const std::string with_units =
      resume_file_text(members_of(complete), 5, solutions_of(LINES), UnitProgress{6, {{{5, 0}, ALL}}, 0.2});
  const std::string count = "再開用ファイルの completed_first_moves が 0 から 30 までの整数ではありません: ";
  const std::string solutions = "再開用ファイルの solutions が正しくありません: ";
  const struct {
    std::string text;
    const Problem& problem;
    std::string expected;  // the message's beginning
  } cases[] = {
      {"\xEF\xBB\xBF" + good, p, "再開用ファイルの先頭にBOMがあります: p_resume.json"},
      {replaced(good, "lnsgkg1nl", "\xFF"), p, "再開用ファイルが UTF-8 ではありません: p_resume.json"},
      {replaced(good, "Bb 5", "\xE7\x9B"), p, "再開用ファイルが UTF-8 ではありません: p_resume.json"},
      {good.substr(0, good.size() / 2), p, "再開用ファイルを JSON として読めません: p_resume.json: "},
      {"", p, "再開用ファイルを JSON として読めません: p_resume.json: "},
      {replaced(good, "\"completed_first_moves\": 7", "\"completed_first_moves\": 1e400"), p,
       "再開用ファイルを JSON として読めません: p_resume.json: "},
      {replaced(good, "\"completed_first_moves\": 7", "\"completed_first_moves\": -1"), p, count + "-1"},
      {replaced(good, "\"completed_first_moves\": 7", "\"completed_first_moves\": 31"), p, count + "31"},
      {replaced(good, "\"completed_first_moves\": 7", "\"completed_first_moves\": 2.5"), p, count + "2.5"},
      {replaced(good, "\"completed_first_moves\": 7", "\"completed_first_moves\": \"7\""), p, count + "\"7\""},
      {replaced(good, "\"completed_first_moves\": 7", "\"completed_first_moves\": 18446744073709551615"), p,
       count + "18446744073709551615"},
      {replaced(good, "\"solutions\": [", "\"solutions\": 3, \"x\": ["), p, solutions + "配列ではありません"},
      {replaced(good, "\"solutions\": [", "\"solutions\": [3, "), p, solutions + "解が配列ではありません"},
      {replaced(good, "\"7g7f\"", "77"), p, solutions + "指し手が文字列ではありません"},
      {replaced(with_units, "\"begun_first_moves\": 6", "\"begun_first_moves\": 4"), complete,
       "再開用ファイルが壊れています（検査値が内容と合いません）"},
      {replaced(with_units, "\"format\": 2", "\"format\": 3"), complete,
       "再開用ファイルの progress が正しくありません: この版が読めない形式です（format 3）"},
  };
  for (const auto& c : cases) {
    const std::string why = refusal([&] { resume_state(parse_resume_text(c.text, "p_resume.json"), c.problem); });
    EXPECT_EQ(why.rfind(c.expected, 0), 0u) << why << "\n  expected: " << c.expected;
  }
}

TEST(ResumeFileTest, SavedStateIsCheckedAgainstTheProblem) {
  const Problem p = sample(SearchMode::DEFAULT);
  const Problem complete = sample(SearchMode::COMPLETE);
  // A foreign file: only the members are compared, nothing more is read (its count is bad too).
  Problem other = sample(SearchMode::DEFAULT);
  other.max_depth = 6;
  const std::string foreign = resume_file_text(members_of(other), 99, {}, std::nullopt);
  EXPECT_EQ(resume_state(parse_resume_text(foreign, "p_resume.json"), p).mismatches,
            std::vector<std::string>{"max_depth"});

  const auto settle = [](const std::string& text, const Problem& problem) {
    SavedState state = resume_state(parse_resume_text(text, "p_resume.json"), problem);
    return settle_saved_state(state, problem);
  };
  const std::string twice = resume_file_text(members_of(p), 0, solutions_of({LINES[0], LINES[0]}), std::nullopt);
  EXPECT_EQ(refusal([&] { settle(twice, p); }), "再開用ファイルの solutions が正しくありません: 解 #2 は解 #1 と同じです");

  // The finer state's units: written with a fitting check value, refused on what they name.
  const auto units_refusal = [&](int64_t completed, const UnitProgress& units) {
    return refusal([&] { settle(resume_file_text(members_of(complete), completed, {}, units), complete); });
  };
  EXPECT_EQ(units_refusal(5, UnitProgress{3, {}, 0.1}),
            "再開用ファイルの begun_first_moves が 5 から 30 までの整数ではありません: 3");
  EXPECT_EQ(units_refusal(5, UnitProgress{31, {}, 0.1}),
            "再開用ファイルの begun_first_moves が 5 から 30 までの整数ではありません: 31");
  EXPECT_EQ(units_refusal(0, UnitProgress{2, {{{0, 99}, ALL}}, 0.1}).rfind("再開用ファイルの units_left が正しくありません: ", 0),
            0u);
  EXPECT_EQ(units_refusal(1, UnitProgress{2, {{{0, 0}, ALL}}, 0.1}).rfind("再開用ファイルの units_left が正しくありません: ", 0),
            0u)
      << "a unit of a first move already finished";
}

// ---- The unit progress inside both files ----

TEST(UnitProgressFileTest, WhatIsWrittenReadsBackAndIsCheckedAgainstTheSolutions) {
  const UnitProgress units{12, {{{3, 5, 0}, ALL}, {{3, 7, 2}, 14}}, 0.4183};
  const Json solutions = {{"7g7f", "3c3d"}};
  Json progress = {{"completed_first_moves", 3}};
  put_unit_progress(progress, units, solutions);
  EXPECT_EQ(progress.dump(),
            "{\"completed_first_moves\":3,\"format\":2,\"begun_first_moves\":12,\"units_left\":[[3,5,0,65535],[3,7,2,14]],"
            "\"done\":0.4183,\"check\":\"" +
                unit_progress_check(units, solutions) + "\"}");
  EXPECT_EQ(read_unit_progress(progress, solutions, "部分ファイル"), units);
  EXPECT_FALSE(read_unit_progress(Json{{"completed_first_moves", 3}}, solutions, "部分ファイル"))
      << "only the coarse state";

  const std::string bad = "部分ファイルの progress が正しくありません: ";
  const std::pair<std::function<void(Json&)>, std::string> cases[] = {
      {[](Json& j) { j["format"] = 1; }, bad + "この版が読めない形式です（format 1）"},
      {[](Json& j) { j["format"] = "2"; }, bad + "この版が読めない形式です（format \"2\"）"},
      {[](Json& j) { j.erase("begun_first_moves"); }, bad + "begun_first_moves が 0 から 65535 までの整数ではありません"},
      {[](Json& j) { j["begun_first_moves"] = 65536; }, bad + "begun_first_moves が 0 から 65535 までの整数ではありません"},
      {[](Json& j) { j["units_left"] = 3; }, bad + "units_left が配列ではありません"},
      {[](Json& j) { j["units_left"][0] = {3, 5}; }, bad + "units_left の要素が3つ以上の整数の配列ではありません"},
      {[](Json& j) { j["units_left"][1][2] = -2; }, bad + "units_left に 0 から 65535 までの整数でない値があります: -2"},
      {[](Json& j) { j["units_left"][1][3] = 65536; }, bad + "units_left に 0 から 65535 までの整数でない値があります: 65536"},
      {[](Json& j) { j["done"] = 1.5; }, bad + "done が 0 から 1 までの数ではありません"},
      {[](Json& j) { j.erase("done"); }, bad + "done が 0 から 1 までの数ではありません"},
      {[](Json& j) { j["check"] = "0000000000000000"; }, "部分ファイルが壊れています（検査値が内容と合いません）"},
      {[](Json& j) { j.erase("check"); }, "部分ファイルが壊れています（検査値が内容と合いません）"},
      {[](Json& j) { j["units_left"].erase(1); }, "部分ファイルが壊れています（検査値が内容と合いません）"},
      {[](Json& j) { j["begun_first_moves"] = 13; }, "部分ファイルが壊れています（検査値が内容と合いません）"},
  };
  for (const auto& [change, expected] : cases) {
    Json changed = progress;
    change(changed);
    EXPECT_EQ(refusal([&] { read_unit_progress(changed, solutions, "部分ファイル"); }), expected);
  }
  EXPECT_EQ(refusal([&] { read_unit_progress(progress, Json{{"7g7f", "3c3e"}}, "部分ファイル"); }),
            "部分ファイルが壊れています（検査値が内容と合いません）")
      << "a solution changed after the state was written";
}

// ---- The part file read against the problem ----

TEST(PartFileTest, StateOfAPartIsItsOwnAndSettlesTheSolutionsOfItsCompletedUnits) {
  Problem p = sample(SearchMode::COMPLETE);
  p.part = SearchPart{2, 3, 0};
  PartFile f;
  f.problem = members_of(p);
  f.index = 2;
  f.count = 3;
  f.total_units = 30;
  f.completed_units = 1;
  // Unit 2 is the part's first (completed); unit 5 its second (not yet).
  f.solutions = {{2, LINES[0]}, {5, LINES[1]}};
  const PartFile back = parse_part_file(part_file_text(f));
  SavedState state = part_state(back, p);
  EXPECT_TRUE(state.mismatches.empty());
  EXPECT_EQ(state.lines, LINES);
  EXPECT_EQ(state.point.units_done, 1);
  EXPECT_EQ(state.settled, 1);
  EXPECT_EQ(settle_saved_state(state, p), 1);
  EXPECT_EQ(state.point.previous_solutions, solutions_of(LINES));

  p.part = SearchPart{1, 3, 0};
  EXPECT_EQ(part_state(back, p).mismatches, std::vector<std::string>{"part"});
  p.part = SearchPart{2, 4, 0};
  p.limit = 3;
  EXPECT_EQ(part_state(back, p).mismatches, (std::vector<std::string>{"limit", "part"}));
}

// ---- The failure facts ----

TEST(FailureFactsFileTest, BytesAreLaidOutAsDocumentedAndEveryDamageIsPassedOver) {
  ExactFailureTable table(16);
  TableCounters counters;
  table.record(0x0123456789ABCDEFull, 4, counters);
  std::string bytes;
  ASSERT_TRUE(put_failure_facts(
      [&](std::string_view piece) {
        bytes += piece;
        return true;
      },
      42, table));
  // Magic, fingerprint, one (key, depth set) pair, the count, the check value: 8 bytes each.
  ASSERT_EQ(bytes.size(), 8u * 6);
  EXPECT_EQ(bytes.substr(0, 8), "QNLRFCT2");
  EXPECT_EQ(bytes.substr(8, 8), std::string("\x2A\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(bytes.substr(32, 8), std::string("\x01\0\0\0\0\0\0\0", 8));
  std::vector<uint64_t> written;
  table.for_each_fact([&](uint64_t key, uint64_t depths) { written.insert(written.end(), {key, depths}); });
  const auto facts = parse_failure_facts(bytes, 42);
  ASSERT_TRUE(facts);
  EXPECT_EQ(*facts, written);
  EXPECT_FALSE(put_failure_facts([](std::string_view) { return false; }, 42, table)) << "a write that failed";

  std::string magic = bytes, depths = bytes, count = bytes, check = bytes;
  magic[0] = 'X';
  depths[24] ^= 0x01;
  count[32] = 2;
  check[47] ^= 0x80;
  const std::pair<std::string, const char*> cases[] = {
      {magic, "another magic"},   {depths, "a changed depth set"}, {count, "a count that is not the facts'"},
      {check, "a changed check"}, {bytes.substr(0, 40), "cut"},    {bytes + std::string(16, '\0'), "grown"},
      {"", "empty"},
  };
  for (const auto& [damaged, what] : cases) EXPECT_FALSE(parse_failure_facts(damaged, 42)) << what;
  EXPECT_FALSE(parse_failure_facts(bytes, 43)) << "another problem's";
}

}  // namespace
}  // namespace quenlor
