#include "parallel/search_clock.h"

namespace quenlor {

namespace {

// The share of the work this run must have done before its pace says anything.
constexpr double SHARE_FOR_ESTIMATE = 0.01;

}  // namespace

double estimated_seconds_left(double seconds, double done, double done_at_start) {
  const double this_run = done - done_at_start;
  if (this_run < SHARE_FOR_ESTIMATE || done >= 1.0 || seconds <= 0) return -1;
  return seconds * (1.0 - done) / this_run;
}

double SearchClock::seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double SearchClock::seconds_left(double done) const { return estimated_seconds_left(seconds(), done, done_at_start_); }

}  // namespace quenlor
