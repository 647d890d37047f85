#include "platform/machine.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace quenlor::platform {

namespace {

uint64_t meminfo_bytes(const std::string& key) {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    if (line.rfind(key + ":", 0) != 0) continue;
    std::istringstream fields(line.substr(key.size() + 1));
    uint64_t kib = 0;
    fields >> kib;
    return kib * 1024;
  }
  return 0;
}

}  // namespace

std::optional<int> logical_processors() {
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  if (cpus > 0) return int(cpus);
  return std::nullopt;
}

// The aggregate "cpu" line of /proc/stat: idle and iowait are idle time, the rest busy.
std::optional<CpuTimes> cpu_times() {
  std::ifstream stat("/proc/stat");
  std::string label;
  stat >> label;
  if (label != "cpu") return std::nullopt;
  CpuTimes t;
  uint64_t value = 0;
  for (int field = 0; field < 8 && stat >> value; ++field) {
    t.total += value;
    if (field != 3 && field != 4) t.busy += value;
  }
  return t;
}

uint64_t total_memory_bytes() { return meminfo_bytes("MemTotal"); }
uint64_t available_memory_bytes() { return meminfo_bytes("MemAvailable"); }

std::optional<uint64_t> room_under_process_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  // The first field of /proc/self/statm is the address space in use, in pages.
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  const uint64_t used = pages * uint64_t(sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace quenlor::platform
