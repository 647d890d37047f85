#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace quenlor::platform {

namespace {

// Closes a descriptor on every path out of a function.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool is_quota_exceeded(int err) { return err == EDQUOT; }

int read_whole_file(const std::filesystem::path& path, std::string& content, bool& while_opening,
                    std::size_t max_bytes) {
  content.clear();
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  while_opening = file.fd < 0;
  if (file.fd < 0) return errno;
  struct stat status {};
  if (::fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode) && uint64_t(status.st_size) > max_bytes) return EFBIG;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;  // a directory fails here, with EISDIR
    if (n == 0) return 0;
    if (std::size_t(n) > max_bytes - content.size()) return EFBIG;  // /dev/zero, say: it never ends
    content.append(buffer, std::size_t(n));
  }
}

WrittenFile::~WrittenFile() {
  if (handle_ >= 0) ::close(int(handle_));
}

int WrittenFile::create(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  handle_ = fd;
  return 0;
}

int WrittenFile::write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(int(handle_), text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // no progress and no error number: call it an I/O error
    text.remove_prefix(std::size_t(n));
  }
  return 0;
}

int WrittenFile::flush_to_disk() { return ::fsync(int(handle_)) == 0 ? 0 : errno; }

int WrittenFile::close() {
  if (handle_ < 0) return 0;
  const int rc = ::close(int(handle_));
  handle_ = -1;
  return rc == 0 ? 0 : errno;
}

int rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int flush_directory_of(const std::filesystem::path& path) {
  // Some file systems refuse to sync a directory (EINVAL); the file is in place all the same.
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  Descriptor dir{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0 && ::fsync(dir.fd) != 0 && errno != EINVAL) return errno;
  return 0;
}

HeldFile::~HeldFile() {
  if (handle_ < 0) return;
  // Removed while still held, so that no other run takes a lock on a name about to go.
  ::unlink(path_.c_str());
  ::close(int(handle_));
}

int HeldFile::hold(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? EWOULDBLOCK : err;
  }
  path_ = path;
  handle_ = fd;
  return 0;
}

unsigned long current_process_id() { return static_cast<unsigned long>(::getpid()); }

std::FILE* open_for_append(const std::filesystem::path& path) { return std::fopen(path.c_str(), "ab"); }

}  // namespace quenlor::platform
