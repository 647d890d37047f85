#pragma once
// The file operations whose system calls differ: whole reads, a write flushed to the disk, a
// rename over an existing file in one step, and appending. Errors are POSIX error numbers on
// both systems (Windows codes are mapped to their nearest ones).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace quenlor::platform {

// The error number of a write refused by the user's disk quota (Windows has no POSIX number for
// it; the program gives it one of its own).
bool is_quota_exceeded(int err);

// The whole content of a file into `content`; 0, or the error number, with `while_opening`
// telling an open that failed from a read that failed. A file of more than `max_bytes` is
// EFBIG: a regular file before anything is read, anything else (a device, a pipe) once that
// much has come.
int read_whole_file(const std::filesystem::path& path, std::string& content, bool& while_opening,
                    std::size_t max_bytes = SIZE_MAX);

// A file open for writing from its start, created when missing.
class WrittenFile {
 public:
  WrittenFile() = default;
  WrittenFile(const WrittenFile&) = delete;
  WrittenFile& operator=(const WrittenFile&) = delete;
  ~WrittenFile();
  int create(const std::filesystem::path& path);  // 0 or the error number
  int write(std::string_view text);              // all of it; 0 or the error number
  int flush_to_disk();                           // the data is on the disk when it returns 0
  int close();                                   // closing can report a late write error; once
 private:
  std::intptr_t handle_ = -1;
};

// Renames `from` over `to` in one step (on Windows written through to the disk). A target held
// open by another program (an editor, a virus scan) is retried for a few seconds before its
// error is returned; `from` is then still in place.
int rename_over(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes the directory that holds `path`, where a rename lives on POSIX file systems (Windows'
// write-through rename needs none). A file system that cannot flush a directory is no error.
int flush_directory_of(const std::filesystem::path& path);

// A file held by this process for as long as it runs: another process that asks for it is
// refused until this one lets it go, ends or dies (the system releases it then). The file is
// created when missing and removed when let go.
class HeldFile {
 public:
  HeldFile() = default;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile();
  // 0; EWOULDBLOCK when another process holds it; or the error number.
  int hold(const std::filesystem::path& path);

 private:
  std::filesystem::path path_;
  std::intptr_t handle_ = -1;
};

// This process's number, unique among the processes running on the machine.
unsigned long current_process_id();

// Opens a file for appending bytes, created when missing; nullptr with errno set on failure.
std::FILE* open_for_append(const std::filesystem::path& path);

}  // namespace quenlor::platform
