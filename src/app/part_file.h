#pragma once
// The part file: what one part of a split complete search hands to the merge, and what an
// interrupted part resumes from. JSON in UTF-8: the problem's members as the resume file holds
// them, the part's place in the split, whether it finished (or how far it got), its solutions
// in USI with their unit numbers in the one-thread order, and its counters.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The document's text, laid out as the resume file is.
std::string part_file_text(const PartFile& part);

// Reads a part file's text. Throws InputError naming what is missing or of the wrong kind: the
// text comes from another machine, and a damaged file must be refused, never half taken.
PartFile parse_part_file(std::string_view text);

}  // namespace quenlor
