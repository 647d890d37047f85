#include "search.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <deque>

#include "board_utils.h"
#include "console.h"
#include "cost_calc.h"
#include "io_utils.h"
#include "search_tables.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "validation.h"

namespace quenlor {

namespace {

// After each move: can both sides still reach the target in the plies left? The side bounds
// come through the cost cache; then each side's hand must be able to change into the target's.
class DescentTest {
 public:
  DescentTest(const shogi::Position& target, int64_t max_depth, std::span<const int> fixed_rfs,
              const std::vector<uint64_t>& debug_path, CostCache& cost_tt, TableCounters& counters,
              SearchStats& stats)
      : target_(target), max_depth_(max_depth), fixed_rfs_(fixed_rfs), debug_path_(debug_path),
        cost_tt_(cost_tt), counters_(counters), stats_(stats) {}

  // `child` is the position after a move taken from a frame of depth d whose key is k.
  bool prunes(const shogi::Position& child, int64_t d, uint64_t k) {
    const int64_t remain_child = max_depth_ - (d + 1);
    const int next = child.side_to_move();
    const int64_t avail_s = available_moves_for_side(remain_child, next, 0);
    const int64_t avail_g = available_moves_for_side(remain_child, next, 1);

    const CostKey triple{child.key(), avail_s, avail_g};
    CostPair need;
    if (const auto cached = cost_tt_get(cost_tt_, triple, counters_)) {
      need = *cached;
      // The triple holds all the bounds depend on within one search (debug builds check it).
      assert(need == corrected_need_moves_count(child, target_, avail_s, avail_g, fixed_rfs_));
    } else {
      need = corrected_need_moves_count(child, target_, avail_s, avail_g, fixed_rfs_);
      cost_tt_store(cost_tt_, triple, need);
    }
    const auto [need_s, need_g] = need;
    if (need_s > avail_s || need_g > avail_g) {
      if (!debug_path_.empty()) trace(child, k, need_s, avail_s, need_g, avail_g);
      return count(stats_.pruned_need_moves, d);
    }
    if (hand_distance(child, shogi::BLACK) > avail_s) return count(stats_.pruned_diff_hand_s, d);
    if (hand_distance(child, shogi::WHITE) > avail_g) return count(stats_.pruned_diff_hand_g, d);
    return false;
  }

 private:
  bool count(int64_t& cause, int64_t d) {
    ++cause;
    if (int64_t(stats_.pruned_by_depth.size()) <= d) stats_.pruned_by_depth.resize(std::size_t(d) + 1);
    ++stats_.pruned_by_depth[std::size_t(d)];
    return true;
  }

  // Pieces a side must still gain or lose in hand: each costs that side at least one move.
  int64_t hand_distance(const shogi::Position& child, shogi::Color side) const {
    int64_t sum = 0;
    for (int k = 0; k < shogi::HAND_KIND_NB; ++k)
      sum += std::abs(child.hand_count(side, shogi::HandKind(k)) - target_.hand_count(side, shogi::HandKind(k)));
    return sum;
  }

  // A side-bound prune of a move made from a position of the known solution line.
  void trace(const shogi::Position& child, uint64_t k, int64_t need_s, int64_t avail_s, int64_t need_g,
             int64_t avail_g) {
    for (std::size_t i = 0; i < debug_path_.size(); ++i) {
      if (debug_path_[i] != k) continue;
      out("手数計算の結果、" + std::to_string(i + 1) + "手目の局面が枝刈りされました。", 1, false, true);
      out("need_s：" + std::to_string(need_s) + "、avail_s：" + std::to_string(avail_s), 1, false, true);
      out("need_g：" + std::to_string(need_g) + "、avail_g：" + std::to_string(avail_g), 1, false, true);
      out("", 1, false, true);
      out(shogi::to_bod(child), 1, false, true);
      out("----------", 1, false, true);
    }
  }

