#pragma once
// UTF-8 and the UTF-16 of the Windows API, both ways.

#include <string>
#include <string_view>

namespace quenlor::platform {

std::wstring wide_of(std::string_view utf8);
std::string utf8_of(std::wstring_view wide);

}  // namespace quenlor::platform
