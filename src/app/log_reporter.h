#pragma once
// The search's lines and progress, into the run's output log and onto the console.

#include "search/search.h"

namespace quenlor {

class LogReporter final : public SearchReporter {
 public:
  void line(std::string_view text, int64_t level, bool to_console, bool to_file) override;
  void progress(int64_t percent, std::size_t solutions) override;
  void timed_progress(int64_t percent, std::size_t solutions, double seconds, double seconds_left) override;
};

// The run's one reporter.
SearchReporter& log_reporter();

}  // namespace quenlor
