#pragma once
// What the machine offers: logical processors, processor usage and physical memory.

#include <cstdint>
#include <optional>

namespace quenlor {

struct SystemInfo {
  std::optional<int> logical_processors;
  double cpu_percent = 0.0;  // busy share of all processors over the sample, one decimal
  uint64_t total_memory_bytes = 0;
  uint64_t available_memory_bytes = 0;
};

// Memory first, then the processor usage sampled over `sample_seconds` (the call waits).
SystemInfo read_system_info(double sample_seconds = 0.1);

// The memory this process can still take: the machine's available memory, or less when the
// process runs under an address-space limit (ulimit -v) that leaves it less room. UINT64_MAX
// when the system tells neither.
uint64_t memory_available_to_process();

}  // namespace quenlor
