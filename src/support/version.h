#pragma once
// The program's version: in the header of every run and in every file the program saves.

namespace quenlor {

inline constexpr const char* PROGRAM_VERSION = "1.0.1";

}  // namespace quenlor
