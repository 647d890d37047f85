#include "support/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "file_test_util.h"
#include "platform/paths.h"

namespace quenlor {
namespace {

using testing::content_of;
using testing::fresh_dir;

TEST(FileReadTest, ReadsEveryByteAndFailsOnWhatIsNoFile) {
  const auto dir = fresh_dir("quenlor_read");
  // The explicit length keeps what follows the embedded zero byte; without it the string would end
  // after "a".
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
      // Non-fatal, so the remaining cases still run.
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
  EXPECT_FALSE(std::filesystem::exists(temporary_path_for(dir / "r.json")));
}

// A replace that fails takes its temporary file with it: left behind, it would hold the space
// a later save needs.
TEST(DurableWriteTest, AFailedReplaceLeavesNoTemporary) {
  const auto dir = fresh_dir("quenlor_write_failed");
  std::filesystem::create_directories(dir / "r.json" / "inside");  // a folder in the way of the rename
  EXPECT_THROW(replace_file_durably(dir / "r.json", "new", "再開用ファイル"), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(temporary_path_for(dir / "r.json")));
  // A failed write: the text's producer reports a failure midway.
  EXPECT_THROW(replace_file_durably_by(dir / "s.json", "部分ファイル",
                                       [](const std::function<bool(std::string_view)>& put) {
                                         put("half");
                                         return false;
                                       }),
               std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(temporary_path_for(dir / "s.json")));
  EXPECT_FALSE(std::filesystem::exists(dir / "s.json"));
}

// Temporary names: beside the file, distinct for each process (two runs of one problem at once
// must not write through one file), and within a file system's 255-byte name limit whatever
// the file's own name.
TEST(DurableWriteTest, TemporaryNamesAreThisProcesssAndFitTheNameLimit) {
  const auto dir = fresh_dir("quenlor_write_names");
  const std::filesystem::path ordinary = temporary_path_for(dir / "p_resume.json");
  EXPECT_EQ(ordinary.parent_path(), dir);
  const std::string name = ordinary.filename().string();
  EXPECT_EQ(name.rfind("p_resume.json.", 0), 0u) << name;
  EXPECT_TRUE(name.ends_with(".tmp")) << name;
  EXPECT_NE(name, "p_resume.json.tmp");

  std::string kanji;
  for (int i = 0; i < 81; ++i) kanji += "問";  // 81 kanji: 243 bytes, a legal name
  const std::filesystem::path target = dir / platform::path_of(kanji + "_resume.json");  // 255 bytes
  const std::string long_name = platform::text_of(temporary_path_for(target).filename());
  EXPECT_LE(long_name.size(), 255u);
  EXPECT_EQ(long_name.rfind("問", 0), 0u);
  EXPECT_EQ(long_name.find('.') % 3, 0u) << "cut inside a character";
  replace_file_durably(target, "saved", "再開用ファイル");
  EXPECT_EQ(content_of(target), "saved");
}

// A full disk: the temporary file is a link to /dev/full, where every write fails with ENOSPC.
}  // namespace
}  // namespace quenlor
