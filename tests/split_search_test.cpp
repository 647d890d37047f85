// A complete search split into parts and merged gives the single run's answer: the same
// solutions in the same order, the same first LIMIT, hence the same verdict; and a merge
// refuses part files that are damaged or do not make up the whole search.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/config.h"
#include "file_test_util.h"
#include "saved/part_file.h"
#include "parallel/search_parts.h"
#include "shogi_test_util.h"
#include "split_search_util.h"
#include "support/errors.h"
#include "support/version.h"

namespace quenlor {
namespace {

using shogi::testing::INITIAL;
using shogi::testing::play;
using shogi::testing::position;
using namespace quenlor::testing;

struct SmallProblem {
  const char* start;
  std::vector<std::string> line;  // one solution; the target is where it ends
  std::vector<int> fixed;
};

// Problems with several solutions, spread over different first moves and units.
const SmallProblem SMALL_PROBLEMS[] = {
    {INITIAL, {"7g7f", "3c3d", "2g2f", "8c8d"}, {}},
    {INITIAL, {"7g7f", "3c3d", "8h2b+", "3a2b"}, {}},
    {"4k4/9/9/9/9/9/9/9/4K4 b - 1", {"5i5h", "5a5b", "5h5g", "5b5c", "5g5f", "5c5d"}, {}},
    {"4k4/9/9/9/9/9/9/9/4K4 b - 1", {"5i5h", "5a5b", "5h5g", "5b5c", "5g5f", "5c5d"}, {47, 63}},
    {"4k4/9/9/9/9/9/9/9/4K4 b 2P 1", {"P*5e", "5a5b", "5e5d", "5b4b", "P*6f"}, {}},
    {"4k4/9/9/4p4/9/4P4/9/9/4K4 b - 1", {"5f5e", "5a4b", "5e5d", "4b5b", "5i5h"}, {}},
};

class SplitSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config::output_level = -1;
    dir_ = own_temp_path("quenlor_split_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    config::output_level = 1;
    std::filesystem::remove_all(dir_);
  }

  Problem small(const SmallProblem& sp, int64_t limit) {
    shogi::Position target = position(sp.start);
    play(target, sp.line);
    return split_problem(dir_, "p.txt", sp.start, target.sfen(), int64_t(sp.line.size()), limit, sp.fixed);
  }

  void clear_parts() {
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(entry.path());
  }

