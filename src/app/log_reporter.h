#pragma once
// The search's lines and progress, into the run's output log and onto the console.

#include <chrono>

#include "search/search.h"

namespace quenlor {

// The complete search's (and a check's) progress line: on a terminal over the one before, blanked
// to the widest written; elsewhere one line every 10 s at most, the first 10 s after the search began.
class LogReporter final : public SearchReporter {
 public:
  void line(std::string_view text, int64_t level, bool to_console, bool to_file) override;
  void progress(int64_t percent, std::size_t solutions) override;
  void timed_progress(int64_t percent, std::size_t solutions, double seconds, double seconds_left) override;

 private:
  int widest_ = 0;  // display columns of the widest progress line on the terminal
  bool started_ = false;
  std::chrono::steady_clock::time_point last_logged_;
};

// The run's one reporter.
SearchReporter& log_reporter();

}  // namespace quenlor
