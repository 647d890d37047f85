#pragma once
// The search run and its report: the solution count, the time, the statistics and every
// solution; or, after an interrupt, the interrupted path.

#include <string>
#include <vector>

#include "main_parts.h"
#include "main_resume.h"
#include "main_setup.h"
#include "search.h"

namespace quenlor {

// The interrupt key ended the run frame outside the search: nothing more is written.
struct FrameInterrupted {};

// Runs the search from the resume point and reports; a part's run then writes its part file.
// Throws InputError (piece counts) and FrameInterrupted.
void run_search_and_report(Problem& problem, const ResumePoint& resume);

// The report of a merge: what a single run of the whole search would have written.
void report_merged_parts(const Problem& problem, const MergedParts& merged);

// Writes the statistics block to the output file, line by line at each line's level.
void write_statistics(const SearchStats& stats, int64_t max_depth, int64_t tt_memory_mb, int64_t margin);
// "{h}時間{m}分{s}秒" of an elapsed wall-clock time in seconds.
std::string elapsed_text(double seconds);

}  // namespace quenlor
