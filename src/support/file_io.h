#pragma once
// Whole-file reads and the one durable write the program makes, with the system's reason when
// either fails. A read that fails is never taken for an empty file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quenlor {

// A failed file operation: `opening` tells an open that failed from a later read or write;
// `err` is the system's error number.
struct FileError {
  bool opening;
  int err;
};

// The system's reason for an error number, in the program's language where we know it.
std::string system_reason(int err);

// The largest problem file, settings file or record the program reads: far above any real one,
// and far below what would exhaust the memory (`-i /dev/zero` never ends).
constexpr std::size_t MAX_TEXT_INPUT_BYTES = std::size_t(64) << 20;

// The whole content of a file. A directory, a file without read permission, a failed read or
// a file larger than `max_bytes` (EFBIG, refused before it is read) throws FileError.
std::string read_file_bytes(const std::filesystem::path& path, std::size_t max_bytes = SIZE_MAX);

// The temporary file a durable replace of `path` writes first: beside it, "{name}.{process
// id}.tmp", so that two runs writing one file at once never write through one temporary file,
// with the name cut as needed to fit the file system's name limit.
std::filesystem::path temporary_path_for(const std::filesystem::path& path);

// The lock a run holds on a state file while it runs: "{name}.lock" beside it (cut likewise).
std::filesystem::path lock_path_for(const std::filesystem::path& path);

// Replaces `path` with `text`: writes its temporary file, flushes it to the disk, renames it
// over `path` in one step and flushes the directory, so that neither a stop nor a power loss
// leaves a half-written or empty file. Throws std::runtime_error naming `what` (the file's
// kind), the file and the system's reason; the temporary file is then removed.
void replace_file_durably(const std::filesystem::path& path, std::string_view text, const std::string& what);

// The same for a file too large to build in memory first: `produce` hands its text to `put` in
// pieces (put returns false once a write failed, and produce then returns false too).
void replace_file_durably_by(const std::filesystem::path& path, const std::string& what,
                             const std::function<bool(const std::function<bool(std::string_view)>& put)>& produce);

}  // namespace quenlor