  std::filesystem::path dir_;
};

TEST_F(SplitSearchTest, MergedPartsGiveTheSingleRunsSolutionsInOrder) {
  for (const SmallProblem& sp : SMALL_PROBLEMS) {
    for (const int64_t limit : {1, 10}) {
      const Problem p = small(sp, limit);
      const SearchResult single = single_run(p);
      ASSERT_FALSE(single.interrupted);
      ASSERT_GE(single.solutions.size(), 1u);
      for (const int64_t n : {1, 3, 8}) {
        clear_parts();
        const MergedParts merged = parts_merged(p, n);
        EXPECT_EQ(usi_lines(merged.result.solutions), usi_lines(single.solutions))
            << sp.start << " " << sp.line.size() << " plies, limit " << limit << ", " << n << " parts";
        EXPECT_EQ(merged.count, n);
        EXPECT_EQ(merged.result.stats.threads, n);
        EXPECT_DOUBLE_EQ(merged.elapsed_seconds, 0.5 * double(n));
      }
    }
  }
}

// Several solutions in one problem, LIMIT below their number: the merge keeps the single
// run's first ones, not the first of each part.
TEST_F(SplitSearchTest, LimitKeepsTheFirstSolutionsOfTheWholeOrder) {
  const Problem p = small(SMALL_PROBLEMS[2], 3);
  const Problem all = small(SMALL_PROBLEMS[2], 10);
  const SearchResult every = single_run(all);
  ASSERT_GT(every.solutions.size(), 3u);
  const MergedParts merged = parts_merged(p, 3);
  const auto lines = usi_lines(every.solutions);
  EXPECT_EQ(usi_lines(merged.result.solutions), decltype(lines)(lines.begin(), lines.begin() + 3));
}

// The parts' units are the whole list dealt out in turn, and every solution is numbered by the
// unit its first moves name.
TEST_F(SplitSearchTest, PartsTakeEveryNthUnitAndNumberTheirSolutionsByUnit) {
  Problem p = small(SMALL_PROBLEMS[2], 10);
  const std::vector<WorkUnit> units = complete_search_units(p.start, p.target, split_request(p));
  ASSERT_GT(units.size(), 8u);
  int64_t listed = 0;
  for (int64_t k = 1; k <= 3; ++k) {
    SearchRequest request = split_request(p);
    request.part = SearchPart{k, 3, 0};
    shogi::Position start = p.start, target = p.target;
    const SearchResult r = find_all_paths_to_target(start, target, request);
    EXPECT_EQ(r.part.total_units, int64_t(units.size()));
    listed += r.part.part_units;
    ASSERT_EQ(r.part.solution_units.size(), r.solutions.size());
    for (std::size_t i = 0; i < r.solutions.size(); ++i) {
      EXPECT_EQ((r.part.solution_units[i] - k) % 3, 0);
      EXPECT_EQ(unit_of(r.solutions[i], units), r.part.solution_units[i]);
    }
  }
  EXPECT_EQ(listed, int64_t(units.size()));
}

// A part resumed after its first units gets the rest: with the solutions it saved it ends as
// the uninterrupted part.
TEST_F(SplitSearchTest, ResumedPartEndsWithTheUninterruptedPartsList) {
  const Problem p = small(SMALL_PROBLEMS[2], 10);
  SearchRequest request = split_request(p);
  request.part = SearchPart{2, 3, 0};
  shogi::Position start = p.start, target = p.target;
  const SearchResult whole = find_all_paths_to_target(start, target, request);
  ASSERT_GE(whole.solutions.size(), 2u);
  // Resume after the part's first unit that holds solutions, with that unit's solutions.
  const int64_t first_unit = whole.part.solution_units[0];
  request.part->units_done = (first_unit - 2) / 3 + 1;
  for (std::size_t i = 0; i < whole.solutions.size() && whole.part.solution_units[i] == first_unit; ++i)
    request.previous_solutions.push_back(whole.solutions[i]);
  ASSERT_LT(request.previous_solutions.size(), whole.solutions.size());
  start = p.start;
  target = p.target;
  const SearchResult resumed = find_all_paths_to_target(start, target, request);
  EXPECT_EQ(usi_lines(resumed.solutions), usi_lines(whole.solutions));
  EXPECT_EQ(resumed.part.solution_units, whole.part.solution_units);
}

// Threads interrupted save every solution found, also those of units after one still running:
// the resumed part finds them again in their place instead of counting them twice, and under
// LIMIT drops the ones that earlier solutions push out.
TEST_F(SplitSearchTest, ResumedPartPutsSavedSolutionsOfUnfinishedUnitsBackInPlace) {
  const Problem p = small(SMALL_PROBLEMS[2], 10);
  SearchRequest request = split_request(p);
  request.part = SearchPart{1, 1, 0};
  shogi::Position start = p.start, target = p.target;
  const SearchResult whole = find_all_paths_to_target(start, target, request);
  const std::vector<int64_t>& units = whole.part.solution_units;
  ASSERT_GE(whole.solutions.size(), 3u);
  ASSERT_NE(units.front(), units.back()) << "the solutions must lie in two units at least";
  // Interrupted with nothing finished, after the first solution and the last were found.
  request.previous_solutions = {whole.solutions.front(), whole.solutions.back()};
  for (const int64_t limit : {int64_t(whole.solutions.size()) - 1, int64_t(whole.solutions.size())}) {
    request.limit = limit;
    start = p.start;
    target = p.target;
    const SearchResult resumed = find_all_paths_to_target(start, target, request);
    const std::vector<Solution> expected(whole.solutions.begin(), whole.solutions.begin() + limit);
    EXPECT_EQ(usi_lines(resumed.solutions), usi_lines(expected)) << "limit " << limit;
  }
}

std::string failure_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const SetupFailure& e) {
    EXPECT_EQ(e.prefix, "統合エラー");
    return e.reason;
  }
  return "(no failure)";
}

