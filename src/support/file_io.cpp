#include "support/file_io.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/files.h"
#include "platform/paths.h"

namespace quenlor {

std::string system_reason(int err) {
  if (platform::is_quota_exceeded(err)) return "ディスクの使用量の上限に達しています";
  switch (err) {
    case ENOENT:
      return "ファイルが存在しません";
    case EACCES:
    case EPERM:
      return "アクセスが拒否されました";
    case EISDIR:
      return "ファイルではなくフォルダです";
    case ENOSPC:
      return "ディスクの空き容量が足りません";
    case EROFS:
      return "読み取り専用のファイルシステムです";
    case EBUSY:
      return "ほかのプログラムがファイルを使用中です";
    case EFBIG:
      return "ファイルが大きすぎます";
    default:
      return std::strerror(err);
  }
}

std::string read_file_bytes(const std::filesystem::path& path, std::size_t max_bytes) {
  std::string content;
  bool while_opening = false;
  if (const int err = platform::read_whole_file(path, content, while_opening, max_bytes))
    throw FileError{while_opening, err};
  return content;
}

void replace_file_durably(const std::filesystem::path& path, std::string_view text, const std::string& what) {
  replace_file_durably_by(path, what, [&](const std::function<bool(std::string_view)>& put) { return put(text); });
}

namespace {

// `path`'s name and `suffix` beside it. A file system's names hold 255 bytes (UTF-16 units on
// Windows, never more than the UTF-8 bytes), and a problem's own name may nearly fill them:
// the name is cut, at a character's start, to leave room for the suffix.
std::filesystem::path beside(const std::filesystem::path& path, const std::string& suffix) {
  constexpr std::size_t KEPT = 200;
  std::string name = platform::text_of(path.filename());
  if (name.size() > KEPT) {
    std::size_t cut = KEPT;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return path.parent_path() / platform::path_of(name + suffix);
}

}  // namespace

std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
  return beside(path, "." + std::to_string(platform::current_process_id()) + ".tmp");
}

std::filesystem::path lock_path_for(const std::filesystem::path& path) { return beside(path, ".lock"); }

void replace_file_durably_by(const std::filesystem::path& path, const std::string& what,
                             const std::function<bool(const std::function<bool(std::string_view)>& put)>& produce) {
  const std::filesystem::path temporary = temporary_path_for(path);
  platform::WrittenFile file;
  bool created = false;
  // A failed write takes its temporary file with it: left behind, a partial file would hold
  // the space a later save needs.
  const auto fail = [&](const char* verb, const std::filesystem::path& failed, int err) {
    if (created) {
      file.close();  // an open file keeps its space, and Windows removes no open file
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
    }
    return std::runtime_error(what + "を" + verb + ": " + platform::text_of(failed) + "（" + system_reason(err) + "）");
  };
  if (const int err = file.create(temporary)) throw fail("書けません", temporary, err);
  created = true;
  // The data must be on the disk before the rename makes it the file: otherwise a power loss
  // can leave the new name pointing at an empty file.
  int err = 0;
  if (!produce([&](std::string_view piece) { return (err = file.write(piece)) == 0; }))
    throw fail("書けません", temporary, err ? err : EIO);
  if ((err = file.flush_to_disk()) != 0 || (err = file.close()) != 0) throw fail("書けません", temporary, err);
  if ((err = platform::rename_over(temporary, path)) != 0) throw fail("置き換えられません", path, err);
  created = false;  // it is the file now
  // The rename itself lives in the directory: flush it too.
  if ((err = platform::flush_directory_of(path)) != 0) throw fail("保存できません", path, err);
}

}  // namespace quenlor
