#pragma once
// The two Unicode properties the program asks about, from tables generated out of the Unicode
// Character Database (unicode_properties.cpp, by tools/gen_unicode_tables.py).

#include <cstdint>

namespace quenlor {

// UAX #11's classes. A terminal set for East Asian text gives fullwidth, wide and ambiguous
// characters two columns.
enum class EastAsianWidth : uint8_t { neutral, ambiguous, halfwidth, fullwidth, narrow, wide };

EastAsianWidth east_asian_width(char32_t c);

// The White_Space property: ASCII's spaces and line ends, NEL, the no-break and other spaces,
// the line and paragraph separators, and the ideographic space U+3000.
bool is_white_space(char32_t c);

}  // namespace quenlor
