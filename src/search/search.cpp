#include "search/search.h"

#include <algorithm>

#include "board/board_utils.h"
#include "bounds/reach_tables.h"
#include "parallel/parallel_search.h"
#include "parallel/work_units.h"
#include "search/default_cuts.h"
#include "walk/checkpoint.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "support/text_utils.h"
#include "walk/search_stack.h"
#include "walk/validation.h"
#include "walk/walk.h"

namespace quenlor {

namespace {

// Truncates to whole percent: 7 of 30 first moves is 23.3, reported as 23. The total must not be
// zero, since 0/0 is NaN and has no defined conversion to int64_t; default_search tests for that
// before its own calls.
void print_progress(SearchReporter& reporter, int64_t completed, int64_t total_first_moves, std::size_t solutions) {
  const auto percent = int64_t(double(completed) / double(total_first_moves) * 100.0);
  reporter.progress(percent, solutions);
}

// The default search's results: solutions into the result, LIMIT over all of them, progress
// every 100000 nodes by completed first moves.
struct DefaultSink {
  SearchResult& result;
  int64_t limit;
  int64_t total_first_moves;
  const std::atomic<bool>& stop;
  SearchReporter& reporter;
  CheckpointTimer* checkpoints = nullptr;  // none: no checkpoints
  const std::function<void(const SearchResult&)>* checkpoint = nullptr;

  // Relaxed order is enough: the flag is a bare signal and guards no other data here.
  bool stopped() const { return stop.load(std::memory_order_relaxed); }
  // Returns true once the limit is reached. The list starts with the earlier run's solutions, so
  // one found again after a resume is not stored twice. With limit 3 and two stored, a repeat
  // returns false and a new one true.
  bool take_solution(Solution&& path) {
    if (std::find(result.solutions.begin(), result.solutions.end(), path) == result.solutions.end())
      result.solutions.push_back(std::move(path));
    return int64_t(result.solutions.size()) >= limit;
  }
  // The checkpoint timer is asked only on these nodes too, so a checkpoint may come up to 100000
  // nodes after it falls due.
  void node(int64_t total_nodes) const {
    if (total_nodes % 100000 == 0) {
      print_progress(reporter, result.completed_first_moves, total_first_moves, result.solutions.size());
      // Between two steps the finished first moves and the solutions so far are the state.
      if (checkpoints && checkpoints->due()) (*checkpoint)(result);
    }
  }
  // Counts on from the resume index, not from zero, so it stays comparable with the total over all
  // first moves.
  void first_move_done() { ++result.completed_first_moves; }
};

// The default search: one walk from the start position, whose frame holds the first moves.
template <typename Cuts>
void default_search(shogi::Position& pos, const shogi::Position& target, const SearchRequest& request,
                    std::span<const shogi::Move> first_moves, int64_t total_first_moves,
                    const std::vector<uint64_t>& debug_path, SearchResult& result) {
  WalkStack stack(SearchStack::default_cap());
  stack.frames.set_root(first_moves);
  Cuts cuts(pos, target, request, debug_path, result.stats);
  // Building the cuts ends the preparation. A stop that came meanwhile has no walked node to
  // report, hence an exception instead of an interrupted result.
  if (request.stop->load(std::memory_order_relaxed)) throw SearchNotStarted{};
  const WalkProblem problem{request.max_depth, fixed_squares(request.fixed_rfs), target.key(), request.stop};
  DefaultSink sink{result, request.limit, total_first_moves, *request.stop, *request.reporter};
  CheckpointTimer checkpoints(request.checkpoint_seconds);
  // Both pointers are set together or not at all, because node() tests only the timer before
  // calling through the other.
  if (request.checkpoint_seconds > 0 && request.checkpoint) {
    sink.checkpoints = &checkpoints;
    sink.checkpoint = &request.checkpoint;
  }

  if (total_first_moves > 0)
    print_progress(*request.reporter, result.completed_first_moves, total_first_moves, result.solutions.size());
  const WalkEnd end = walk(pos, stack, 0, problem, cuts, sink, result.stats);
  if (end == WalkEnd::STACK_FULL) report_stack_full(*request.reporter, stack.top, stack.frames.cap_bytes());
  // Reaching the limit is not an interruption; running out of stack is, as part of the tree was
  // left unwalked.
  result.interrupted = end == WalkEnd::STOPPED || end == WalkEnd::STACK_FULL;
  if (!result.interrupted && total_first_moves > 0) {
    // The flag may be raised after the walk last looked at it; the result is then still marked
    // interrupted and the closing progress line left out.
    if (request.stop->load(std::memory_order_relaxed))
      result.interrupted = true;
    else
      print_progress(*request.reporter, result.completed_first_moves, total_first_moves, result.solutions.size());
  }
  // Also reached after a stop or a full stack, so partial results carry their counters.
  cuts.report(result.stats);
}

}  // namespace

void prepare_search(SearchMode mode) {
  if (mode == SearchMode::COMPLETE) exact_reach_tables();
}

SearchResult find_all_paths_to_target(shogi::Position& start_board, shogi::Position& target_board,
                                      const SearchRequest& request) {
  adjust_target_turn(start_board, target_board, request.max_depth, *request.reporter);
  validate_piece_counts(start_board, target_board);

  SearchResult result;
  result.solutions = request.previous_solutions;
  result.completed_first_moves = request.first_move_index;

  std::vector<uint64_t> debug_path;
  if (!request.debug_usis.empty()) {
    debug_path = get_boards_hash_from_usi(start_board, request.debug_usis);
    // The keys stop at the first move that cannot be played there: name it, or a typo in the
    // problem file would only show as a short length.
    if (const std::size_t n = debug_path.size(); n <= request.debug_usis.size())
      request.reporter->line(
          "デバッグ手順の" + std::to_string(n) + "手目を指せません: " + printable_text(request.debug_usis[n - 1]), 0,
          true, true);
    request.reporter->line("h_solの長さ：" + std::to_string(debug_path.size()), 0, true, true);
  }

  // The first moves in the order of their USI text (a check's intended moves first), from the
  // resume point on; deeper frames keep generation order, or a check's.
  const std::vector<shogi::Move> all_first_moves = ordered_first_moves(start_board, request.order);
  const auto total_first_moves = int64_t(all_first_moves.size());
  const std::span<const shogi::Move> first_moves =
      std::span(all_first_moves)
          .subspan(std::size_t(std::clamp<int64_t>(request.first_move_index, 0, total_first_moves)));

  switch (request.mode) {
    case SearchMode::DEFAULT:
      if (request.show_cost_cache)
        default_search<DefaultCuts<CachedFormulaBound>>(start_board, target_board, request, first_moves,
                                                        total_first_moves, debug_path, result);
      else
        default_search<DefaultCuts<FormulaBound>>(start_board, target_board, request, first_moves, total_first_moves,
                                                  debug_path, result);
      break;
    case SearchMode::COMPLETE:
      complete_search(start_board, target_board, request, first_moves, total_first_moves, debug_path, result);
      break;
  }
  return result;
}

}  // namespace quenlor
