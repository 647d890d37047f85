#pragma once
// The merge of a split search: a merge run reads every part file, checks that they are the
// parts of this problem's search, all of them, once each and finished, and makes them one
// search result.

#include <cstdint>
#include <filesystem>

#include "saved/part_file.h"
#include "saved/problem.h"
#include "search/search.h"

namespace quenlor {

struct MergedParts {
  SearchResult result;         // the first LIMIT solutions in the one-thread order, counters summed
  double elapsed_seconds = 0;  // summed over the parts
  int64_t count = 0;           // N
};

// The merge of the problem's part files (those given, or every "{stem}_part{K}of{N}.json"
// beside the problem). Throws SetupFailure listing every file and part that is wrong.
MergedParts merge_part_files(const Problem& p);

}  // namespace quenlor
