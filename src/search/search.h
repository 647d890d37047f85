#pragma once
// The proof search: every sequence of exactly max_depth legal moves from the start position to
// the target, depth first with an explicit stack, cut by the failure table and pruned by the
// descent test.
//
// The layers above (saved/, app/) reach the search only through this folder: this header and
// its two neighbours, search_limits.h and search_units.h, are the names they may use.

#include "shogi/position.h"
#include "walk/exact_failure_table.h"  // what the search hands its caller's keep_failures
#include "walk/search_types.h"

namespace quenlor {

// Builds what a search of this mode needs before it can start (the complete search's reach
// tables, built once per process), so that it may run while the header is written.
void prepare_search(SearchMode mode);

// Searches on `start_board` itself (left at the target after LIMIT, at the start after a full
// search; the complete search's threads walk copies) and may set the target's side to move.
// Throws InputError when the two positions do not hold the same pieces, SearchNotStarted on an
// interrupt during the preparation.
SearchResult find_all_paths_to_target(shogi::Position& start_board, shogi::Position& target_board,
                                      const SearchRequest& request);

}  // namespace quenlor
