#pragma once
// The complete search on its threads: the work units below the first moves, walked by the
// threads in turn, each with its own position and counters and all with one shared failure
// table. Every cut is a proof, so which thread walks which unit, and when, changes no answer:
// the solutions come back in the one-thread order, and LIMIT keeps the same first ones.

#include <cstdint>
#include <span>
#include <vector>

#include "shogi/move.h"
#include "shogi/position.h"
#include "walk/search_types.h"

namespace quenlor {

// The most search threads: far more than the work units' splits can keep busy, and few enough
// that a mistyped count fails at once instead of after building millions of walkers.
inline constexpr int64_t MAX_THREADS = 1024;

// The search threads for a requested count (0 to MAX_THREADS): 0 means one per logical
// processor, at most MAX_THREADS.
int64_t resolve_thread_count(int64_t requested);

// Searches the sorted first moves `first_moves` (those from request.first_move_index on, of
// `total_first_moves`) on request.threads threads into `result`, which holds the previous
// solutions. Leaves `start` at the target after LIMIT, as it was otherwise. Throws
// SearchNotStarted on an interrupt before the walk.
void complete_search(shogi::Position& start, const shogi::Position& target, const SearchRequest& request,
                     std::span<const shogi::Move> first_moves, int64_t total_first_moves,
                     const std::vector<uint64_t>& debug_path, SearchResult& result);

}  // namespace quenlor
