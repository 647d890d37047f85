#include "support/termination.h"

#include <atomic>

#include "platform/console_io.h"
#include "platform/events.h"
#include "support/console.h"

namespace quenlor::termination {

namespace {

std::atomic<int> first_signal{0};
// A plain bool is enough, as the handler never touches it.
bool told = false;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free record");

void on_termination(int signal) {
  int none = 0;
  first_signal.compare_exchange_strong(none, signal);
  console::raise_interrupted();
}

}  // namespace

void install() { platform::install_termination_requests(on_termination); }

void finished() { platform::termination_handled(); }

int received() { return first_signal.load(); }

void take_as(int signal) {
  int none = 0;
  first_signal.compare_exchange_strong(none, signal);
}

// SIGTERM is 15, giving 143. Meaningful only once a signal is recorded; before that it is 128.
int exit_status() { return 128 + received(); }

std::string signal_name(int signal) {
  switch (signal) {
    case platform::SIGNAL_TERMINATE:
      return "SIGTERM";
    case platform::SIGNAL_HANGUP:
      return "SIGHUP";
    case platform::SIGNAL_INTERRUPT:
      return "SIGINT";
    default:
      return "SIG" + std::to_string(signal);
  }
}

bool stdin_is_terminal() { return platform::stdin_is_terminal(); }

std::string saving_line() {
  told = true;
  return "終了シグナル（" + signal_name(received()) + "）を受けたため、再開用ファイルを保存して終了します。";
}

bool announced() { return told; }

std::string ending_line() { return "終了シグナル（" + signal_name(received()) + "）を受けたため終了します。"; }

}  // namespace quenlor::termination
