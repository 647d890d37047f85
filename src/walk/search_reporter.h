#pragma once
// What the search has to say while it runs: the progress line, the debug trace, a note or a
// stop. The search knows nothing of the console or the output file; its caller hands it a
// reporter and decides where each line goes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quenlor {

class SearchReporter {
 public:
  virtual ~SearchReporter() = default;
  // One line of the run's log, written when the output level is at least `level`: to the
  // output file with `to_file`, and to the console with `to_console`.
  virtual void line(std::string_view text, int64_t level, bool to_console, bool to_file) = 0;
  // The progress line, over the one before: the share of the work done and the solutions so far.
  virtual void progress(int64_t percent, std::size_t solutions) = 0;
  // The complete search's progress line, which also tells the seconds searched and, once this
  // run has done enough to measure its pace, a rough estimate of the seconds left (negative:
  // none yet).
  virtual void timed_progress(int64_t percent, std::size_t solutions, double /*seconds*/, double /*seconds_left*/) {
    progress(percent, solutions);
  }
};

// Says nothing: for searches whose caller wants only the result.
SearchReporter& silent_reporter();

// A stop flag that no one raises.
inline const std::atomic<bool> never_stop{false};

}  // namespace quenlor
