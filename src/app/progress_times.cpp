/*
 * Formats the elapsed time and the estimated time left for one progress line.
 */
#include "app/progress_times.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace quenlor {

namespace {

std::string hours_minutes_seconds(double seconds) {
  // The fraction is cut off: 65.9 becomes 65 and gives 0, 01 and 05.
  const auto s = int64_t(seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%lld時間%02lld分%02lld秒", (long long)(s / 3600), (long long)(s / 60 % 60),
                (long long)(s % 60));
  return text;
}

// Rounded up to whole minutes: an estimate this rough has no seconds.
std::string hours_minutes(double seconds) {
  // 421 seconds are just over 7 minutes, so 8; 3600 give 60, shown as 1 hour 00.
  const auto m = int64_t(std::ceil(seconds / 60.0));
  char text[64];
  std::snprintf(text, sizeof text, "%lld時間%02lld分", (long long)(m / 60), (long long)(m % 60));
  return text;
}

}  // namespace

std::string progress_times_text(double seconds, double seconds_left) {
  std::string text = "　探索時間：" + hours_minutes_seconds(seconds);
  if (seconds_left >= 0) text += "　残り約" + hours_minutes(seconds_left);
  return text + "  ";
}

}  // namespace quenlor
