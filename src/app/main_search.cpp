#include "app/main_search.h"

#include <chrono>

#include "app/config.h"
#include "app/io_utils.h"
#include "app/log_reporter.h"
#include "saved/saved_problem.h"
#include "search/search.h"
#include "support/console.h"

namespace quenlor {

SearchRun run_search(Problem& p, const ResumePoint& resume, Checkpoints& checkpoints) {
  // A monotonic clock: a wall clock set back during the run (NTP, a virtual machine resumed)
  // would make the time searched negative.
  const auto start_time = std::chrono::steady_clock::now();
  out("探索中…", 1, true, false);
  SearchRequest request;
  request.max_depth = p.max_depth;
  request.limit = p.limit;
  request.fixed_rfs = p.fixed_rfs;
  request.tt_memory_mb = p.tt_memory_mb;
  request.margin = p.margin;
  request.mode = p.mode;
  if (p.mode == SearchMode::COMPLETE) request.order = search_order(p);
  request.show_cost_cache = config::output_level >= 3;
  request.threads = p.threads;
  request.first_move_index = resume.first_move_index;
  if (p.part) request.part = SearchPart{p.part->index, p.part->count, resume.units_done};
  request.previous_solutions = resume.previous_solutions;
  request.units = resume.units;
  request.failure_facts = resume.failure_facts;
  request.debug_usis = p.debug_usis;
  request.stop = &console::interrupt_flag();
  request.reporter = &log_reporter();
  request.checkpoint_seconds = p.checkpoint_seconds;
  request.checkpoint = [&checkpoints](const SearchResult& state) { checkpoints.write(state); };
  if (p.mode == SearchMode::COMPLETE)
    request.keep_failures = [&checkpoints](const ExactFailureTable& table) { checkpoints.write_failures(table); };
  SearchRun run;
  run.result = find_all_paths_to_target(p.start, p.target, request);
  run.elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
  return run;
}

}  // namespace quenlor
