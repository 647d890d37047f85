#include "app/log_reporter.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "app/io_utils.h"
#include "app/progress_times.h"
#include "platform/console_io.h"

namespace quenlor {

namespace {

// Where standard output is not a terminal (a batch job's log, a pipe) a line cannot be written
// over: each progress line is a line of its own, and one in this many seconds is enough.
constexpr std::chrono::seconds LOGGED_PROGRESS_INTERVAL{10};

}  // namespace

void LogReporter::line(std::string_view text, int64_t level, bool to_console, bool to_file) {
  out(text, level, to_console, to_file);
}

// The default search's line, as it has always been written.
void LogReporter::progress(int64_t percent, std::size_t solutions) { print_progress_line(percent, solutions); }

void LogReporter::timed_progress(int64_t percent, std::size_t solutions, double seconds, double seconds_left) {
  const std::string text = "[" + local_time_text() + "] " + std::to_string(percent) + "% 探索済（検出解数：" +
                           std::to_string(solutions) + "）" + progress_times_text(seconds, seconds_left);
  if (!platform::stdout_is_terminal()) {
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
      started_ = true;
      last_logged_ = now;
    }
    if (now - last_logged_ < LOGGED_PROGRESS_INTERVAL) return;
    last_logged_ = now;
    out(text, 1, true, false);
    return;
  }
  // Over the line before, blanks to its full width: a shorter line leaves none of it behind.
  const int width = get_width_count(text);
  out("\r" + pad_to(text, std::max(width, widest_)), 1, true, false, true);
  widest_ = std::max(widest_, width);
}

SearchReporter& log_reporter() {
  // Built on the first call and kept until the program ends.
  static LogReporter reporter;
  return reporter;
}

}  // namespace quenlor
