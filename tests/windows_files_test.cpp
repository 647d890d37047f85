#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "file_test_util.h"
#include "support/file_io.h"

// Windows does not replace a file that another handle holds open without sharing its deletion
// (an editor, a virus scan, a reader of ours): the save waits a little, then fails clearly and
// keeps the old file.
namespace quenlor {
namespace {

using testing::content_of;
using testing::fresh_dir;

TEST(WindowsDurableWriteTest, AFileHeldOpenKeepsItsOldContentAndTheErrorSaysSo) {
  const auto dir = fresh_dir("quenlor_held");
  const auto path = dir / "r.json";
  std::ofstream(path) << "old";
  std::ifstream holder(path);
  try {
    replace_file_durably(path, "new", "再開用ファイル");
    FAIL() << "replaced a file another handle holds open";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("再開用ファイルを置き換えられません"), std::string::npos) << e.what();
  }
  holder.close();
  EXPECT_EQ(content_of(path), "old");
}

TEST(WindowsDurableWriteTest, AFileLetGoWithinAMomentIsReplaced) {
  const auto dir = fresh_dir("quenlor_let_go");
  const auto path = dir / "r.json";
  std::ofstream(path) << "old";
  auto holder = std::make_unique<std::ifstream>(path);
  std::thread let_go([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.reset();
  });
  replace_file_durably(path, "new", "再開用ファイル");
  let_go.join();
  EXPECT_EQ(content_of(path), "new");
  EXPECT_FALSE(std::filesystem::exists(temporary_path_for(path)));
}

}  // namespace
}  // namespace quenlor
