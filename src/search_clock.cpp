#include "search_clock.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace quenlor {

namespace {

// The share of the work this run must have done before its pace says anything.
constexpr double SHARE_FOR_ESTIMATE = 0.01;

std::string hours_minutes_seconds(double seconds) {
  const auto s = int64_t(seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%lld時間%02lld分%02lld秒", (long long)(s / 3600), (long long)(s / 60 % 60),
                (long long)(s % 60));
  return text;
}

// Rounded up to whole minutes: an estimate this rough has no seconds.
std::string hours_minutes(double seconds) {
  const auto m = int64_t(std::ceil(seconds / 60.0));
  char text[64];
  std::snprintf(text, sizeof text, "%lld時間%02lld分", (long long)(m / 60), (long long)(m % 60));
  return text;
}

}  // namespace

std::string search_clock_text(double seconds, double done, double done_at_start) {
  std::string text = "　探索時間：" + hours_minutes_seconds(seconds);
  const double this_run = done - done_at_start;
  if (this_run >= SHARE_FOR_ESTIMATE && done < 1.0 && seconds > 0)
    text += "　残り約" + hours_minutes(seconds * (1.0 - done) / this_run);
  // Blanks over the end of a longer line before: the line is rewritten in place.
  return text + "  ";
}

std::string SearchClock::progress_text(double done) const {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  return search_clock_text(seconds, done, done_at_start_);
}

}  // namespace quenlor
