// The units a saved state names are rebuilt from their keys only when they are units of the
// problem, within the first moves begun, in order and apart: a damaged or foreign state is
// refused rather than skipping work.

#include <gtest/gtest.h>

#include "parallel/work_units.h"
#include "shogi_test_util.h"

namespace quenlor {
namespace {

using shogi::testing::position;
constexpr uint16_t ALL = UnitLeft::ALL_MOVES;

TEST(UnitsLeftTest, RebuildsUnitsOfTheProblemAndRefusesOthers) {
  const shogi::Position start = position(shogi::testing::INITIAL);
  const std::vector<shogi::Move> sorted = sorted_first_moves(start);
  const struct {
    const char* name;
    std::vector<UnitLeft> left;
    const char* refusal;  // nullptr: rebuilt
  } cases[] = {
      {"units in order", {{{0, 0}, ALL}, {{1, 5}, 10}, {{1, 10, 3, 0}, 7}, {{1, 12}, ALL}}, nullptr},
      {"a leaf", {{{1, 2, 3, 4, 0}, 0}}, nullptr},
      {"one inside another", {{{1, 5}, 10}, {{1, 7, 3}, ALL}}, "重なっている"},
      {"out of order", {{{1, 12}, ALL}, {{1, 5}, 10}}, "重なっている"},
      {"a move that is not there", {{{0, 99, 0}, ALL}}, "合法手にありません"},
      {"a range past the moves", {{{0, 99}, ALL}}, "範囲が正しくありません"},
      {"an empty range", {{{0, 3}, 3}}, "範囲が正しくありません"},
      {"a leaf with a range", {{{1, 2, 3, 4, 1}, 2}}, "範囲が正しくありません"},
      {"a first move not begun", {{{5, 0}, ALL}}, "初手の範囲にありません"},
      {"a first move finished", {{{0, 0}, ALL}}, "初手の範囲にありません"},
      {"longer than the problem", {{{1, 2, 3, 4, 5, 0}, ALL}}, "長さ"},
  };
  for (const auto& c : cases) {
    // First moves 0 and 1 begun, except for the case of a finished one.
    const int64_t first = std::string(c.name) == "a first move finished" ? 1 : 0;
    const auto rebuilt = units_from_keys(start, sorted, c.left, first, 2, 4, MoveOrder{});
    if (!c.refusal) {
      const auto* units = std::get_if<std::vector<WorkUnit>>(&rebuilt);
      ASSERT_TRUE(units) << c.name << ": " << std::get<std::string>(rebuilt);
      ASSERT_EQ(units->size(), c.left.size());
      for (std::size_t i = 0; i < units->size(); ++i) {
        EXPECT_EQ((*units)[i].key, c.left[i].key) << c.name;
        EXPECT_EQ((*units)[i].prefix.size() + 1, c.left[i].key.size()) << c.name;
        EXPECT_EQ(line_key(start, sorted, (*units)[i].prefix, MoveOrder{}), UnitKey(c.left[i].key.begin(), c.left[i].key.end() - 1));
      }
      continue;
    }
    const auto* why = std::get_if<std::string>(&rebuilt);
    ASSERT_TRUE(why) << c.name << " was rebuilt";
    EXPECT_NE(why->find(c.refusal), std::string::npos) << c.name << ": " << *why;
  }
}

TEST(UnitsLeftTest, TellsWhetherALineLiesInsideTheUnits) {
  const shogi::Position start = position(shogi::testing::INITIAL);
  const std::vector<shogi::Move> sorted = sorted_first_moves(start);
  const std::vector<UnitLeft> left = {{{1, 5}, 10}, {{1, 12, 4}, ALL}, {{2, 3, 4, 5, 0}, 0}};
  const auto units = std::get<std::vector<WorkUnit>>(units_from_keys(start, sorted, left, 0, 3, 4, MoveOrder{}));
  EXPECT_TRUE(inside_units({1, 5, 0, 0}, units, 4));
  EXPECT_TRUE(inside_units({1, 9, 7, 7}, units, 4));
  EXPECT_FALSE(inside_units({1, 10, 0, 0}, units, 4));
  EXPECT_FALSE(inside_units({1, 4, 9, 9}, units, 4));
  EXPECT_TRUE(inside_units({1, 12, 4, 0}, units, 4));
  EXPECT_FALSE(inside_units({1, 12, 3, 9}, units, 4));
  EXPECT_TRUE(inside_units({2, 3, 4, 5}, units, 4));
  EXPECT_FALSE(inside_units({2, 3, 4, 6}, units, 4));
}

}  // namespace
}  // namespace quenlor
