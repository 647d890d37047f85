#pragma once
// The part file: what one part of a split complete search hands to the merge, and what an
// interrupted part resumes from. JSON in UTF-8: the problem's members as the resume file holds
// them, the part's place in the split, whether it finished (or how far it got), its solutions
// in USI with their unit numbers in the one-thread order, and its counters:
//
//   { "version": "1.0.1", "problem": { ...the problem's members (saved_problem.h)... },
//     "part": { "index": 3, "count": 8 },
//     "progress": { "finished": false, "units": 412, "completed_units": 17,
//                   ...an unfinished part's finer state (unit_progress_file.h)... },
//     "solutions": [{ "unit": 19, "moves": ["7g7f", ...] }, ...],
//     "statistics": { "elapsed_seconds": 12.5, "threads": 4, "total_nodes": ..., ...,
//                     "pruned_by_depth": [...] } }
//
// Named "{stem}_part{K}of{N}.json" beside the problem file.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "saved/problem.h"
#include "saved/saved_problem.h"
#include "search/search.h"

namespace quenlor {

struct PartSolution {
  int64_t unit = 0;                // numbered from 1 in the whole search's unit list
  std::vector<std::string> moves;  // USI texts in playing order
};

struct PartFile {
  nlohmann::ordered_json problem = nlohmann::ordered_json::object();  // compared by the reader's caller
  int64_t index = 1;                                                  // K of "part K of N"
  int64_t count = 1;                                                  // N
  bool finished = false;
  int64_t total_units = 0;              // units of the whole search; 0 when a part stopped before it knew
  int64_t completed_units = 0;          // the part's units searched to their end, from its first
  std::vector<PartSolution> solutions;  // in the one-thread order
  std::optional<UnitProgress> units;    // an unfinished part's finer state: all its work left
  SearchStats stats;
  double elapsed_seconds = 0;
};

// "{stem}_part{K}of{N}.json" beside the problem file.
std::filesystem::path part_path_for(const std::filesystem::path& problem_path, int64_t index, int64_t count);
// Whether a file name has the form "{stem}_part{K}of{N}.json" for the problem's stem.
bool is_part_file_name(const std::filesystem::path& problem_path, const std::string& name);
// Every "{stem}_part{K}of{N}.json" beside the problem, by name.
std::vector<std::filesystem::path> part_files_beside(const std::filesystem::path& problem_path);

// The document's text, laid out as the resume file is.
std::string part_file_text(const PartFile& part);

// Reads a part file's text. Throws InputError naming what is missing or of the wrong kind: the
// text comes from another machine, and a damaged file must be refused, never half taken.
PartFile parse_part_file(std::string_view text);

// Reads and checks the form of a part file. Throws InputError naming the file.
PartFile read_part_file(const std::filesystem::path& path);

// Writes this part's file beside the problem, through a temporary file and one rename, and
// returns its path. Throws std::runtime_error when it cannot be written.
std::filesystem::path write_part_file(const Problem& p, const SearchResult& result, bool finished, double elapsed);

// Whether the file is a part file that says it is finished: it offers nothing to resume.
bool finished_part_file(const std::filesystem::path& path);

// The part file read against this run's problem and part: where the part starts again, and
// which of its solutions it will not meet again (those of the units it completed).
SavedState part_state(const PartFile& saved, const Problem& p);

}  // namespace quenlor
