#pragma once
// The two offers around an interrupted search: at the start of the run frame, to continue from
// the resume file beside the problem; after an interruption, to save one.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "saved/problem.h"

namespace quenlor {

// Asks whether to continue from an existing resume file (or takes the answer --resume or
// --fresh gave). Throws InputError (unreadable file,
// mismatch, a saved solution or count the search could not have produced, limit already
// reached) and FrameInterrupted (interrupt key at the prompt).
ResumePoint resume_offer(const Problem& problem);

// Asks whether to save the interrupted search's state: the resume file, or a part's part file.
// After a termination signal, and in a complete search without a terminal to answer (or when
// the question cannot be shown), saves without asking. A save that fails is told on the
// console and in the output file. Throws FrameInterrupted.
enum class SaveAnswer { SAVED, DECLINED, FAILED };
SaveAnswer save_offer(const Problem& problem, const SearchResult& result, double elapsed);

}  // namespace quenlor
