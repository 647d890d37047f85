#pragma once
// The values that pass between the search's layers and its caller: what a search is asked,
// what it returns and the counters it keeps. At the bottom of the search, so that the walk,
// the threads and the parts share them without including the search's entry.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shogi/move.h"
#include "walk/move_order.h"
#include "walk/search_reporter.h"

namespace quenlor {

class ExactFailureTable;
using Solution = std::vector<shogi::Move>;

// sum += n, staying at the type's bound instead of wrapping: counters summed from elsewhere (part
// files from other machines) may be as large as the type allows.
void add_saturating(int64_t& sum, int64_t n);

struct SearchStats {
  int64_t total_nodes = 0;
  int64_t pruned_diff_hand_s = 0;
  int64_t pruned_diff_hand_g = 0;
  int64_t pruned_need_moves = 0;
  // Entry d counts moves pruned from a frame of depth d. It grows with the depth the search
  // reaches; the depths beyond its end hold 0.
  std::vector<int64_t> pruned_by_depth;
  int64_t tt_lookups = 0, tt_hits = 0, tt_stores = 0, tt_store_updates = 0, tt_evictions = 0;
  int64_t tt_size = 0, tt_max_size = 0;
  // Kept only by a search asked to show the cost cache; 0 otherwise.
  int64_t cost_tt_lookups = 0, cost_tt_hits = 0, cost_tt_size = 0, cost_tt_max_size = 0;
  // The complete search's threads, whose counts are summed above; 0 for the default search.
  int64_t threads = 0;

  bool operator==(const SearchStats&) const = default;

  // Adds another search's work: nodes, prunes, table traffic and entries held. Capacities and
  // thread counts are the caller's to combine: threads share one table, parts do not.
  void add_work(const SearchStats& s);

  int64_t pruned_at(int64_t depth) const {
    return depth < int64_t(pruned_by_depth.size()) ? pruned_by_depth[std::size_t(depth)] : 0;
  }
};

// What a part of a split search reports beside its solutions.
struct PartProgress {
  int64_t total_units = 0;              // units of the whole search, before the split
  int64_t part_units = 0;               // the part's own units
  int64_t units_done = 0;               // the part's units searched to their end, from its first without a gap
  std::vector<int64_t> solution_units;  // each solution's unit, numbered from 1 in the one-thread order
};

// A complete search's work left, finer than whole first moves: the units not yet searched to
// their end inside the first moves it has begun, each by its key (the places of its prefix
// moves, the first among the sorted first moves and then each in its position's legal-move
// list, then the first of its base position's moves) and the end of its range of moves
// (ALL_MOVES: to the end). The solutions found outside them stand, wherever they lie.
struct UnitLeft {
  static constexpr uint16_t ALL_MOVES = UINT16_MAX;
  std::vector<uint16_t> key;
  uint16_t hi = ALL_MOVES;
  bool operator==(const UnitLeft&) const = default;
};

struct UnitProgress {
  // The first moves [completed_first_moves, begun_first_moves) have been begun: of them only
  // `left` is still to search; those from begun_first_moves on are untouched.
  int64_t begun_first_moves = 0;
  std::vector<UnitLeft> left;
  double done = 0;  // the share of the whole search finished, for the progress line
  bool operator==(const UnitProgress&) const = default;
};

struct SearchResult {
  std::vector<Solution> solutions;  // previous ones first, then in the order found
  SearchStats stats;
  int64_t completed_first_moves = 0;
  bool interrupted = false;
  PartProgress part;  // filled for a part of a split search only
  // The complete search's work left at a checkpoint or an interrupt (its solutions are then
  // in the one-thread order); none when it ran to its end.
  std::optional<UnitProgress> units;
  // An interrupted complete search's failure table, for its caller to keep beside the state
  // once the state itself is saved.
  std::shared_ptr<const ExactFailureTable> failures;
};

// The interrupt key pressed before the search began its walk: the run frame ends at once.
struct SearchNotStarted {};

// The default search cuts by the documented rules, which may lose solutions; the complete
// search cuts only where a proof says no solution is lost.
enum class SearchMode { DEFAULT, COMPLETE };

// Part `index` of `count` of a split complete search: the units index, index + count,
// index + 2 count, ... of the whole search's unit list (numbered from 1), less the first
// `units_done` of them, which an earlier run of the part finished.
struct SearchPart {
  int64_t index = 1;
  int64_t count = 1;
  int64_t units_done = 0;
};

// Everything one search is asked: the problem's values, the mode and where to resume.
struct SearchRequest {
  int64_t max_depth = 0;
  int64_t limit = 10;
  std::vector<int> fixed_rfs;
  int64_t tt_memory_mb = 256;
  int64_t margin = 0;
  SearchMode mode = SearchMode::DEFAULT;
  // The report will print the cost cache's counters (output level 3): only then does the default
  // search keep the recency-ordered cost cache they describe. Its bounds are a pure function of
  // the position and the budgets, so without it the search visits the same nodes, faster.
  bool show_cost_cache = true;
  int64_t threads = 1;             // search threads of the complete search; the default search has one
  int64_t first_move_index = 0;    // sorted first moves already searched
  std::optional<SearchPart> part;  // a part of a split complete search; first_move_index is then 0
  std::vector<Solution> previous_solutions;
  // Resuming a complete search (or a part) from the finer state: only these units, and the first
  // moves from units->begun_first_moves on, are searched; every previous solution stands.
  std::optional<UnitProgress> units;
  // Facts of a complete search's failure table that a checkpoint kept, as (key, depth set)
  // pairs: taken into the table before the walk, so that a resumed search does not prove again
  // what the lost run had proved. Each is a fact of the problem, whatever the state resumed.
  std::shared_ptr<const std::vector<uint64_t>> failure_facts;
  std::vector<std::string> debug_usis;
  // The order of the complete search's moves at every position: a check takes the intended
  // line's moves first. Keys of saved units and the parts' unit numbers are places in it.
  MoveOrder order;
  // Raised from outside (the interrupt key) to stop the search; polled at every step. A search
  // asked by no one in particular never stops early and says nothing.
  const std::atomic<bool>* stop = &never_stop;
  SearchReporter* reporter = &silent_reporter();
  // Every `checkpoint_seconds` of search (0: never) the search hands `checkpoint` its state as
  // an interrupt now would leave it: what the resume file or the part file holds.
  double checkpoint_seconds = 0;
  std::function<void(const SearchResult&)> checkpoint;
  // The complete search hands its failure table here after each checkpoint and when it stops
  // interrupted, to keep its facts beside the state.
  std::function<void(const ExactFailureTable&)> keep_failures;
};

}  // namespace quenlor
