#include "support/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quenlor {

namespace {

// Closes a descriptor on every path out of a function.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  // Closing reports the last write error on some file systems: it must be checked.
  int release_and_close() {
    const int rc = ::close(fd);
    fd = -1;
    return rc;
  }
};

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {  // no progress and no error number: call it an I/O error
      errno = EIO;
      return false;
    }
    text.remove_prefix(std::size_t(n));
  }
  return true;
}

}  // namespace

std::string system_reason(int err) {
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
    case EDQUOT:
      return "ディスクの使用量の上限に達しています";
    case EROFS:
      return "読み取り専用のファイルシステムです";
    default:
      return std::strerror(err);
  }
}

std::string read_file_bytes(const std::filesystem::path& path) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) throw FileError{true, errno};
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError{false, errno};  // a directory fails here, with EISDIR
    if (n == 0) return content;
    content.append(buffer, std::size_t(n));
  }
}

void replace_file_durably(const std::filesystem::path& path, std::string_view text, const std::string& what) {
  replace_file_durably_by(path, what, [&](const std::function<bool(std::string_view)>& put) { return put(text); });
}

void replace_file_durably_by(const std::filesystem::path& path, const std::string& what,
                             const std::function<bool(const std::function<bool(std::string_view)>& put)>& produce) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  const auto fail = [&](const char* verb, const std::filesystem::path& file, int err) {
    return std::runtime_error(what + "を" + verb + ": " + file.string() + "（" + system_reason(err) + "）");
  };
  Descriptor file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (file.fd < 0) throw fail("書けません", temporary, errno);
  // The data must be on the disk before the rename makes it the file: otherwise a power loss
  // can leave the new name pointing at an empty file.
  if (!produce([&](std::string_view piece) { return write_all(file.fd, piece); }) || ::fsync(file.fd) != 0)
    throw fail("書けません", temporary, errno);
  if (file.release_and_close() != 0) throw fail("書けません", temporary, errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) throw fail("置き換えられません", path, errno);
  // The rename itself lives in the directory: flush it too. Some file systems refuse to sync a
  // directory (EINVAL); the file is in place all the same.
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  Descriptor dir{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0 && ::fsync(dir.fd) != 0 && errno != EINVAL) throw fail("保存できません", path, errno);
}

}  // namespace quenlor
