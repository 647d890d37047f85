#pragma once
// The events that stop a run from outside: the interrupt key, and the requests to end that ask
// nothing (a batch system's time limit, the terminal or console window closed, a logoff or a
// shutdown). Both systems report them by the POSIX signal numbers below; on Windows Ctrl+Break
// counts as SIGTERM and closing the console window, a logoff or a shutdown as SIGHUP (the
// console went away), so that the messages and exit statuses are the same on both.

namespace quenlor::platform {

constexpr int SIGNAL_HANGUP = 1;
constexpr int SIGNAL_INTERRUPT = 2;
constexpr int SIGNAL_TERMINATE = 15;

// The interrupt key ends the process (the system's default), or calls `on_key` (in a signal
// handler or on a thread of its own: it may only touch lock-free atomics). Blocking reads of
// standard input return when it comes.
void interrupt_key_ends_process();
void interrupt_key_calls(void (*on_key)());

// From now on the requests to end call `on_request(signal)` under the same rule, except one the
// process was started with ignored (SIGHUP under nohup).
void install_termination_requests(void (*on_request)(int signal));

// The run has finished what it does on a request to end (saved, or found nothing to save). On
// Windows the system ends the process as soon as the close, logoff or shutdown handler returns:
// the handler waits for this, a few seconds at most.
void termination_handled();

}  // namespace quenlor::platform
