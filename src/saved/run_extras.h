#pragma once
// What a run carries besides the problem: the composer's intended line when it checks a record,
// and where to write the solutions as KIF files and the result as JSON; and what the run frame
// came to, which the JSON writer and the exit status read.

#include <filesystem>
#include <optional>
#include <vector>

#include "search/search.h"
#include "shogi/record.h"

namespace quenlor {

// The record a --check run was given: its file, start and moves (the intended solution).
struct IntendedLine {
  std::filesystem::path record_path;
  shogi::GameRecord record;
};

// What the run frame came to. `searched`: the search ran (or a merge was made); `reported`: the
// report was written to its end; `interrupted`: the search stopped at the interrupt key.
struct RunOutcome {
  bool searched = false;
  bool interrupted = false;
  bool reported = false;
  bool all_found = false;  // a complete search that ran to its end, not stopped by LIMIT
  std::vector<Solution> solutions;
  SearchStats stats;
  double elapsed_seconds = 0;
  std::optional<int64_t> shortest;  // --shortest's answer, when the report gave one
  bool save_failed = false;  // the interrupted search's state could not be saved
};

struct RunExtras {
  std::optional<IntendedLine> check;  // --check RECORD
  std::filesystem::path kif_out_dir;  // --kif-out DIR; empty when not asked
  std::filesystem::path ki2_out_dir;  // --ki2-out DIR; empty when not asked
  std::filesystem::path json_path;    // --json FILE; empty when not asked
  std::filesystem::path output_path;  // the output file, named to the composer where the cooks are
  bool shortest = false;              // --shortest: the least length that reaches the target
};

}  // namespace quenlor
