#include "platform/console_io.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace quenlor::platform {

void prepare_standard_streams() {
  // A closed standard output (the `tee` of `quenlor | tee run.log`, ended by the same Ctrl+C)
  // must not end the run before it has saved its state: a write to it then fails with EPIPE,
  // and the run goes on to its save and its usual exit status.
  std::signal(SIGPIPE, SIG_IGN);
}

bool stdin_is_terminal() { return isatty(STDIN_FILENO) == 1; }

bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

bool console_window_is_own() { return false; }

ByteRead read_stdin_byte(char& c) {
  const ssize_t n = ::read(STDIN_FILENO, &c, 1);
  if (n == 1) return ByteRead::BYTE;
  if (n < 0 && errno == EINTR) return ByteRead::INTERRUPTED;
  return ByteRead::END;
}

}  // namespace quenlor::platform
