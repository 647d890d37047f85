#include "search.h"

#include <algorithm>
#include <cstdio>

#include "board_utils.h"
#include "complete_cuts.h"
#include "console.h"
#include "default_cuts.h"
#include "io_utils.h"
#include "search_stack.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "text_utils.h"
#include "validation.h"

namespace quenlor {

namespace {

void print_progress(int64_t completed, int64_t total_first_moves, std::size_t solutions) {
  const auto percent = int64_t(double(completed) / double(total_first_moves) * 100.0);
  out("\r[" + local_time_text() + "] " + std::to_string(percent) + "% 探索済（検出解数：" + std::to_string(solutions) + "）",
      1, true, false, true);
}

void report_stack_full(int64_t depth, uint64_t cap_bytes) {
  out("", 0, true, false);  // ends the progress line
  out("探索の深さが" + with_thousands_separators(uint64_t(depth)) + "手に達し、探索スタックがメモリの上限（" +
          with_thousands_separators(cap_bytes / 1048576) + " MB）を超えるため探索を中断しました。",
      0, true, true);
}

shogi::Bitboard fixed_squares(std::span<const int> fixed_rfs) {
  shogi::Bitboard squares;
  for (const int rf : fixed_rfs) squares |= shogi::Bitboard::square(file_rank_to_sq(rf / 10, rf % 10));
  return squares;
}

// What the walk needs besides its cuts: the problem, the first moves and where results go.
struct Walk {
  shogi::Position& pos;
  uint64_t target_hash;
  const SearchRequest& request;
  SearchStack& frames;  // depth 0 holds the first moves still to search
  int64_t total_first_moves;
  SearchResult& result;
};

// The depth-first walk. Cuts: failed(key, remain) and record_failure(key, remain) for the
// failure table, prefetch(key) to start loading a key's failure-table slot; made(child, move,
// undo, depth) after each move made from a frame of that depth, and prunes(child, depth, key),
// the descent test.
template <typename Cuts>
void walk(Walk& w, Cuts& cuts) {
  shogi::Position& pos = w.pos;
  const int64_t max_depth = w.request.max_depth;
  SearchResult& result = w.result;
  SearchStack& frames = w.frames;
  const shogi::Bitboard fixed = fixed_squares(w.request.fixed_rfs);
  int64_t top = 0;  // depth of the top frame; -1 when the stack is empty

  auto pop = [&](bool found) {
    SearchStack::Frame& f = frames[top];
    if (top > 0) pos.unmake_move(f.move, f.undo);
    --top;
    if (top >= 0) frames[top].found_solution |= found;
  };

  if (w.total_first_moves > 0)
    print_progress(result.completed_first_moves, w.total_first_moves, result.solutions.size());
  while (top >= 0) {
    if (console::interrupted()) {
      result.interrupted = true;
      break;
    }
    const int64_t d = top;
    SearchStack::Frame& frame = frames[d];
    const int64_t remain = max_depth - d;
    const uint64_t k = pos.key();

    if (cuts.failed(k, remain)) {
      // Cut: nothing stored, no found flag passed on.
      if (top > 0) pos.unmake_move(frame.move, frame.undo);
      --top;
      continue;
    }

    if (d == max_depth) {
      bool found = frame.found_solution;
      if (k == w.target_hash) {
        Solution path;
        path.reserve(std::size_t(max_depth));
        for (int64_t i = 1; i <= d; ++i) path.push_back(frames[i].move);
        if (std::find(result.solutions.begin(), result.solutions.end(), path) == result.solutions.end())
          result.solutions.push_back(std::move(path));
        found = true;
        if (int64_t(result.solutions.size()) >= w.request.limit) {
          break;  // the frame stays and no move is unmade: the position is the target
        }
      } else {
        cuts.record_failure(k, 0);
      }
      pop(found);
      continue;
    }

    if (frame.next == frame.count) {
      const bool found = frame.found_solution;
      if (d == 1) ++result.completed_first_moves;
      if (!found) cuts.record_failure(k, remain);
      pop(found);
      continue;
    }

    const shogi::Move m = frames.take_next(frame);
    if (fixed && ((!m.is_drop() && fixed.test(m.from())) || fixed.test(m.to()))) continue;

    const shogi::Undo undo = pos.make_move(m);
    cuts.made(pos, m, undo, d);
    if (++result.stats.total_nodes % 100000 == 0)
      print_progress(result.completed_first_moves, w.total_first_moves, result.solutions.size());
    if (cuts.prunes(pos, d, k)) {
      pos.unmake_move(m, undo);
      continue;
    }
    // The child's failure-table slot is read at the top of the next iteration: start loading it
    // now, while its moves are generated.
    cuts.prefetch(pos.key());

    // Push the child's frame with its legal moves; a stack at its memory cap ends the search as
    // an interruption, so that the save offer keeps what was found.
    if (!frames.push(d, pos, m, undo)) {
      pos.unmake_move(m, undo);
      --frame.next;
      report_stack_full(d, frames.cap_bytes());
      result.interrupted = true;
      break;
    }
    top = d + 1;
  }
  if (!result.interrupted && w.total_first_moves > 0) {
    if (console::interrupted()) result.interrupted = true;
    else print_progress(result.completed_first_moves, w.total_first_moves, result.solutions.size());
  }
}

template <typename Cuts, typename... Tables>
void walk_with(Walk& w, const shogi::Position& target, const SearchRequest& request,
               const std::vector<uint64_t>& debug_path, Tables&... tables) {
  Cuts cuts(w.pos, target, request, debug_path, tables..., w.result.stats);
  if (console::interrupted()) throw SearchNotStarted{};
  walk(w, cuts);
  cuts.report(w.result.stats);
}

}  // namespace

SearchResult find_all_paths_to_target(shogi::Position& start_board, shogi::Position& target_board,
                                      const SearchRequest& request) {
  adjust_target_turn(start_board, target_board, request.max_depth);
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
      out("デバッグ手順の" + std::to_string(n) + "手目を指せません: " + printable_text(request.debug_usis[n - 1]), 0, true, true);
    out("h_solの長さ：" + std::to_string(debug_path.size()), 0, true, true);
  }

  // The first moves in the order of their USI text; deeper frames keep generation order.
  SearchStack frames(SearchStack::default_cap());
  int64_t total_first_moves = 0;
  {
    shogi::MoveList legal;
    shogi::generate_legal_moves(start_board, legal);
    std::vector<std::pair<std::string, shogi::Move>> sorted;
    for (const shogi::Move m : legal) sorted.emplace_back(shogi::to_usi(m), m);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    total_first_moves = int64_t(sorted.size());
    std::vector<shogi::Move> first_moves;
    for (int64_t i = std::max<int64_t>(request.first_move_index, 0); i < total_first_moves; ++i)
      first_moves.push_back(sorted[std::size_t(i)].second);
    frames.set_root(first_moves);
  }

  Walk w{start_board, target_board.key(), request, frames, total_first_moves, result};
  switch (request.mode) {
    case SearchMode::DEFAULT:
      if (request.show_cost_cache)
        walk_with<DefaultCuts<CachedFormulaBound>>(w, target_board, request, debug_path);
      else
        walk_with<DefaultCuts<FormulaBound>>(w, target_board, request, debug_path);
      break;
    case SearchMode::COMPLETE: {
      ExactFailureTable table(request.tt_memory_mb);
      walk_with<CompleteCuts>(w, target_board, request, debug_path, table);
      break;
    }
  }
  return result;
}

}  // namespace quenlor
