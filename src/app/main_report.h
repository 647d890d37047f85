#pragma once
// The report of a search: the solution count, the verdict, the time, the statistics and every
// solution.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/main_merge.h"
#include "app/main_search.h"
#include "saved/problem.h"

namespace quenlor {

// The report of a search that ran to its end or to LIMIT; a part's run first writes its part
// file. With --shortest, returns the least length found (none when there is none or it was not
// settled). Throws FrameInterrupted.
std::optional<int64_t> report_search(const Problem& problem, const SearchRun& run);

// The report of a merge: what a single run of the whole search would have written.
void report_merged_parts(const Problem& problem, const MergedParts& merged);

// Writes the statistics block to the output file, line by line at each line's level.
void write_statistics(const SearchStats& stats, int64_t max_depth, int64_t tt_memory_mb, int64_t margin);
// "{h}時間{m}分{s}秒" of an elapsed wall-clock time in seconds.
std::string elapsed_text(double seconds);

}  // namespace quenlor
