#include "platform/arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/windows/unicode_text.h"

namespace quenlor::platform {

std::vector<std::string> utf8_arguments(int argc, const char* const* argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(utf8_of(wide[i]));
  LocalFree(wide);
  return args;
}

}  // namespace quenlor::platform
