#pragma once
// Checkpoints: a long search writes its state every so many seconds into the file an interrupt
// would save (the resume file, or a part's part file), so that a kill that gives no chance to
// save (SIGKILL, the out-of-memory killer, a power cut) loses at most one interval's work.
// The search only asks its timer, at a place it passes often, whether one is due, and hands
// its state to the caller's writer.

#include <chrono>
#include <cstdint>

namespace quenlor {

// The longest interval: a year and more, far below what the clock's arithmetic could overflow.
inline constexpr int64_t MAX_CHECKPOINT_SECONDS = 1000000000;
// The complete search's interval unless told otherwise: what a checkpoint costs is the
// walkers' pause while each says what is left of its unit, too short to notice once a minute.
inline constexpr int64_t DEFAULT_CHECKPOINT_SECONDS = 60;

// Says when the next checkpoint is due: every `seconds` from its construction; never for 0.
class CheckpointTimer {
 public:
  explicit CheckpointTimer(double seconds)
      // Rounded up: a positive interval shorter than the clock's tick (100 ns on Windows) is
      // one tick, not 0, which would turn checkpoints off.
      : interval_(std::chrono::ceil<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds))),
        next_(std::chrono::steady_clock::now() + interval_) {}

  // True once per interval; the next one is counted from now, so that a slow write does not
  // make the following ones come back to back.
  bool due() {
    if (interval_.count() <= 0) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return false;
    next_ = now + interval_;
    return true;
  }

 private:
  std::chrono::steady_clock::duration interval_;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace quenlor
