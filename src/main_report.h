#pragma once
// The search run and its report: the solution count, the time, the statistics and every
// solution; or, after an interrupt, the interrupted path.

#include <string>
#include <vector>

#include "main_setup.h"
#include "search.h"

namespace quenlor {

// The interrupt key ended the run frame outside the search: nothing more is written.
struct FrameInterrupted {};

// Runs the search from `first_move_index` with the previous solutions and reports. Throws
// InputError (piece counts) and FrameInterrupted.
void run_search_and_report(Problem& problem, int64_t first_move_index, const std::vector<Solution>& previous);

// Writes the statistics block to the output file, line by line at each line's level.
void write_statistics(const SearchStats& stats, int64_t max_depth, int64_t tt_memory_mb, int64_t margin);
// "{h}時間{m}分{s}秒" of an elapsed wall-clock time in seconds.
std::string elapsed_text(double seconds);

}  // namespace quenlor
