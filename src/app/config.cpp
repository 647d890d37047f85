/*
 * Holds the run-wide values and finds the executable's directory through Linux's /proc.
 */
#include "app/config.h"

#include <system_error>

namespace quenlor::config {

int64_t output_level = 1;
std::FILE* out_fp = nullptr;
std::filesystem::path BASE_DIR;

std::filesystem::path executable_dir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a readable link, the working directory stands in.
  if (ec) return std::filesystem::current_path();
  return exe.parent_path();
}

}  // namespace quenlor::config
