#pragma once
// What every fuzz target asks of the program's texts, and how a broken property is reported:
// a message on standard error and an abort, which libFuzzer records as a crash with its input.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "text_utils.h"

namespace quenlor::fuzz {

[[noreturn]] inline void fail(const char* property, std::string_view detail) {
  std::fprintf(stderr, "property broken: %s\n  %s\n", property, printable_text(detail).c_str());
  std::abort();
}

inline void require(bool holds, const char* property, std::string_view detail = {}) {
  if (!holds) fail(property, detail);
}

// A message fit for the console: valid UTF-8 without control characters; the line ends of a
// message of several lines are allowed where `lines` says so.
inline bool is_showable(std::string_view text, bool lines = false) {
  if (!is_valid_utf8(text)) return false;
  bool ok = true;
  for_each_code_point(text, [&](UChar32 c) {
    if ((c < 0x20 && !(lines && c == '\n')) || (c >= 0x7F && c <= 0x9F)) ok = false;
  });
  return ok;
}

}  // namespace quenlor::fuzz
