#pragma once
// The run driver's side of a split search: a part's run writes its part file; a merge run reads
// every part file, checks that they are the parts of this problem's search, all of them, once
// each and finished, and makes them one search result.

#include <cstdint>
#include <filesystem>

#include "app/part_file.h"
#include "app/problem.h"
#include "search/search.h"

namespace quenlor {

// Reads and checks the form of a part file. Throws InputError naming the file.
PartFile read_part_file(const std::filesystem::path& path);

// Writes this part's file beside the problem, through a temporary file and one rename, and
// returns its path. Throws std::runtime_error when it cannot be written.
std::filesystem::path write_part_file(const Problem& p, const SearchResult& result, bool finished, double elapsed);

struct MergedParts {
  SearchResult result;         // the first LIMIT solutions in the one-thread order, counters summed
  double elapsed_seconds = 0;  // summed over the parts
  int64_t count = 0;           // N
};

// The merge of the problem's part files (those given, or every "{stem}_part{K}of{N}.json"
// beside the problem). Throws SetupFailure listing every file and part that is wrong.
MergedParts merge_part_files(const Problem& p);

}  // namespace quenlor
