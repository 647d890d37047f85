// unit_profile PROBLEM [PLIES] [TT_MB]
// How the complete search's work spreads over its work units: walks every unit of the problem
// in order on one thread (as the one-thread search does, without LIMIT), counts each unit's
// nodes and solutions, and then replays the counts on N simulated threads that take units in
// order as they come free. Reports the largest unit's share and, for N from 1 to 64, the
// simulated speed-up of the whole search and of the search stopped at the problem's LIMIT,
// with the listed units alone (no split of a running unit). The simulation leaves out the
// table hits a unit would miss while an earlier one still runs.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/io_utils.h"
#include "parallel/work_units.h"
#include "walk/complete_cuts.h"
#include "walk/exact_failure_table.h"
#include "walk/search_stack.h"
#include "walk/validation.h"
#include "walk/walk.h"

namespace {

using namespace quenlor;

struct CountingSink {
  int64_t solutions = 0;
  bool stopped() const { return false; }
  bool take_solution(Solution&&) {
    ++solutions;
    return false;
  }
  void node(int64_t) const {}
  void first_move_done() const {}
};

struct UnitWork {
  int64_t nodes;
  int64_t solutions;
};

// Units go to the first thread that comes free, in order; the search ends when every unit up to
// the one that completes LIMIT is done (all of them without a limit). Returns the end time.
int64_t simulated_time(const std::vector<UnitWork>& work, int threads, int64_t needed) {
  std::size_t last = work.size();
  int64_t sum = 0;
  for (std::size_t u = 0; u < work.size() && needed > 0; ++u) {
    sum += work[u].solutions;
    if (sum >= needed) {
      last = u + 1;
      break;
    }
  }
  std::priority_queue<int64_t, std::vector<int64_t>, std::greater<>> free_at;
  for (int t = 0; t < threads; ++t) free_at.push(0);
  int64_t end = 0;
  for (std::size_t u = 0; u < last; ++u) {
    const int64_t start = free_at.top();
    free_at.pop();
    free_at.push(start + work[u].nodes);
    end = std::max(end, start + work[u].nodes);
  }
  return end;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: unit_profile PROBLEM [PLIES] [TT_MB]\n");
    return 2;
  }
  config::output_level = -1;
  const auto values = load_kv_file(argv[1]);
  auto value = [&](const char* key, const char* fallback) {
    const auto it = values.find(key);
    return it == values.end() || it->second.empty() ? std::string(fallback) : it->second;
  };
  shogi::Position start, target;
  start.set_sfen(value("START_SFEN", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"));
  target.set_sfen(value("TARGET_SFEN", ""));
  SearchRequest request;
  request.max_depth = std::stoll(value("MAX_DEPTH", "1"));
  request.limit = std::clamp<int64_t>(std::stoll(value("LIMIT", "10")), 1, 10);
  request.mode = SearchMode::COMPLETE;
  request.tt_memory_mb = argc > 3 ? std::stoll(argv[3]) : 256;
  const int64_t plies = argc > 2 ? std::stoll(argv[2]) : unit_plies(request.max_depth);
  adjust_target_turn(start, target, request.max_depth, *request.reporter);

  ExactFailureTable table(request.tt_memory_mb);
  SearchStats stats;
  const std::vector<uint64_t> no_debug;
  CompleteCuts cuts(start, target, request, no_debug, table, stats);
  const WalkProblem problem{request.max_depth, shogi::Bitboard(), target.key()};
  const std::vector<shogi::Move> first = sorted_first_moves(start);
  const std::vector<WorkUnit> units = *enumerate_work_units(start, first, 0, plies, problem, cuts, stats);
  const int64_t prefix_nodes = stats.total_nodes;

  std::vector<UnitWork> work;
  WalkStack stack(SearchStack::default_cap());
  for (const WorkUnit& unit : units) {
    const int64_t base = unit.plies();
    stack.frames.set_root({});
    for (int64_t d = 0; d < base; ++d) {
      const shogi::Move m = unit.prefix[std::size_t(d)];
      const shogi::Undo undo = start.make_move(m);
      cuts.made(start, m, undo, d);
      stack.frames.push(d, start, m, undo);
    }
    stack.begin_at(base);
    CountingSink sink;
    const int64_t before = stats.total_nodes;
    walk(start, stack, base, problem, cuts, sink, stats);
    work.push_back({stats.total_nodes - before + 1, sink.solutions});
    for (int64_t d = base; d >= 1; --d) start.unmake_move(stack.frames[d].move, stack.frames[d].undo);
  }

  int64_t total = 0, largest = 0, solutions = 0;
  for (const UnitWork& w : work) {
    total += w.nodes;
    largest = std::max(largest, w.nodes);
    solutions += w.solutions;
  }
  std::printf("%s: %lld plies, %zu units of %lld plies, %lld prefix nodes, %lld unit nodes, %lld solutions\n", argv[1],
              (long long)request.max_depth, units.size(), (long long)plies, (long long)prefix_nodes, (long long)total,
              (long long)solutions);
  std::printf("largest unit: %lld nodes, %.1f %% of the units' nodes\n", (long long)largest,
              total ? 100.0 * double(largest) / double(total) : 0.0);
  std::printf("%8s %14s %14s\n", "threads", "speed-up all", "at LIMIT");
  const int64_t one_all = simulated_time(work, 1, 0), one_limit = simulated_time(work, 1, request.limit);
  for (const int n : {1, 2, 4, 8, 16, 32, 64}) {
    const int64_t all = simulated_time(work, n, 0), limit = simulated_time(work, n, request.limit);
    std::printf("%8d %14.2f %14.2f\n", n, all ? double(one_all) / double(all) : 1.0,
                limit ? double(one_limit) / double(limit) : 1.0);
  }
  return 0;
}