  const shogi::Position& target_;
  int64_t max_depth_;
  std::span<const int> fixed_rfs_;
  const std::vector<uint64_t>& debug_path_;
  CostCache& cost_tt_;
  TableCounters& counters_;
  SearchStats& stats_;
};

// One level of the explicit stack; the stack index is the frame's depth.
struct Frame {
  std::size_t next = 0;   // place of the next move in the frame's list
  std::size_t count = 0;  // moves in the list
  bool found_solution = false;
  shogi::Move move;  // the move that led here (none for the root)
  shogi::Undo undo;
};

void print_progress(int64_t completed, int64_t total_first_moves, std::size_t solutions) {
  const auto percent = int64_t(double(completed) / double(total_first_moves) * 100.0);
  out("\r[" + local_time_text() + "] " + std::to_string(percent) + "% 探索済（検出解数：" + std::to_string(solutions) + "）",
      1, true, false, true);
}

shogi::Bitboard fixed_squares(std::span<const int> fixed_rfs) {
  shogi::Bitboard squares;
  for (const int rf : fixed_rfs) squares |= shogi::Bitboard::square(file_rank_to_sq(rf / 10, rf % 10));
  return squares;
}

}  // namespace

SearchResult find_all_paths_to_target(shogi::Position& start_board, shogi::Position& target_board, int64_t max_depth,
                                      int64_t limit, std::span<const int> fixed_rfs, int64_t tt_memory_mb,
                                      int64_t margin, int64_t first_move_index,
                                      const std::vector<Solution>& previous_solutions,
                                      const std::vector<std::string>& debug_usis) {
  adjust_target_turn(start_board, target_board, max_depth);
  validate_piece_counts(start_board, target_board);
  const uint64_t target_hash = target_board.key();

  SearchResult result;
  result.solutions = previous_solutions;
  result.completed_first_moves = first_move_index;
  SearchStats& stats = result.stats;

  const TableSizes sizes = size_tables(tt_memory_mb);
  FailureTable tt(sizes.tt_max_size);
  CostCache cost_tt(sizes.cost_tt_max_size);
  TableCounters counters;

  std::vector<uint64_t> debug_path;
  if (!debug_usis.empty()) {
    debug_path = get_boards_hash_from_usi(start_board, debug_usis);
    // The keys stop at the first move that cannot be played there: name it, or a typo in the
    // problem file would only show as a short length.
    if (const std::size_t n = debug_path.size(); n <= debug_usis.size())
      out("デバッグ手順の" + std::to_string(n) + "手目を指せません: " + debug_usis[n - 1], 0, true, true);
    out("h_solの長さ：" + std::to_string(debug_path.size()), 0, true, true);
  }

  // The first moves in the order of their USI text; deeper frames keep generation order. One
  // move list per depth, reused by every frame of that depth; a deque keeps them in place as it
  // grows with the depth reached.
  std::deque<shogi::MoveList> move_lists(1);
  int64_t total_first_moves = 0;
  {
    shogi::MoveList legal;
    shogi::generate_legal_moves(start_board, legal);
    std::vector<std::pair<std::string, shogi::Move>> sorted;
    for (const shogi::Move m : legal) sorted.emplace_back(shogi::to_usi(m), m);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    total_first_moves = int64_t(sorted.size());
    for (int64_t i = std::max<int64_t>(first_move_index, 0); i < total_first_moves; ++i)
      move_lists[0].push(sorted[std::size_t(i)].second);
  }
  if (console::interrupted()) throw SearchNotStarted{};

  DescentTest descent(target_board, max_depth, fixed_rfs, debug_path, cost_tt, counters, stats);
  const shogi::Bitboard fixed = fixed_squares(fixed_rfs);
  shogi::Position& pos = start_board;
  std::vector<Frame> frames(1);
  frames[0].count = move_lists[0].size();
  int64_t top = 0;  // depth of the top frame; -1 when the stack is empty

  auto pop = [&](bool found) {
    Frame& f = frames[std::size_t(top)];
    if (top > 0) pos.unmake_move(f.move, f.undo);
    --top;
    if (top >= 0) frames[std::size_t(top)].found_solution |= found;
  };

  if (total_first_moves > 0) print_progress(result.completed_first_moves, total_first_moves, result.solutions.size());
  while (top >= 0) {
    if (console::interrupted()) {
      result.interrupted = true;
      break;
    }
    const int64_t d = top;
    Frame& frame = frames[std::size_t(d)];
    const int64_t remain = max_depth - d;
    const uint64_t k = pos.key();

    if (tt_hit(tt, k, remain, counters, margin)) {
      // Cut: nothing stored, no found flag passed on.
      if (top > 0) pos.unmake_move(frame.move, frame.undo);
      --top;
      continue;
    }

    if (d == max_depth) {
      bool found = frame.found_solution;
      if (k == target_hash) {
        Solution path;
        path.reserve(std::size_t(max_depth));
        for (int64_t i = 1; i <= d; ++i) path.push_back(frames[std::size_t(i)].move);
        if (std::find(result.solutions.begin(), result.solutions.end(), path) == result.solutions.end())
          result.solutions.push_back(std::move(path));
        found = true;
        if (int64_t(result.solutions.size()) >= limit) {
          break;  // the frame stays and no move is unmade: the position is the target
        }
      } else {
        tt_store(tt, k, 0, counters);
      }
      pop(found);
      continue;
    }

    if (frame.next == frame.count) {
      const bool found = frame.found_solution;
      if (d == 1) ++result.completed_first_moves;
      if (!found) tt_store(tt, k, remain, counters);
      pop(found);
      continue;
    }

    const shogi::Move m = move_lists[std::size_t(d)][frame.next++];
    if (fixed && ((!m.is_drop() && fixed.test(m.from())) || fixed.test(m.to()))) continue;

    const shogi::Undo undo = pos.make_move(m);
    if (++stats.total_nodes % 100000 == 0)
      print_progress(result.completed_first_moves, total_first_moves, result.solutions.size());
    if (descent.prunes(pos, d, k)) {
      pos.unmake_move(m, undo);
      continue;
    }

    // Push the child's frame with its legal moves.
    const std::size_t child = std::size_t(d + 1);
    if (move_lists.size() <= child) move_lists.emplace_back();
    if (frames.size() <= child) frames.emplace_back();
    shogi::generate_legal_moves(pos, move_lists[child]);
    frames[child] = Frame{0, move_lists[child].size(), false, m, undo};
    top = d + 1;
  }
  if (!result.interrupted && total_first_moves > 0) {
    if (console::interrupted()) result.interrupted = true;
    else print_progress(result.completed_first_moves, total_first_moves, result.solutions.size());
  }

  stats.tt_lookups = counters.tt_lookups;
  stats.tt_hits = counters.tt_hits;
  stats.tt_stores = counters.tt_stores;
  stats.tt_store_updates = counters.tt_store_updates;
  stats.tt_evictions = counters.tt_evictions;
  stats.tt_size = tt.size();
  stats.tt_max_size = sizes.tt_max_size;
  stats.cost_tt_lookups = counters.cost_tt_lookups;
  stats.cost_tt_hits = counters.cost_tt_hits;
  stats.cost_tt_size = cost_tt.size();
  stats.cost_tt_max_size = sizes.cost_tt_max_size;
  return result;
}

}  // namespace quenlor
