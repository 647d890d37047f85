#pragma once
// The search of one run: the request made from the problem and the resume point, the search
// itself, and its wall-clock time.

#include "app/main_checkpoint.h"
#include "saved/problem.h"
#include "search/search.h"

namespace quenlor {

struct SearchRun {
  SearchResult result;
  double elapsed = 0;  // seconds of wall-clock time
};

// Searches the problem from the resume point; the search writes its progress and trace lines to
// the output log, stops on the interrupt key and writes its checkpoints through `checkpoints`.
// Throws InputError (piece counts) and SearchNotStarted.
SearchRun run_search(Problem& problem, const ResumePoint& resume, Checkpoints& checkpoints);

}  // namespace quenlor
