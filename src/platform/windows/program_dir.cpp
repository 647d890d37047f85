#include "platform/program_dir.h"

#include <windows.h>

#include <string>

namespace quenlor::platform {

std::optional<std::filesystem::path> executable_path() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
    if (n == 0) return std::nullopt;
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name);
    }
    name.resize(name.size() * 2);  // cut short: long paths need a larger buffer
  }
}

}  // namespace quenlor::platform
