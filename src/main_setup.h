#pragma once
// Setup and preparation of one run: settings, the problem file and its checks, the start and
// target positions, the fixed squares; then the run's header.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "main_cli.h"
#include "search.h"
#include "shogi/position.h"

namespace quenlor {

inline constexpr const char* INI_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// A failure before the run frame: printed as "{prefix} {reason}", then the process ends with 1.
struct SetupFailure {
  std::string prefix;
  std::string reason;
};

struct Problem {
  std::filesystem::path problem_path;  // joined to the program's directory
  int64_t st_pos_output_mode = 1;
  int64_t tt_memory_mb = 256;
  std::string start_sfen;   // as written (trimmed), INI_SFEN when absent or empty
  std::string target_sfen;  // as written (trimmed)
  int64_t max_depth = 0;
  int64_t limit = 0;        // clamped to 1..10
  int64_t margin = 0;       // at most 5
  SearchMode mode = SearchMode::DEFAULT;
  int64_t threads = 1;  // resolved: 0 asked becomes one per logical processor
  std::optional<SearchPart> part;  // --part K/N: this run searches part K of N
  bool merge = false;              // --merge: this run merges part files into one report
  std::vector<std::filesystem::path> merge_files;  // as given (joined), empty for every one beside the problem
  int64_t merged_parts = 0;  // N of the part files a merge found
  std::optional<bool> resume;      // --resume / --fresh: the resume offer's answer; none: ask
  int64_t checkpoint_seconds = 0;  // 0: no checkpoints
  std::vector<int> fixed_rfs;  // file-rank numbers, each once, in the order first written
  std::vector<std::pair<int, std::string>> display_fixed_rfs;  // e.g. (77, "先手77角")
  std::vector<std::string> debug_usis;
  shogi::Position start;
  shogi::Position target;
};

// Steps 2 to 15 of a run: reads config.txt, opens the output file (config::out_fp), reads and
// checks the problem. Throws SetupFailure.
Problem set_up_run(const CommandLine& cl);

// The header lines and the system information block.
void write_header(const Problem& problem);

}  // namespace quenlor
