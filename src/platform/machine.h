#pragma once
// What the machine offers: processors, their busy time, memory.

#include <cstdint>
#include <optional>

namespace quenlor::platform {

std::optional<int> logical_processors();

struct CpuTimes {
  uint64_t busy = 0, total = 0;  // in the system's ticks, summed over the processors
};
std::optional<CpuTimes> cpu_times();

// Physical memory in bytes: all of it, and what is available now; 0 when not told.
uint64_t total_memory_bytes();
uint64_t available_memory_bytes();

// Room left under a limit of this process's own address space or commit (ulimit -v, a job
// object); nullopt when there is no such limit.
std::optional<uint64_t> room_under_process_limit();

}  // namespace quenlor::platform
