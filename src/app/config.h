#pragma once
// Run-wide values: the version, the output level, the output file and the program's directory.

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "support/version.h"

namespace quenlor::config {

inline constexpr const char* VERSION = PROGRAM_VERSION;

// Messages above this level are not written; a negative level silences everything.
extern int64_t output_level;
// The output file, open for appending from setup until the run frame ends; null otherwise.
extern std::FILE* out_fp;
// The directory that holds the executable: settings and relative file names are found there.
extern std::filesystem::path BASE_DIR;

// The directory of the running executable, resolved from the process itself.
std::filesystem::path executable_dir();

}  // namespace quenlor::config
