#pragma once
// File names travel through the program as UTF-8 text. A path built from a plain std::string
// (and the text a path gives back through string()) is read in the system's narrow encoding,
// which on Windows is a legacy code page that cannot hold most Japanese names; these two
// conversions go through char8_t, which is UTF-8 on every system.

#include <filesystem>
#include <string>
#include <string_view>

namespace quenlor::platform {

inline std::filesystem::path path_of(std::string_view utf8) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string text_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace quenlor::platform
