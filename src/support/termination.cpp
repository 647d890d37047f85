/*
 * Keeps the first signal that ends the run and derives the exit status and the closing messages
 * from it. Signals arrive through on_termination or by hand through take_as; both use the same
 * compare-exchange from 0, so whichever comes first decides everything reported later.
 */
#include "support/termination.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

#include "support/console.h"

namespace quenlor::termination {

namespace {

std::atomic<int> first_signal{0};
// A plain bool is enough, as the handler never touches it.
bool told = false;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free record");

extern "C" void on_termination(int signal) {
  int none = 0;
  // Succeeds only while the record is 0: SIGHUP after SIGTERM leaves SIGTERM. It comes before the
  // flag is raised, so code in this thread that stops on the flag already finds the signal
  // recorded.
  first_signal.compare_exchange_strong(none, signal);
  console::raise_interrupted();
}

void handle(int signal) {
  struct sigaction old {};
  // A null new action only queries the current one; an ignored disposition survives exec, which is
  // how nohup passes it on.
  if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = on_termination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a prompt's blocking read returns
  sigaction(signal, &action, nullptr);
}

}  // namespace

void install() {
  handle(SIGTERM);
  handle(SIGHUP);
}

int received() { return first_signal.load(); }

void take_as(int signal) {
  int none = 0;
  first_signal.compare_exchange_strong(none, signal);
}

// SIGTERM is 15, giving 143. Meaningful only once a signal is recorded; before that it is 128.
int exit_status() { return 128 + received(); }

std::string signal_name(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    default:
      return "SIG" + std::to_string(signal);
  }
}

bool stdin_is_terminal() { return isatty(STDIN_FILENO) == 1; }

std::string saving_line() {
  told = true;
  return "終了シグナル（" + signal_name(received()) + "）を受けたため、再開用ファイルを保存して終了します。";
}

bool announced() { return told; }

std::string ending_line() { return "終了シグナル（" + signal_name(received()) + "）を受けたため終了します。"; }

}  // namespace quenlor::termination
