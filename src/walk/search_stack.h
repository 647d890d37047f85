#pragma once
// The search's explicit stack: one frame per depth, and one arena of moves shared by all frames
// in which each frame takes only as many slots as its position has legal moves (a few dozen,
// where a list sized for any position takes a thousand). Both grow geometrically and never past
// a cap in bytes: a problem with a huge MAX_DEPTH can descend millions of plies, and the stack
// must stop growing before the machine runs out of memory rather than have the process killed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "shogi/move.h"
#include "shogi/position.h"
#include "walk/move_order.h"

namespace quenlor {

class SearchStack {
 public:
  struct Frame {
    std::size_t first = 0;  // the frame's first move in the arena
    std::size_t count = 0;  // moves in the frame's list
    std::size_t next = 0;   // place of the next move in the list
    bool found_solution = false;
    shogi::Move move;  // the move that led here (none for the root)
    shogi::Undo undo;
    // Every move of the position is searched through this frame. One whose moves are shared
    // with another walker proves no failure when it runs out, so it records none.
    bool whole = true;
  };

  // Besides its frames and moves, every depth costs the statistics one counter; the cap counts it.
  static constexpr std::size_t BYTES_PER_DEPTH = sizeof(Frame) + sizeof(int64_t);

  explicit SearchStack(uint64_t cap_bytes) : cap_bytes_(cap_bytes) {}

  // A quarter of the memory the process can still take, read once when a search starts: room
  // for the failure tables, the growth step in which old and new storage coexist, and the rest
  // of the machine.
  static uint64_t default_cap();

  // The order each pushed frame takes its moves in; generation order when none is set.
  void set_order(const MoveOrder* order) { order_ = order && !order->natural() ? order : nullptr; }

  // Depth 0 with the given moves: the first moves still to search.
  void set_root(std::span<const shogi::Move> moves);

  // Pushes the frame of depth d + 1 over the legal moves of `child`, reached by `m` from the
  // frame of depth d. False, with nothing pushed, when growing would pass the cap.
  bool push(int64_t d, const shogi::Position& child, shogi::Move m, shogi::Undo undo);

  Frame& operator[](int64_t d) { return frames_[std::size_t(d)]; }
  const Frame& operator[](int64_t d) const { return frames_[std::size_t(d)]; }
  // The frame's next move, which it then counts as taken.
  shogi::Move take_next(Frame& f) { return arena_[f.first + f.next++]; }

  uint64_t cap_bytes() const { return cap_bytes_; }
  // What the frames and moves hold now, by the same count as the cap.
  uint64_t bytes() const { return bytes_for(frames_.size(), arena_.size()); }

 private:
  static uint64_t bytes_for(std::size_t frames, std::size_t moves) {
    return uint64_t(frames) * BYTES_PER_DEPTH + uint64_t(moves) * sizeof(shogi::Move);
  }
  bool grow(std::size_t frames_needed, std::size_t moves_needed);

  uint64_t cap_bytes_;
  const MoveOrder* order_ = nullptr;
  std::vector<Frame> frames_;
  std::vector<shogi::Move> arena_;
  shogi::MoveList scratch_;  // generation writes here, then the moves go to the arena
};

}  // namespace quenlor
