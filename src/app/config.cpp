#include "app/config.h"

#include "platform/program_dir.h"

namespace quenlor::config {

int64_t output_level = 1;
std::FILE* out_fp = nullptr;
std::filesystem::path BASE_DIR;

std::filesystem::path executable_dir() {
  const std::optional<std::filesystem::path> exe = platform::executable_path();
  if (!exe) return std::filesystem::current_path();
  return exe->parent_path();
}

}  // namespace quenlor::config
