/*
 * Switches what SIGINT does to the process and reads standard input in a way the signal can break
 * off. The signal handler, raise_interrupted and the polling code share one lock-free flag.
 * read_line tests it before each byte but never lowers it, so after an interrupt it returns
 * INTERRUPTED at once until clear_interrupted is called.
 */
#include "support/console.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace quenlor::console {

namespace {
std::atomic<bool> interrupt_flag_{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// Nothing but a lock-free store: the signal can land inside malloc or under a held lock, where
// taking that lock again would deadlock.
extern "C" void on_interrupt(int) { interrupt_flag_.store(true, std::memory_order_relaxed); }

void install(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns with EINTR
  sigaction(SIGINT, &action, nullptr);
}
}  // namespace

void interrupt_ends_process() { install(SIG_DFL); }
void interrupt_sets_flag() { install(on_interrupt); }
const std::atomic<bool>& interrupt_flag() { return interrupt_flag_; }
bool interrupted() { return interrupt_flag_.load(std::memory_order_relaxed); }
void clear_interrupted() { interrupt_flag_.store(false, std::memory_order_relaxed); }
void raise_interrupted() { interrupt_flag_.store(true, std::memory_order_relaxed); }

ReadResult read_line(std::string& line) {
  line.clear();
  for (;;) {
    if (interrupted()) return ReadResult::INTERRUPTED;
    char c;
    // One byte per call, so nothing past the line end is taken from the descriptor and no buffer
    // has to survive between calls.
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0) {
      // Back to the flag test: a signal that raised the flag ends the read there, any other just
      // repeats it.
      if (errno == EINTR) continue;
      return line.empty() ? ReadResult::END_OF_INPUT : ReadResult::LINE;
    }
    if (n == 0) return line.empty() ? ReadResult::END_OF_INPUT : ReadResult::LINE;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return ReadResult::LINE;
    }
    line += c;
  }
}

}  // namespace quenlor::console
