#pragma once
// Where each search thread's time went: walking, waiting for a unit, waiting for another
// walker to hand over a part of its unit; and what sharing the work cost it: the units it took
// (each begins by replaying its prefix), the splits it asked for and gave, and the subtrees it
// walked to their end only to find them already proved failed by another walker, and the nodes
// of units that ended past the one that completes LIMIT (as known when they ended), work thrown
// away. For measuring how the threads scale; the search's answers never depend on them.

#include <cstdint>
#include <string>
#include <vector>

namespace quenlor {

struct WalkerCounters {
  int64_t walking_ns = 0;     // listing units and walking them
  int64_t unit_wait_ns = 0;   // asking the ledger for work, and waiting for some to appear
  int64_t split_wait_ns = 0;  // of that, waiting for an asked walker's answer
  int64_t nodes = 0;
  int64_t units = 0;         // units walked, those handed over included
  int64_t prefix_plies = 0;  // moves replayed to reach the units' bases
  int64_t splits_asked = 0;
  int64_t splits_given = 0;     // answers that handed over a part
  int64_t splits_declined = 0;  // answers with nothing to give
  int64_t proved_again = 0;     // failures stored that the table already held
  int64_t proved_again_nodes = 0;  // the nodes below them: work another walker had done
  int64_t dropped_nodes = 0;  // nodes of units past LIMIT's cutoff, walked before it was known

  void add(const WalkerCounters& o);
};

// The counters as report lines: a heading, one line per walker and one for their sum. `wall_ns`
// is the search's wall time, which the shares are taken of.
std::vector<std::string> walker_counter_lines(const std::vector<WalkerCounters>& walkers, int64_t wall_ns);

}  // namespace quenlor
