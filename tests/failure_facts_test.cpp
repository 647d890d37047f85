// The failure facts kept beside a saved state come back as they were written, for the same
// problem only, and a damaged file is passed over rather than taken.

#include <gtest/gtest.h>

#include <random>

#include <filesystem>
#include <fstream>
#include <set>
#include <utility>


#include "saved/failure_facts_file.h"
#include "walk/exact_failure_table.h"

namespace quenlor {
namespace {

// Collected into an ordered set so that two tables compare by content alone, whatever order each
// one walks its entries in.
std::set<std::pair<uint64_t, uint64_t>> facts_of(const ExactFailureTable& table) {
  std::set<std::pair<uint64_t, uint64_t>> facts;
  table.for_each_fact([&](uint64_t key, uint64_t depths) { facts.emplace(key, depths); });
  return facts;
}

TEST(FailureFactsTest, ComeBackForTheSameProblemOnlyAndNeverDamaged) {
  ExactFailureTable table(16);
  TableCounters counters;
  for (uint64_t key = 1; key <= 5000; ++key) {
    table.record(key * 0x9E3779B97F4A7C15ull, int64_t(key % 9) * 2, counters);
    if (key % 3 == 0) table.record(key * 0x9E3779B97F4A7C15ull, int64_t(key % 7) * 2 + 2, counters);
  }
  const auto written = facts_of(table);
  ASSERT_GT(written.size(), 4000u);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("failure_facts_test_" + std::to_string(std::random_device{}()) + ".facts");
  write_failure_facts(path, 42, table);

  const auto read = read_failure_facts(path, 42);
  ASSERT_TRUE(read);
  ExactFailureTable again(16);
  for (std::size_t i = 0; i < read->size(); i += 2) again.take_fact((*read)[i], (*read)[i + 1]);
  EXPECT_EQ(facts_of(again), written);

  EXPECT_FALSE(read_failure_facts(path, 43)) << "another problem's facts";
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto rewrite = [&](const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return read_failure_facts(path, 42);
  };
  std::string flipped = bytes;
  flipped[bytes.size() / 2] ^= 0x10;
  EXPECT_FALSE(rewrite(flipped)) << "a changed fact";
  EXPECT_FALSE(rewrite(bytes.substr(0, bytes.size() - 16))) << "a cut file";
  EXPECT_FALSE(rewrite(bytes.substr(0, 24) + bytes.substr(40))) << "a fact dropped";
  EXPECT_TRUE(rewrite(bytes));
  std::filesystem::remove(path);
  EXPECT_FALSE(read_failure_facts(path, 42)) << "no file";
}

}  // namespace
}  // namespace quenlor
