#pragma once
// Folders and file contents for the tests of file writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quenlor::testing {

// An empty folder of the test's own under the temporary directory.
inline std::filesystem::path fresh_dir(const char* name) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string content_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quenlor::testing
