#pragma once
// --json FILE: the run's result for scripts, written at the end through a temporary file and a
// rename. The README lists its members.

#include <nlohmann/json.hpp>

#include "saved/problem.h"

namespace quenlor {

// The document of a run whose search started (finished, stopped at LIMIT or interrupted).
nlohmann::ordered_json result_document(const Problem& p, const RunOutcome& outcome);

// Writes the document when the run asked for it and its search started. A file that cannot be
// written is named on the standard error stream, and false returned; the run's exit status
// stays as it is.
bool write_result_json(const Problem& p, const RunOutcome& outcome);

}  // namespace quenlor
