#pragma once
// Where the running executable lies, from the system rather than from argv[0] or the working
// directory (a double click in Explorer starts a program in another folder).

#include <filesystem>
#include <optional>

namespace quenlor::platform {

// The executable's own path; empty when the system does not tell.
std::optional<std::filesystem::path> executable_path();

}  // namespace quenlor::platform
