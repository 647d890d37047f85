#pragma once
// Windows error codes as the POSIX error numbers the program's messages are keyed by.

namespace quenlor::platform {

// Outside the range of the C library's numbers.
constexpr int QUOTA_EXCEEDED_ERRNO = 10001;

int errno_of(unsigned long windows_error);

}  // namespace quenlor::platform
