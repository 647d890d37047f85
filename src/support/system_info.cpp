#include "support/system_info.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/machine.h"

namespace quenlor {

SystemInfo read_system_info(double sample_seconds) {
  SystemInfo info;
  info.total_memory_bytes = platform::total_memory_bytes();
  info.available_memory_bytes = platform::available_memory_bytes();
  info.logical_processors = platform::logical_processors();

  const platform::CpuTimes before = platform::cpu_times().value_or(platform::CpuTimes{});
  std::this_thread::sleep_for(std::chrono::duration<double>(sample_seconds));
  const platform::CpuTimes after = platform::cpu_times().value_or(platform::CpuTimes{});
  const uint64_t total = after.total - before.total;
  if (total > 0) {
    const double percent = 100.0 * double(after.busy - before.busy) / double(total);
    info.cpu_percent = std::round(percent * 10.0) / 10.0;
  }
  return info;
}

uint64_t memory_available_to_process() {
  uint64_t available = platform::available_memory_bytes();
  if (available == 0) available = UINT64_MAX;  // not told: no bound from the machine
  if (const std::optional<uint64_t> room = platform::room_under_process_limit()) available = std::min(available, *room);
  return available;
}

}  // namespace quenlor
