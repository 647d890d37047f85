#include "platform/crash_trace.h"

#define BACKWARD_HAS_DW 1
#include <backward.hpp>

namespace quenlor::platform {

void install_crash_trace() { static backward::SignalHandling handler; }

}  // namespace quenlor::platform
