#pragma once
// The two offers around an interrupted search: at the start of the run frame, to continue from
// the resume file beside the problem; after an interruption, to save one.

#include <cstdint>
#include <vector>

#include "main_setup.h"
#include "search.h"

namespace quenlor {

struct ResumePoint {
  int64_t first_move_index = 0;
  std::vector<Solution> previous_solutions;
};

// Asks whether to continue from an existing resume file. Throws InputError (unreadable file,
// mismatch, a saved solution or count the search could not have produced, limit already
// reached) and FrameInterrupted (interrupt key at the prompt).
ResumePoint resume_offer(const Problem& problem);

// Asks whether to save the interrupted search's state. Throws FrameInterrupted.
void save_offer(const Problem& problem, const SearchResult& result);

}  // namespace quenlor
