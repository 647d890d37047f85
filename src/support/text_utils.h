#pragma once
// Text handling of the problem and settings files: strict Shift_JIS decoding (and the encoding
// of the records written), line splitting, Unicode trimming and integer parsing. All text inside
// the program is UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shogi/printable.h"

namespace quenlor {

// Outside text quoted in a message: control characters and stray bytes escaped.
using shogi::printable_text;

// Decodes Shift_JIS (JIS X 0208, half-width katakana, ASCII) to UTF-8. Bytes below 0x80 are
// ASCII as they stand (0x5C is a backslash). Malformed sequences and the code page 932
// extensions (NEC row 13, the 0xED/0xEE and 0xFA-0xFC rows) throw InputError naming the line;
// `source` names the file in the message.
std::string decode_shift_jis(std::string_view bytes, const std::string& source);

// The Shift_JIS bytes of UTF-8 text, as glibc's SHIFT_JIS converter writes them (see
// support/shift_jis_tables.h for the characters it folds or drops); none when the text is not
// well-formed UTF-8 or holds a character Shift_JIS cannot hold.
std::optional<std::string> encode_shift_jis(std::string_view utf8);

// Lines split at LF, CR LF or CR; a last line without an end counts, an empty tail does not.
std::vector<std::string> split_lines(std::string_view text);

// Removes Unicode white space (the ideographic space U+3000 included) from both ends.
std::string trim(std::string_view text);

// An optional sign and decimal digits that fit in 64 bits; anything else throws InputError
// naming `what` and the text.
int64_t parse_integer(std::string_view text, std::string_view what);

// UTF-16 bytes (no byte order mark) in UTF-8; none when their number is odd or a surrogate
// stands unpaired.
std::optional<std::string> decode_utf16(std::string_view bytes, bool little_endian);

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// Calls f(code point) for each code point of UTF-8 text; malformed bytes come as U+FFFD.
template <typename F>
void for_each_code_point(std::string_view text, F&& f);

// Decimal with a comma between groups of three digits: 1,000.
std::string with_thousands_separators(uint64_t n);

}  // namespace quenlor

#include "shogi/utf8.h"

template <typename F>
void quenlor::for_each_code_point(std::string_view text, F&& f) {
  for (std::size_t i = 0; i < text.size();) {
    const int32_t c = shogi::utf8::next(text, i);
    f(c < 0 ? char32_t(0xFFFD) : char32_t(c));
  }
}
