#include "walk/search_stack.h"

#include <algorithm>

#include "shogi/movegen.h"
#include "support/system_info.h"

namespace quenlor {

uint64_t SearchStack::default_cap() { return memory_available_to_process() / 4; }

void SearchStack::set_root(std::span<const shogi::Move> moves) {
  frames_.assign(1, Frame{0, moves.size(), 0, false, shogi::Move::none(), {}});
  arena_.assign(moves.begin(), moves.end());
}

bool SearchStack::push(int64_t d, const shogi::Position& child, shogi::Move m, shogi::Undo undo) {
  const std::size_t depth = std::size_t(d) + 1;
  shogi::generate_legal_moves(child, scratch_);
  const Frame& parent = frames_[depth - 1];
  const std::size_t first = parent.first + parent.count;
  const std::size_t end = first + scratch_.size();
  if ((frames_.size() <= depth || arena_.size() < end) && !grow(depth + 1, end)) return false;
  if (order_)
    order_->arrange(std::span<const shogi::Move>(scratch_.begin(), scratch_.size()), int64_t(depth),
                    arena_.data() + first);
  else
    std::copy(scratch_.begin(), scratch_.end(), arena_.begin() + std::ptrdiff_t(first));
  frames_[depth] = Frame{first, scratch_.size(), 0, false, m, undo};
  return true;
}

// Doubles what is short. Where doubling would pass the cap, takes instead all the cap leaves,
// shared between frames and moves in the proportion the stack has used so far: one last
// growth, so that a stack at its cap is not copied again for every further push.
bool SearchStack::grow(std::size_t frames_needed, std::size_t moves_needed) {
  const std::size_t frames_min = std::max(frames_.size(), frames_needed);
  const std::size_t moves_min = std::max(arena_.size(), moves_needed);
  if (bytes_for(frames_min, moves_min) > cap_bytes_) return false;
  std::size_t frames = frames_.size() < frames_needed ? std::max(frames_needed, 2 * frames_.size()) : frames_.size();
  std::size_t moves = arena_.size() < moves_needed ? std::max(moves_needed, 2 * arena_.size()) : arena_.size();
  if (bytes_for(frames, moves) > cap_bytes_) {
    const double moves_per_frame = double(moves_min) / double(frames_min);
    const double frames_at_cap = double(cap_bytes_) / (double(BYTES_PER_DEPTH) + moves_per_frame * sizeof(shogi::Move));
    frames = std::max(frames_min, std::size_t(frames_at_cap));
    moves = std::max(moves_min, std::size_t((cap_bytes_ - uint64_t(frames) * BYTES_PER_DEPTH) / sizeof(shogi::Move)));
  }
  // reserve takes exactly what is asked; resize alone may double past the cap.
  frames_.reserve(frames);
  frames_.resize(frames);
  arena_.reserve(moves);
  arena_.resize(moves);
  return true;
}

}  // namespace quenlor
