#pragma once
// The command line's arguments as UTF-8, without the program's name. On Windows the narrow
// argv is in the legacy code page, so the wide command line is read instead.

#include <string>
#include <vector>

namespace quenlor::platform {

std::vector<std::string> utf8_arguments(int argc, const char* const* argv);

}  // namespace quenlor::platform
