#include "platform/local_time.h"

namespace quenlor::platform {

std::tm local_time(std::time_t t) {
  std::tm local{};
  localtime_s(&local, &t);
  return local;
}

}  // namespace quenlor::platform
