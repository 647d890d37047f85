/*
 * Gathers memory and processor figures from /proc, sysconf and the process's resource limits. The
 * processor counters only accumulate, so usage comes from two snapshots with a sleep between them.
 * A source that can't be read raises no error: its figure stays zero or unset, and the callers
 * here test for that before they divide or take a minimum.
 */
#include "support/system_info.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace quenlor {

namespace {

struct CpuTimes {
  uint64_t busy = 0, total = 0;
};

// The aggregate "cpu" line of /proc/stat: idle and iowait are idle time, the rest busy.
CpuTimes read_cpu_times() {
  std::ifstream stat("/proc/stat");
  std::string label;
  stat >> label;
  CpuTimes t;
  // An unreadable file leaves the label empty; both counts then stay 0, which the caller sees as
  // no elapsed time.
  if (label != "cpu") return t;
  uint64_t value = 0;
  // Stops after steal, the eighth field: the guest times that follow are already contained in user
  // and nice and would count twice.
  for (int field = 0; field < 8 && stat >> value; ++field) {
    t.total += value;
    if (field != 3 && field != 4) t.busy += value;
  }
  return t;
}

uint64_t meminfo_bytes(const std::string& key) {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    // The colon is part of the match, so a longer name that merely starts with the key is passed
    // over.
    if (line.rfind(key + ":", 0) != 0) continue;
    std::istringstream fields(line.substr(key.size() + 1));
    uint64_t kib = 0;
    fields >> kib;
    return kib * 1024;
  }
  return 0;
}

}  // namespace

SystemInfo read_system_info(double sample_seconds) {
  SystemInfo info;
  info.total_memory_bytes = meminfo_bytes("MemTotal");
  info.available_memory_bytes = meminfo_bytes("MemAvailable");
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  if (cpus > 0) info.logical_processors = int(cpus);

  const CpuTimes before = read_cpu_times();
  std::this_thread::sleep_for(std::chrono::duration<double>(sample_seconds));
  const CpuTimes after = read_cpu_times();
  const uint64_t total = after.total - before.total;
  // Zero when the counters were unreadable or no tick passed during the sample; cpu_percent then
  // keeps its 0.0 instead of a division by zero.
  if (total > 0) {
    const double percent = 100.0 * double(after.busy - before.busy) / double(total);
    // One decimal: 12.34 becomes 123.4, rounds to 123 and gives 12.3.
    info.cpu_percent = std::round(percent * 10.0) / 10.0;
  }
  return info;
}

uint64_t memory_available_to_process() {
  uint64_t available = meminfo_bytes("MemAvailable");
  if (available == 0) available = UINT64_MAX;  // not told: no bound from the machine
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    // The first field of /proc/self/statm is the address space in use, in pages.
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    const uint64_t used = pages * uint64_t(sysconf(_SC_PAGESIZE));
    // The values are unsigned, so a limit already reached must give 0 rather than wrap. With 8 GiB
    // available, a 4 GiB limit and 1 GiB in use, the result is 3 GiB.
    available = std::min<uint64_t>(available, limit.rlim_cur > used ? limit.rlim_cur - used : 0);
  }
  return available;
}

}  // namespace quenlor
