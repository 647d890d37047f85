#include "shogi/printable.h"

#include <cstdint>
#include <cstdio>

#include "shogi/utf8.h"

namespace shogi {

namespace {

bool is_control(int32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string printable_text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const int32_t c = utf8::next(text, i);
    char escape[16];
    if (c < 0) {
      for (std::size_t b = start; b < i; ++b) {
        std::snprintf(escape, sizeof escape, "<0x%02X>", unsigned(uint8_t(text[b])));
        shown += escape;
      }
    } else if (is_control(c)) {
      std::snprintf(escape, sizeof escape, "<U+%04X>", unsigned(c));
      shown += escape;
    } else {
      shown.append(text.substr(start, i - start));
    }
  }
  return shown;
}

std::string_view character_at(std::string_view text, std::size_t i) {
  if (i >= text.size()) return {};
  std::size_t next = i;
  utf8::next(text, next);
  return text.substr(i, next - i);
}

}  // namespace shogi
