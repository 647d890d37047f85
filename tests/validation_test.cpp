/*
 * Checks which inputs the king count and the two-digit square parser accept, and for most refusals
 * the exact InputError text.
 */
#include <gtest/gtest.h>

#include "support/errors.h"
#include "walk/validation.h"

namespace quenlor {
namespace {

TEST(ValidationTest, KingCountsOfTheBoardField) {
  EXPECT_NO_THROW(validate_sfen_has_king("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"));
  EXPECT_NO_THROW(validate_sfen_has_king("4k4/9/9/9/9/9/9/9/4K4 b Kk 1"));  // hands are not counted
  try {
    // The last rank, 3KK4, holds two upper-case kings, hence 先手=2, while the lone k gives 後手=1.
    validate_sfen_has_king("4k4/9/9/9/9/9/9/9/3KK4 b - 1");
    FAIL();
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "双方ちょうど1枚の玉を含む必要があります。:\n先手=2, 後手=1\nsfen=4k4/9/9/9/9/9/9/9/3KK4 b - 1");
  }
  EXPECT_THROW(validate_sfen_has_king("9/9/9/9/9/9/9/9/4K4 b - 1"), InputError);
}

TEST(ValidationTest, TwoDigitSquares) {
  EXPECT_EQ(validate_two_digits(77), std::make_pair(7, 7));
  EXPECT_EQ(validate_two_digits(19), std::make_pair(1, 9));
  // 70 and 10 do have two digits but fail on the zero, so they get the range message instead.
  const struct {
    long long x;
    const char* reason;
  } cases[] = {
      {7, "2桁の数字ではありません: 7"},     {100, "2桁の数字ではありません: 100"},
      {-13, "2桁の数字ではありません: -13"}, {0, "2桁の数字ではありません: 0"},
      {70, "筋段が範囲外です: 70"},           {10, "筋段が範囲外です: 10"},
  };
  for (const auto& c : cases) {
    try {
      validate_two_digits(c.x);
      // Unlike FAIL, this lets the loop go on to the remaining cases.
      ADD_FAILURE() << c.x;
    } catch (const InputError& e) {
      EXPECT_STREQ(e.what(), c.reason);
    }
  }
}

}  // namespace
}  // namespace quenlor
