#include "support/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "file_test_util.h"

namespace quenlor {
namespace {

using testing::content_of;
using testing::fresh_dir;

TEST(FileReadTest, ReadsEveryByteAndFailsOnWhatIsNoFile) {
  const auto dir = fresh_dir("quenlor_read");
  const std::string bytes("a\0b\r\n\x82\xa0", 7);
  std::ofstream(dir / "f.bin", std::ios::binary) << bytes;
  EXPECT_EQ(read_file_bytes(dir / "f.bin"), bytes);

  const struct {
    std::filesystem::path path;
    bool opening;
    int err;
  } failures[] = {
      {dir / "missing.txt", true, ENOENT}, {dir, false, EISDIR},  // a directory opens, and its first read fails
  };
  for (const auto& f : failures) {
    try {
      read_file_bytes(f.path);
      ADD_FAILURE() << f.path << " read as a file";
    } catch (const FileError& e) {
      EXPECT_EQ(e.opening, f.opening) << f.path;
      EXPECT_EQ(e.err, f.err) << f.path;
    }
  }
}

TEST(DurableWriteTest, ReplacesTheFileAndLeavesNoTemporary) {
  const auto dir = fresh_dir("quenlor_write");
  std::ofstream(dir / "r.json") << "old content";
  replace_file_durably(dir / "r.json", "new", "再開用ファイル");
  EXPECT_EQ(content_of(dir / "r.json"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir / "r.json.tmp"));
}

// A full disk: the temporary file is a link to /dev/full, where every write fails with ENOSPC.
}  // namespace
}  // namespace quenlor
