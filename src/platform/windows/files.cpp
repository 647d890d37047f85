#include "platform/files.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cwchar>

#include "platform/windows/error_numbers.h"

namespace quenlor::platform {

namespace {

HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
int last_error() { return errno_of(GetLastError()); }

// Closes a handle on every path out of a function.
struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// Another program holding a file (an editor, a virus scan, the indexer) usually lets it go
// within a moment: so long the operation is tried again before it is called a failure.
constexpr int BUSY_RETRIES = 40;
constexpr DWORD BUSY_RETRY_MS = 50;

bool busy(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED; }

}  // namespace

bool is_quota_exceeded(int err) { return err == QUOTA_EXCEEDED_ERRNO; }

int read_whole_file(const std::filesystem::path& path, std::string& content, bool& while_opening,
                    std::size_t max_bytes) {
  content.clear();
  Handle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  while_opening = file.h == INVALID_HANDLE_VALUE;
  if (while_opening) {
    const DWORD error = GetLastError();
    // A folder cannot be opened as a file here; say so as Linux's read does.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      while_opening = false;
      return EISDIR;
    }
    return errno_of(error);
  }
  LARGE_INTEGER size{};
  if (GetFileType(file.h) == FILE_TYPE_DISK && GetFileSizeEx(file.h, &size) && uint64_t(size.QuadPart) > max_bytes)
    return EFBIG;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.h, buffer, sizeof buffer, &n, nullptr)) return last_error();
    if (n == 0) return 0;
    if (std::size_t(n) > max_bytes - content.size()) return EFBIG;  // a device that never ends
    content.append(buffer, n);
  }
}

WrittenFile::~WrittenFile() {
  if (handle_ != -1) CloseHandle(as_handle(handle_));
}

int WrittenFile::create(const std::filesystem::path& path) {
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0;; ++attempt) {
    h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    if (!busy(error) || attempt == BUSY_RETRIES) return errno_of(error);
    Sleep(BUSY_RETRY_MS);
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return 0;
}

int WrittenFile::write(std::string_view text) {
  while (!text.empty()) {
    const DWORD piece = text.size() > (DWORD(1) << 30) ? (DWORD(1) << 30) : DWORD(text.size());
    DWORD n = 0;
    if (!WriteFile(as_handle(handle_), text.data(), piece, &n, nullptr)) return last_error();
    if (n == 0) return EIO;
    text.remove_prefix(n);
  }
  return 0;
}

int WrittenFile::flush_to_disk() { return FlushFileBuffers(as_handle(handle_)) ? 0 : last_error(); }

int WrittenFile::close() {
  if (handle_ == -1) return 0;
  const BOOL ok = CloseHandle(as_handle(handle_));
  handle_ = -1;
  return ok ? 0 : last_error();
}

int rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD error = GetLastError();
    if (!busy(error) || attempt == BUSY_RETRIES) return errno_of(error);
    Sleep(BUSY_RETRY_MS);
  }
}

int flush_directory_of(const std::filesystem::path&) { return 0; }

HeldFile::~HeldFile() {
  if (handle_ != -1) CloseHandle(as_handle(handle_));  // FILE_FLAG_DELETE_ON_CLOSE removes it
}

int HeldFile::hold(const std::filesystem::path& path) {
  // Opened without sharing: another process's open fails until this handle closes, which the
  // system does when the process ends in any way.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION ? EWOULDBLOCK : errno_of(error);
  }
  path_ = path;
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return 0;
}

unsigned long current_process_id() { return GetCurrentProcessId(); }

std::FILE* open_for_append(const std::filesystem::path& path) {
  std::FILE* f = _wfopen(path.c_str(), L"ab");
  if (!f && errno == 0) errno = EIO;
  return f;
}

}  // namespace quenlor::platform
