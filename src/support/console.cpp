#include "support/console.h"

#include <atomic>

#include "platform/console_io.h"
#include "platform/events.h"

namespace quenlor::console {

namespace {
std::atomic<bool> interrupt_flag_{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void on_interrupt() { interrupt_flag_.store(true, std::memory_order_relaxed); }
}  // namespace

void interrupt_ends_process() { platform::interrupt_key_ends_process(); }
void interrupt_sets_flag() { platform::interrupt_key_calls(on_interrupt); }
const std::atomic<bool>& interrupt_flag() { return interrupt_flag_; }
bool interrupted() { return interrupt_flag_.load(std::memory_order_relaxed); }
void clear_interrupted() { interrupt_flag_.store(false, std::memory_order_relaxed); }
void raise_interrupted() { interrupt_flag_.store(true, std::memory_order_relaxed); }

ReadResult read_line(std::string& line) {
  line.clear();
  for (;;) {
    if (interrupted()) return ReadResult::INTERRUPTED;
    char c;
    const platform::ByteRead r = platform::read_stdin_byte(c);
    if (r == platform::ByteRead::INTERRUPTED) continue;
    if (r == platform::ByteRead::END) return line.empty() ? ReadResult::END_OF_INPUT : ReadResult::LINE;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return ReadResult::LINE;
    }
    line += c;
  }
}

}  // namespace quenlor::console
