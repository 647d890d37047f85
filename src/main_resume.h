#pragma once
// The two offers around an interrupted search: at the start of the run frame, to continue from
// the resume file beside the problem; after an interruption, to save one.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "main_setup.h"
#include "search.h"

namespace quenlor {

struct ResumePoint {
  int64_t first_move_index = 0;
  int64_t units_done = 0;  // a part's units already searched
  std::vector<Solution> previous_solutions;
};

// The problem members of a saved file that differ from this run's, in the order start_sfen,
// target_sfen, max_depth, limit, margin, fixed_pieces, search_mode; an absent member is none.
std::vector<std::string> problem_mismatches(const nlohmann::ordered_json* problem, const Problem& p);

// Saved solutions rebuilt into moves, each checked to be one the search could have found:
// MAX_DEPTH legal moves to the target, and only once. Throws InputError naming `what` (the
// file's kind) and the solution.
std::vector<Solution> saved_solutions(const std::vector<std::vector<std::string>>& lines, const Problem& p,
                                      const std::string& what);

// Asks whether to continue from an existing resume file (or takes the answer --resume or
// --fresh gave). Throws InputError (unreadable file,
// mismatch, a saved solution or count the search could not have produced, limit already
// reached) and FrameInterrupted (interrupt key at the prompt).
ResumePoint resume_offer(const Problem& problem);

// Asks whether to save the interrupted search's state: the resume file, or a part's part file.
// After a termination signal, and in a complete search without a terminal to answer, saves
// without asking. Returns whether the state was saved. Throws FrameInterrupted.
bool save_offer(const Problem& problem, const SearchResult& result, double elapsed);

}  // namespace quenlor
