#pragma once
// On a fatal fault (an access violation, an abort) the call stack goes to standard error
// before the process ends, so that a report from a user's machine says where it happened.

namespace quenlor::platform {

// For the rest of the process.
void install_crash_trace();

}  // namespace quenlor::platform
