#include "platform/program_dir.h"

#include <system_error>

namespace quenlor::platform {

std::optional<std::filesystem::path> executable_path() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe;
}

}  // namespace quenlor::platform
