#pragma once
// Folders and file contents for the tests of file writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace quenlor::testing {

// A path under the temporary directory named `name` and a tag of this test run's own, so that
// test runs of two checkouts at once on one machine do not share it.
inline std::filesystem::path own_temp_path(const std::string& name) {
  static const std::string tag = [] {
    std::random_device random;
    return std::to_string(random()) + std::to_string(random());
  }();
  return std::filesystem::path(::testing::TempDir()) / (name + "_" + tag);
}

// An empty folder of the test's own under the temporary directory.
inline std::filesystem::path fresh_dir(const char* name) {
  const auto dir = own_temp_path(name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string content_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quenlor::testing
