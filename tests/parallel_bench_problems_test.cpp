// The benchmark problems in the complete search: on 2 and 4 threads, with LIMIT 1, 3 and 10,
// the same solutions in the same order as on one thread. These searches are large enough for
// units to be split while they run and for LIMIT to stop walkers far ahead.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/io_utils.h"
#include "search/search.h"
#include "shogi/notation.h"

#ifndef QUENLOR_BENCH_PROBLEMS
#error "QUENLOR_BENCH_PROBLEMS must name the folder of the benchmark problems"
#endif

namespace quenlor {
namespace {

// Turns solutions into move texts, keeping their order, so that EXPECT_EQ compares both moves and
// order and prints readable lines on a mismatch.
std::vector<std::vector<std::string>> usi_lines(const std::vector<Solution>& solutions) {
  std::vector<std::vector<std::string>> out;
  for (const Solution& s : solutions) {
    // Added before its moves, so a solution without moves still takes a place in the list.
    out.emplace_back();
    for (shogi::Move m : s) out.back().push_back(shogi::to_usi(m));
  }
  return out;
}

struct BenchProblem {
  std::string start, target;
  int64_t max_depth = 0;
};

// START_SFEN may be left out and then means the initial position; TARGET_SFEN and MAX_DEPTH must
// be present, since at() throws without them and so fails the test.
BenchProblem read_problem(const std::string& name) {
  const auto values = load_kv_file(std::filesystem::path(QUENLOR_BENCH_PROBLEMS) / name);
  BenchProblem p;
  const auto start = values.find("START_SFEN");
  p.start = start == values.end() ? "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1" : start->second;
  p.target = values.at("TARGET_SFEN");
  p.max_depth = std::stoll(values.at("MAX_DEPTH"));
  return p;
}

SearchResult run(const BenchProblem& p, int64_t limit, int64_t threads) {
  shogi::Position start, target;
  // A false value from set_sfen means the text was accepted. EXPECT is used because ASSERT can
  // only return from a void function, so the search runs even after a failed check here.
  EXPECT_FALSE(start.set_sfen(p.start));
  EXPECT_FALSE(target.set_sfen(p.target));
  SearchRequest request;
  request.max_depth = p.max_depth;
  request.limit = limit;
  request.tt_memory_mb = 64;
  request.mode = SearchMode::COMPLETE;
  request.threads = threads;
  return find_all_paths_to_target(start, target, request);
}

class BenchProblemTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BenchProblemTest, ThreadsFindTheOneThreadSolutionsInOrder) {
  const BenchProblem p = read_problem(GetParam());
  for (const int64_t limit : {1, 3, 10}) {
    const SearchResult one = run(p, limit, 1);
    ASSERT_FALSE(one.interrupted);
    ASSERT_FALSE(one.solutions.empty());
    for (const int64_t threads : {2, 4, 8, 16}) {
      const SearchResult many = run(p, limit, threads);
      EXPECT_EQ(usi_lines(many.solutions), usi_lines(one.solutions))
          << "limit " << limit << ", " << threads << " threads";
      EXPECT_FALSE(many.interrupted);
    }
  }
}

// Test names may hold only letters, digits and underscores, so the lambda cuts the file name at
// the dot: "p01_opening_4.txt" gives p01_opening_4.
INSTANTIATE_TEST_SUITE_P(
    Suite, BenchProblemTest,
    ::testing::Values("p01_opening_4.txt", "p02_bishop_drop_5.txt", "p03_knight_rook_6.txt", "p04_midgame_6.txt",
                      "p05_pawn_exchange_7.txt", "p06_two_bishop_drops_6.txt", "p07_promotions_8.txt",
                      "p08_rook_swing_8.txt", "p09_return_home_8.txt", "p10_rook_12.txt", "p11_midgame_drops_8.txt",
                      "p12_midgame_drops_10.txt", "p13_midgame_drops_10b.txt", "p14_rook_silver_13.txt",
                      "p14_tokin_raids_14.txt", "p15_rook_kings_15.txt", "p15_tokin_raids_rook_drops_16.txt"),
    [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

}  // namespace
}  // namespace quenlor
