#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "file_test_util.h"
#include "support/file_io.h"
#include "support/system_info.h"
#include "walk/search_stack.h"

// What only a POSIX system can set up: an address-space limit (ulimit -v) and a full disk
// (/dev/full).
namespace quenlor {
namespace {

using testing::content_of;
using testing::fresh_dir;

TEST(DurableWriteTest, FullDiskGivesTheReasonAndKeepsTheOldFile) {
  const auto dir = fresh_dir("quenlor_full");
  std::ofstream(dir / "r.json") << "old content";
  const std::filesystem::path temporary = temporary_path_for(dir / "r.json");
  std::filesystem::create_symlink("/dev/full", temporary);
  try {
    replace_file_durably(dir / "r.json", "new", "再開用ファイル");
    FAIL() << "a write to a full disk succeeded";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(e.what(), "再開用ファイルを書けません: " + temporary.string() + "（ディスクの空き容量が足りません）");
  }
  EXPECT_EQ(content_of(dir / "r.json"), "old content");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary))) << "the failed write's file stays";
}

// Sets an address-space limit `headroom` bytes above what the process uses, then checks what
// the stack's cap makes of it. Run in a child process: the limit is for good.
bool cap_follows_address_space_limit(uint64_t headroom) {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  const rlimit limit{pages * uint64_t(sysconf(_SC_PAGESIZE)) + headroom, RLIM_INFINITY};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
  const uint64_t left = memory_available_to_process();
  return left <= headroom && left > headroom / 2 && SearchStack::default_cap() <= left / 4;
}

TEST(SearchStackTest, CapFollowsAnAddressSpaceLimit) {
  EXPECT_EXIT(std::exit(cap_follows_address_space_limit(uint64_t(256) << 20) ? 0 : 1), ::testing::ExitedWithCode(0),
              "");
}

}  // namespace
}  // namespace quenlor