// A part file whose solutions were tampered with, or written under another unit list, is
// refused by the checks that rebuild its solutions and their units.
TEST_F(SplitSearchTest, MergeRefusesSolutionsThatAreNotThePartsOwn) {
  Problem p = small(SMALL_PROBLEMS[0], 10);
  parts_merged(p, 2);
  const auto path = dir_ / "p_part1of2.json";
  const PartFile good = read_part_file(path);
  ASSERT_FALSE(good.solutions.empty());
  p.merge = true;
  struct Case {
    const char* what;
    std::function<void(PartFile&)> change;
    std::string expected;
  };
  const Case cases[] = {
      {"unit of the other part", [](PartFile& f) { f.solutions[0].unit += 1; },
       "部分ファイル p_part1of2.json の solutions が正しくありません: 解 #1 の単位番号 "},
      {"unit count", [](PartFile& f) { f.total_units += 2; }, "部分ファイル p_part1of2.json の単位の数 "},
      {"illegal move", [](PartFile& f) { f.solutions[0].moves[1] = "5e5d"; },
       "部分ファイル p_part1of2.json の solutions が正しくありません: 解 #1 の "},
      {"short solution", [](PartFile& f) { f.solutions[0].moves.pop_back(); },
       "部分ファイル p_part1of2.json の solutions が正しくありません: 解 #1 の手数が 3 手です"},
      {"finished with no unit done", [](PartFile& f) { f.completed_units = 0; },
       "部分ファイル p_part1of2.json の completed_units 0 がその部分の単位の数 "},
  };
  for (const Case& c : cases) {
    PartFile bad = good;
    c.change(bad);
    std::ofstream(path, std::ios::binary) << part_file_text(bad);
    EXPECT_EQ(failure_of([&] { merge_part_files(p); }).rfind(c.expected, 0), 0u)
        << c.what << ": " << failure_of([&] { merge_part_files(p); });
  }
}

// Counters and times as large as a part file may hold: their sum stays at the largest value
// instead of wrapping to a negative one.
TEST_F(SplitSearchTest, MergedCountersAndTimesSaturate) {
  Problem p = small(SMALL_PROBLEMS[0], 10);
  parts_merged(p, 2);
  for (const char* name : {"p_part1of2.json", "p_part2of2.json"}) {
    PartFile f = read_part_file(dir_ / name);
    f.stats.total_nodes = INT64_MAX;
    f.stats.tt_max_size = INT64_MAX;
    f.stats.threads = INT64_MAX - 1;
    if (f.stats.pruned_by_depth.empty()) f.stats.pruned_by_depth.push_back(0);
    f.stats.pruned_by_depth[0] = INT64_MAX;
    f.elapsed_seconds = 1e12;
    std::ofstream(dir_ / name, std::ios::binary) << part_file_text(f);
  }
  p.merge = true;
  const MergedParts merged = merge_part_files(p);
  EXPECT_EQ(merged.result.stats.total_nodes, INT64_MAX);
  EXPECT_EQ(merged.result.stats.tt_max_size, INT64_MAX);
  EXPECT_EQ(merged.result.stats.threads, INT64_MAX);
  EXPECT_EQ(merged.result.stats.pruned_at(0), INT64_MAX);
  EXPECT_DOUBLE_EQ(merged.elapsed_seconds, 2e12);
}

