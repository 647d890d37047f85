/*
 * Both functions step through UTF-8 with ICU's U8_NEXT, which moves the index past one character
 * or one ill-formed run and sets a negative code point for the latter, so they cut text at the
 * same boundaries.
 */
#include "shogi/printable.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

namespace shogi {

namespace {

bool is_control(UChar32 c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string printable_text(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = int32_t(text.size());
  std::string shown;
  shown.reserve(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    char escape[16];
    if (c < 0) {
      // An ill-formed run can hold several bytes, and each gets its own escape: E6 97 cut off
      // before an ASCII letter becomes "<0xE6><0x97>".
      for (int32_t b = start; b < i; ++b) {
        std::snprintf(escape, sizeof escape, "<0x%02X>", unsigned(s[b]));
        shown += escape;
      }
    } else if (is_control(c)) {
      std::snprintf(escape, sizeof escape, "<U+%04X>", unsigned(c));
      shown += escape;
    } else {
      shown.append(text.substr(std::size_t(start), std::size_t(i - start)));
    }
  }
  return shown;
}

std::string_view character_at(std::string_view text, std::size_t i) {
  if (i >= text.size()) return {};
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  auto next = int32_t(i);
  UChar32 c;
  U8_NEXT(s, next, int32_t(text.size()), c);
  return text.substr(i, std::size_t(next) - i);
}

}  // namespace shogi
