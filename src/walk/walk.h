#pragma once
// The depth-first walk of the proof search, shared by the default search (one walk from the
// start position) and the complete search (one walk per work unit, on any thread). It makes
// and unmakes moves on one position with an explicit stack; its cuts (failure table, descent
// test) and what becomes of solutions, nodes and stops are the caller's.

#include <concepts>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "board/board_utils.h"
#include "shogi/bitboard.h"
#include "shogi/position.h"
#include "support/text_utils.h"
#include "walk/search_reporter.h"
#include "walk/search_stack.h"
#include "walk/search_types.h"

namespace quenlor {

// A walker's stack and where its walk stands.
struct WalkStack {
  explicit WalkStack(uint64_t cap_bytes) : frames(cap_bytes) {}

  // A walk is to begin at the frame of this depth, pushed by the caller.
  void begin_at(int64_t depth) {
    top = depth;
    top_looked_up = false;
  }

  SearchStack frames;
  int64_t top = 0;  // depth of the top frame, where a walk goes on
  // With cuts that look a child up before its push: the top frame was looked up in the failure
  // table (before its push, or when the walk first stood on it), and so was every frame below.
  bool top_looked_up = false;
};

// What every walk of one search shares.
struct WalkProblem {
  int64_t max_depth;
  shogi::Bitboard fixed;  // squares no move may start or end on
  uint64_t target_hash;
  const std::atomic<bool>* stop = &never_stop;  // raised from outside to end the search
  const MoveOrder* order = nullptr;              // the order of each position's moves; none: as generated
};

inline shogi::Bitboard fixed_squares(std::span<const int> fixed_rfs) {
  shogi::Bitboard squares;
  for (const int rf : fixed_rfs) squares |= shogi::Bitboard::square(file_rank_to_sq(rf / 10, rf % 10));
  return squares;
}

inline bool touches_fixed_square(shogi::Move m, shogi::Bitboard fixed) {
  return fixed && ((!m.is_drop() && fixed.test(m.from())) || fixed.test(m.to()));
}

// A walk that ended STACK_FULL stops the search as an interruption, so that the save offer keeps
// what was found; this says why.
inline void report_stack_full(SearchReporter& reporter, int64_t depth, uint64_t cap_bytes) {
  reporter.line("", 0, true, false);  // ends the progress line
  reporter.line("探索の深さが" + with_thousands_separators(uint64_t(depth)) + "手に達し、探索スタックがメモリの上限（" +
                    with_thousands_separators(cap_bytes / 1048576) + " MB）を超えるため探索を中断しました。",
                0, true, true);
}

enum class WalkEnd {
  EXHAUSTED,   // every move below the base frame was dealt with
  LIMIT,       // the sink took a solution and said that is enough
  STOPPED,     // the sink said stop between two steps
  STACK_FULL,  // a frame could not be pushed within the stack's memory cap
};

// What cuts a walk: the failure table and the descent test, asked by the walk in this order.
template <typename C>
concept WalkCuts = requires(C& cuts, shogi::Position& pos, shogi::Move m, shogi::Undo undo, int64_t depth,
                            int64_t remain, uint64_t key) {
  // Whether the table holds `key` as failed with `remain` plies left; that it failed.
  { cuts.failed(key, remain) } -> std::convertible_to<bool>;
  cuts.record_failure(key, remain);
  // Starts loading the table's slot of a key that is looked up soon.
  cuts.prefetch(key);
  // After each move `m` made from a frame of `depth`: `pos` is the child.
  cuts.made(pos, m, undo, depth);
  // The descent test on that child; `key` is its parent's.
  { cuts.prunes(pos, depth, key) } -> std::convertible_to<bool>;
};

// Cuts that can judge a child before its move is made: true when the descent test would prune
// it (and then counted as pruned there), false when it may not.
template <typename C>
concept JudgesUnmadeChildren = WalkCuts<C> && requires(C& cuts, shogi::Position& pos, shogi::Move m, int64_t depth,
                                                       uint64_t key) {
  { cuts.prunes_unmade(pos, m, depth, key) } -> std::convertible_to<bool>;
};

// Cuts that look a child up in the failure table before its frame is pushed, so that a child the
// table cuts costs no move generation, and look each frame up only once: a frame's position is
// recorded as failed only when its own moves run out, so a second lookup while its moves are
// walked could only find another thread's record of it (a lost cut, never a lost solution).
// Other cuts look the top frame up again each time the walk comes back to it (before each of
// its moves).
template <typename C>
concept LooksUpBeforePush = WalkCuts<C> && requires { requires C::LOOK_UP_BEFORE_PUSH; };

// What becomes of a walk's solutions, nodes and stops.
template <typename S>
concept WalkSink = requires(S& sink, Solution path, int64_t total_nodes) {
  // Polled every iteration: true ends the walk as STOPPED.
  { sink.stopped() } -> std::convertible_to<bool>;
  // A solution found: true ends the walk at once as LIMIT.
  { sink.take_solution(std::move(path)) } -> std::convertible_to<bool>;
  // After each move made (or judged unmade), with the walk's node count.
  sink.node(total_nodes);
  // When a frame of depth 1 runs out.
  sink.first_move_done();
};

// Walks the subtree of the base frame from the stack's top frame on: frames[base] stands for
// the position the walk began at, its moves set by the caller; frames[1..base] hold the moves
// that led there. The base frame's own move is never unmade: after EXHAUSTED the position is
// the base frame's again (top below base); after LIMIT, STOPPED or STACK_FULL it is the top
// frame's, and a further call goes on from there.
template <WalkCuts Cuts, WalkSink Sink>
WalkEnd walk(shogi::Position& pos, WalkStack& stack, int64_t base, const WalkProblem& problem, Cuts& cuts, Sink& sink,
             SearchStats& stats) {
  SearchStack& frames = stack.frames;
  int64_t top = stack.top;  // below base when the subtree is done; kept in stack.top on return
  constexpr bool look_up_before_push = LooksUpBeforePush<Cuts>;

  auto pop = [&](bool found) {
    SearchStack::Frame& f = frames[top];
    if (top > base) pos.unmake_move(f.move, f.undo);
    --top;
    if (top >= 0) frames[top].found_solution |= found;
  };
  auto end = [&](WalkEnd why) {
    stack.top = top;
    return why;
  };

  while (top >= base) {
    if (sink.stopped()) return end(WalkEnd::STOPPED);
    const int64_t d = top;
    SearchStack::Frame& frame = frames[d];
    const int64_t remain = problem.max_depth - d;
    const uint64_t k = pos.key();

    bool cut;
    if constexpr (look_up_before_push) {
      cut = !stack.top_looked_up && cuts.failed(k, remain);
      stack.top_looked_up = true;  // also when this frame is cut: its parent was looked up
    } else {
      cut = cuts.failed(k, remain);
    }
    if (cut) {
      // Cut: nothing stored, no found flag passed on.
      if (top > base) pos.unmake_move(frame.move, frame.undo);
      --top;
      continue;
    }

    if (d == problem.max_depth) {
      bool found = frame.found_solution;
      if (k == problem.target_hash) {
        Solution path;
        path.reserve(std::size_t(d));
        for (int64_t i = 1; i <= d; ++i) path.push_back(frames[i].move);
        found = true;
        // The frame stays and no move is unmade: the position is the target.
        if (sink.take_solution(std::move(path))) return end(WalkEnd::LIMIT);
      } else {
        cuts.record_failure(k, 0);
      }
      pop(found);
      continue;
    }

    if (frame.next == frame.count) {
      const bool found = frame.found_solution;
      if (d == 1) sink.first_move_done();
      if (!found && frame.whole) cuts.record_failure(k, remain);
      pop(found);
      continue;
    }

    const shogi::Move m = frames.take_next(frame);
    if (touches_fixed_square(m, problem.fixed)) continue;
    if constexpr (JudgesUnmadeChildren<Cuts>) {
      // Cuts that can judge a child before its move is made: a pruned child counts as a node
      // all the same, as if it had been made and pruned.
      if (cuts.prunes_unmade(pos, m, d, k)) {
        sink.node(++stats.total_nodes);
        continue;
      }
    }

    const shogi::Undo undo = pos.make_move(m);
    // The child's failure-table slot is read soon: start loading it now, while the bounds are
    // worked out (or the moves generated).
    if constexpr (look_up_before_push) cuts.prefetch(pos.key());
    cuts.made(pos, m, undo, d);
    sink.node(++stats.total_nodes);
    if (cuts.prunes(pos, d, k)) {
      pos.unmake_move(m, undo);
      continue;
    }
    if constexpr (look_up_before_push) {
      // Cut as at the top of the loop: nothing stored, no found flag passed on.
      if (cuts.failed(pos.key(), remain - 1)) {
        pos.unmake_move(m, undo);
        continue;
      }
    } else {
      cuts.prefetch(pos.key());
    }

    // Push the child's frame with its legal moves.
    if (!frames.push(d, pos, m, undo)) {
      pos.unmake_move(m, undo);
      --frame.next;
      return end(WalkEnd::STACK_FULL);
    }
    top = d + 1;
    if constexpr (look_up_before_push) stack.top_looked_up = true;
  }
  return end(WalkEnd::EXHAUSTED);
}

}  // namespace quenlor