// Damaged text is refused with what is wrong, never taken in part.
TEST(PartFileTest, DamagedTextIsRefusedWithWhatIsWrong) {
  PartFile f;
  f.problem = {{"max_depth", 4}};
  f.index = 2;
  f.count = 3;
  f.finished = true;
  f.total_units = 30;
  f.solutions = {{5, {"7g7f", "3c3d"}}};
  f.stats.pruned_by_depth = {1, 2};
  const std::string good = part_file_text(f);
  const PartFile back = parse_part_file(good);
  EXPECT_EQ(part_file_text(back), good);

  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string version = "\"version\": \"" + std::string(PROGRAM_VERSION) + "\"";
  const std::pair<std::string, std::string> cases[] = {
      {good.substr(0, good.size() / 2), "JSON として読めません: "},
      {"", "JSON として読めません: "},
      {"[1, 2]", "JSON のオブジェクトではありません"},
      {"\xEF\xBB\xBF" + good, "先頭にBOMがあります"},
      {"{\"problem\": {}, \"part\": \"\xFF\"}", "UTF-8 ではありません"},
      {replaced("\"index\": 2", "\"index\": \"2\""), "part.index が 1 以上の整数ではありません: \"2\""},
      {replaced("\"index\": 2", "\"index\": 4"), "part.index が part.count を超えています: 4/3"},
      {replaced("\"count\": 3", "\"count\": 0"), "part.count が 1 以上の整数ではありません: 0"},
      {replaced("\"finished\": true", "\"finished\": 1"), "progress.finished が true でも false でもありません: 1"},
      {replaced("\"units\": 30", "\"units\": -1"), "progress.units が 0 以上の整数ではありません: -1"},
      {replaced("\"units\": 30", "\"units\": 2.5"), "progress.units が 0 以上の整数ではありません: 2.5"},
      {replaced("\"unit\": 5", "\"unit\": 18446744073709551615"),
       "solutions[0].unit が 0 以上の整数ではありません: 18446744073709551615"},
      {replaced("\"7g7f\"", "77"), "solutions[0].moves の指し手が文字列ではありません: 77"},
      {replaced("\"moves\"", "\"mvs\""), "solutions[0].moves がありません"},
      {replaced("\"solutions\": [", "\"solutions\": [3, "), "solutions[0] がオブジェクトではありません"},
      {replaced("\"problem\": {", "\"problem\": 7, \"x\": {"), "problem がオブジェクトではありません"},
      {replaced("\"statistics\"", "\"stats\""), "statistics がありません"},
      {replaced("\"tt_hits\": 0", "\"tt_hits\": null"), "statistics.tt_hits が 0 以上の整数ではありません: null"},
      {replaced("\"elapsed_seconds\": 0.0", "\"elapsed_seconds\": -1"),
       "statistics.elapsed_seconds が 0 以上の数ではありません: -1"},
      {replaced("\"elapsed_seconds\": 0.0", "\"elapsed_seconds\": 1e300"),
       "statistics.elapsed_seconds が大きすぎます（1e12 秒まで）: 1e+300"},
      {replaced("\"pruned_by_depth\": [", "\"pruned_by_depth\": [\"x\", "),
       "statistics.pruned_by_depth が 0 以上の整数ではありません: \"x\""},
      // Well formed, but not what was written: the check value tells.
      {replaced("\"finished\": true", "\"finished\": false"), "検査値が内容と合いません"},
      {replaced("\"unit\": 5", "\"unit\": 8"), "検査値が内容と合いません"},
      {replaced("\"tt_hits\": 0", "\"tt_hits\": 1"), "検査値が内容と合いません"},
      {replaced("\"check\": \"", "\"kept\": \""), "検査値が内容と合いません"},
      // Another version's file, or one from before part files had a check value.
      {replaced(version, "\"version\": \"0.9\""),
       "別の版（0.9）の Quenlor で書かれています（この版は " + std::string(PROGRAM_VERSION) + "）"},
      {replaced(version + ",", ""), "別の版（版の記載なし）の Quenlor で書かれています"},
  };
  for (const auto& [text, expected] : cases) {
    try {
      parse_part_file(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
  }
}

TEST(PartFileTest, NamesArePartKOfNBesideTheProblem) {
  const std::filesystem::path problem = "/d/a.b.txt";
  EXPECT_EQ(part_path_for(problem, 3, 64), std::filesystem::path("/d/a.b_part3of64.json"));
  EXPECT_TRUE(is_part_file_name(problem, "a.b_part3of64.json"));
  for (const char* other : {"a.b_resume.json", "a_part1of2.json", "a.b_part1of2.json.tmp", "a.b_partxof2.json",
                            "a.b_part1of.json", "xa.b_part1of2.json"})
    EXPECT_FALSE(is_part_file_name(problem, other)) << other;
}

}  // namespace
}  // namespace quenlor
