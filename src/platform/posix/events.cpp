#include "platform/events.h"

#include <csignal>
#include <initializer_list>

namespace quenlor::platform {

static_assert(SIGHUP == SIGNAL_HANGUP && SIGINT == SIGNAL_INTERRUPT && SIGTERM == SIGNAL_TERMINATE);

namespace {

void (*interrupt_callback)() = nullptr;
void (*request_callback)(int) = nullptr;

extern "C" void on_interrupt_signal(int) {
  if (interrupt_callback) interrupt_callback();
}

extern "C" void on_request_signal(int signal) {
  if (request_callback) request_callback(signal);
}

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns with EINTR
  sigaction(signal, &action, nullptr);
}

}  // namespace

void interrupt_key_ends_process() { install(SIGINT, SIG_DFL); }

void interrupt_key_calls(void (*on_key)()) {
  interrupt_callback = on_key;
  install(SIGINT, on_interrupt_signal);
}

void install_termination_requests(void (*on_request)(int signal)) {
  request_callback = on_request;
  for (const int signal : {SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    install(signal, on_request_signal);
  }
}

void termination_handled() {}

}  // namespace quenlor::platform
