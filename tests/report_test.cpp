#include <gtest/gtest.h>

#include "app/main_report.h"

namespace quenlor {
namespace {

TEST(ReportTest, ElapsedTimeInWholeUnits) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0.0, "0時間0分0秒"},     {0.999, "0時間0分0秒"},     {59.9, "0時間0分59秒"},
      {60.0, "0時間1分0秒"},    {3725.9, "1時間2分5秒"},    {90061.5, "25時間1分1秒"},
      // Never negative, and a sum of absurd part times stays a number of hours.
      {-7198.0, "0時間0分0秒"},  {-0.5, "0時間0分0秒"},     {1e300, "277777777777時間46分40秒"},
  };
  for (const auto& c : cases) EXPECT_EQ(elapsed_text(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace quenlor
