/*
 * Passes the search's lines and progress on to the run's output functions; timed progress uses the
 * same printer with a text of the times added.
 */
#include "app/log_reporter.h"

#include "app/io_utils.h"
#include "app/progress_times.h"

namespace quenlor {

void LogReporter::line(std::string_view text, int64_t level, bool to_console, bool to_file) {
  out(text, level, to_console, to_file);
}

void LogReporter::progress(int64_t percent, std::size_t solutions) { print_progress_line(percent, solutions); }

void LogReporter::timed_progress(int64_t percent, std::size_t solutions, double seconds, double seconds_left) {
  print_progress_line(percent, solutions, progress_times_text(seconds, seconds_left));
}

SearchReporter& log_reporter() {
  // Built on the first call and kept until the program ends.
  static LogReporter reporter;
  return reporter;
}

}  // namespace quenlor
