#include "platform/machine.h"

#include <windows.h>

namespace quenlor::platform {

namespace {

uint64_t ticks(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

bool memory_status(MEMORYSTATUSEX& status) {
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) != 0;
}

}  // namespace

std::optional<int> logical_processors() {
  // Every processor group: a machine with more than 64 logical processors has several.
  const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  if (count > 0) return int(count);
  return std::nullopt;
}

std::optional<CpuTimes> cpu_times() {
  FILETIME idle, kernel, user;
  if (!GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
  // Kernel time includes the idle time.
  CpuTimes t;
  t.total = ticks(kernel) + ticks(user);
  t.busy = t.total - ticks(idle);
  return t;
}

uint64_t total_memory_bytes() {
  MEMORYSTATUSEX status;
  return memory_status(status) ? status.ullTotalPhys : 0;
}

uint64_t available_memory_bytes() {
  MEMORYSTATUSEX status;
  return memory_status(status) ? status.ullAvailPhys : 0;
}

std::optional<uint64_t> room_under_process_limit() {
  MEMORYSTATUSEX status;
  if (!memory_status(status)) return std::nullopt;
  // The commit limit (memory plus page file) left: what a job object or the page file leaves.
  return status.ullAvailPageFile;
}

}  // namespace quenlor::platform
