// The benchmark problems split into 1, 3 and 8 parts and merged, with LIMIT 1 and 10: the
// single run's solutions in its order. These problems have hundreds of units, solutions deep
// in some parts and none in others, and parts that stop at LIMIT. p10 is left out: its parts
// together take minutes, each rebuilding the failure table the single run shares.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/config.h"
#include "file_test_util.h"
#include "app/io_utils.h"
#include "app/main_setup.h"
#include "split_search_util.h"

#ifndef QUENLOR_BENCH_PROBLEMS
#error "QUENLOR_BENCH_PROBLEMS must name the folder of the benchmark problems"
#endif

namespace quenlor {
namespace {

using namespace quenlor::testing;

class SplitBenchProblemTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    config::output_level = -1;
    dir_ = own_temp_path("quenlor_split_bench_" + std::string(GetParam()));
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override {
    config::output_level = 1;
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_P(SplitBenchProblemTest, MergedPartsGiveTheSingleRunsSolutionsInOrder) {
  const auto values = load_kv_file(std::filesystem::path(QUENLOR_BENCH_PROBLEMS) / GetParam());
  const auto start = values.find("START_SFEN");
  for (const int64_t limit : {1, 10}) {
    const Problem p = split_problem(dir_, "p.txt", start == values.end() ? INI_SFEN : start->second,
                                    values.at("TARGET_SFEN"), std::stoll(values.at("MAX_DEPTH")), limit);
    const SearchResult single = single_run(p);
    ASSERT_FALSE(single.solutions.empty());
    for (const int64_t n : {1, 3, 8}) {
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      const MergedParts merged = parts_merged(p, n);
      EXPECT_EQ(usi_lines(merged.result.solutions), usi_lines(single.solutions)) << "limit " << limit << ", " << n << " parts";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Suite, SplitBenchProblemTest,
                         ::testing::Values("p01_opening_4.txt", "p02_bishop_drop_5.txt", "p03_knight_rook_6.txt",
                                           "p04_midgame_6.txt", "p05_pawn_exchange_7.txt",
                                           "p06_two_bishop_drops_6.txt", "p07_promotions_8.txt",
                                           "p08_rook_swing_8.txt", "p09_return_home_8.txt",
                                           "p11_midgame_drops_8.txt", "p12_midgame_drops_10.txt",
                                           "p13_midgame_drops_10b.txt"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

}  // namespace
}  // namespace quenlor
