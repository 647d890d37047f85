#pragma once
// The local calendar time of an instant, safe on any thread (each system names its own
// reentrant call).

#include <ctime>

namespace quenlor::platform {

std::tm local_time(std::time_t t);

}  // namespace quenlor::platform
