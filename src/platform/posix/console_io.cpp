#include "platform/console_io.h"

#include <unistd.h>

#include <cerrno>

namespace quenlor::platform {

void prepare_standard_streams() {}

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
