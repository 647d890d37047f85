#include "platform/events.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/console_events.h"

namespace quenlor::platform {

namespace {

void (*interrupt_callback)() = nullptr;
void (*request_callback)(int) = nullptr;
std::atomic<bool> interrupt_ends{true};
HANDLE handled_event = nullptr;  // set once the run has done what a request to end asks

// Windows gives a console program about 5 s after the window is closed, and a few more at a
// logoff or shutdown, before it ends the process: the save has to fit in that.
constexpr DWORD CLOSE_WAIT_MS = 4500;

}  // namespace

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      if (interrupt_ends.load() || !interrupt_callback) return FALSE;  // the default ends the process
      interrupt_callback();
      return TRUE;
    case CTRL_BREAK_EVENT:
      if (!request_callback) return FALSE;
      request_callback(SIGNAL_TERMINATE);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (!request_callback) return FALSE;
      request_callback(SIGNAL_HANGUP);
      // Returning lets the system end the process at once: wait for the save first.
      if (handled_event) WaitForSingleObject(handled_event, CLOSE_WAIT_MS);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace {

void install_handler_once() {
  static const bool installed = [] {
    handled_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
  }();
  (void)installed;
}

}  // namespace

void interrupt_key_ends_process() {
  interrupt_ends.store(true);
  install_handler_once();
}

void interrupt_key_calls(void (*on_key)()) {
  interrupt_callback = on_key;
  interrupt_ends.store(false);
  install_handler_once();
}

void install_termination_requests(void (*on_request)(int signal)) {
  request_callback = on_request;
  install_handler_once();
}

void termination_handled() {
  if (handled_event) SetEvent(handled_event);
}

}  // namespace quenlor::platform
