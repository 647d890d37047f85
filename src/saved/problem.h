#pragma once
// One run's problem as setup leaves it: the values the run frame hands down to the resume
// offer, the search, the report and the save offer, none of which reads settings of its own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "saved/run_extras.h"
#include "search/search.h"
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
  int64_t limit = 0;   // clamped to 1..10
  int64_t margin = 0;  // at most 5
  SearchMode mode = SearchMode::DEFAULT;
  int64_t threads = 1;                             // resolved: 0 asked becomes one per logical processor
  std::optional<SearchPart> part;                  // --part K/N: this run searches part K of N
  bool merge = false;                              // --merge: this run merges part files into one report
  std::vector<std::filesystem::path> merge_files;  // as given (joined), empty for every one beside the problem
  int64_t merged_parts = 0;                        // N of the part files a merge found
  std::optional<bool> resume;      // --resume / --fresh: the resume offer's answer; none: ask
  int64_t checkpoint_seconds = 0;  // 0: no checkpoints
  std::vector<int> fixed_rfs;                      // file-rank numbers, each once, in the order first written
  std::vector<std::pair<int, std::string>> display_fixed_rfs;  // e.g. (77, "先手77角")
  std::vector<std::string> debug_usis;
  shogi::Position start;
  shogi::Position target;
  RunExtras extras;  // a check's record and the result files asked for
};

// Where the search starts: after the first moves (or a part's units) an earlier run finished,
// with the solutions it found.
struct ResumePoint {
  int64_t first_move_index = 0;
  int64_t units_done = 0;  // a part's units already searched
  std::vector<Solution> previous_solutions;
  // The finer state of a complete search's file: only these units are left of the first moves
  // begun (of a part: of all its units).
  std::optional<UnitProgress> units;
  std::shared_ptr<const std::vector<uint64_t>> failure_facts;  // what the lost run had proved
};

// The interrupt key ended the run frame outside the search: nothing more is written.
struct FrameInterrupted {};

}  // namespace quenlor
