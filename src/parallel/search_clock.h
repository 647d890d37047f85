#pragma once
// The complete search's progress in time: how long it has searched and, once it has done
// enough to measure its pace, roughly how long it has left. The estimate takes the work still
// to do to go at the pace of the work done so far in this run, and the work is counted in
// first moves alike, whose subtrees differ in size by orders of magnitude: it is a guide for
// planning, often off by a factor of two or more, and it moves as the search meets large and
// small first moves.

#include <chrono>

namespace quenlor {

class SearchClock {
 public:
  // `done_at_start`: the share of the work finished before this run (a resumed search's).
  explicit SearchClock(double done_at_start)
      : start_(std::chrono::steady_clock::now()), done_at_start_(done_at_start) {}

  double seconds() const;
  // The seconds left at this run's pace when `done` of the work is finished; negative until
  // this run has done 1 % of all the work, and once all is done.
  double seconds_left(double done) const;

 private:
  std::chrono::steady_clock::time_point start_;
  double done_at_start_;
};

// The estimate for `seconds` searched, `done` and `done_at_start` shares of the work.
double estimated_seconds_left(double seconds, double done, double done_at_start);

}  // namespace quenlor
