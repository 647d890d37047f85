#include "support/text_utils.h"

#include <algorithm>
#include <charconv>

#include "shogi/utf8.h"
#include "support/errors.h"
#include "support/shift_jis_tables.h"
#include "support/unicode_properties.h"

namespace quenlor {

namespace {

bool is_lead_byte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// Trail bytes overlap ASCII from 0x40 up, so a byte such as 0x5C can be half of a character. The
// decoder must therefore consume pairs whole and never search for ASCII inside them.
bool is_trail_byte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
// Code page 932 extensions outside JIS X 0208: NEC special characters (row 13), NEC-selected
// IBM extensions (0xED, 0xEE) and IBM extensions (0xFA-0xFC); user-defined 0xF0-0xF9 as well.
bool is_extension(uint8_t lead) { return lead == 0x87 || lead >= 0xED; }

}  // namespace

std::string decode_shift_jis(std::string_view bytes, const std::string& source) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  int line = 1;
  std::size_t line_start = 0;
  auto fail = [&]() {
    std::string reason = "Shift_JIS として読めない文字があります（" + std::to_string(line) + "行目）: " + source;
    // A line that reads as UTF-8 was most likely saved by an editor's default: say so.
    const std::size_t line_end = std::min(bytes.find_first_of("\r\n", line_start), bytes.size());
    if (is_valid_utf8(bytes.substr(line_start, line_end - line_start)))
      reason += "（UTF-8 で保存されているようです。Shift_JIS で保存してください）";
    throw InputError(reason);
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const uint8_t b = uint8_t(bytes[i]);
    if (b < 0x80) {
      if (b == '\n' || (b == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
        ++line;
        line_start = i + 1;
      }
      out += char(b);
      ++i;
    } else if (b >= 0xA1 && b <= 0xDF) {  // half-width katakana
      shogi::utf8::append(out, char32_t(0xFF61 + (b - 0xA1)));
      ++i;
    } else {
      if (!is_lead_byte(b) || is_extension(b) || i + 1 >= bytes.size() || !is_trail_byte(uint8_t(bytes[i + 1]))) fail();
      const char32_t c = shift_jis::decode_double_byte(b, uint8_t(bytes[i + 1]));
      if (c == 0) fail();
      shogi::utf8::append(out, c);
      i += 2;
    }
  }
  return out;
}

std::optional<std::string> encode_shift_jis(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const int32_t c = shogi::utf8::next(utf8, i);
    if (c < 0 || !shift_jis::append_encoded(out, char32_t(c))) return std::nullopt;
  }
  return out;
}

std::optional<std::string> decode_utf16(std::string_view bytes, bool little_endian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  const auto unit = [&](std::size_t i) {
    const auto a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
    return char32_t(little_endian ? (b << 8 | a) : (a << 8 | b));
  };
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;
    if (u < 0xD800 || u > 0xDBFF) {
      shogi::utf8::append(out, u);
      continue;
    }
    if (i + 2 >= bytes.size()) return std::nullopt;
    const char32_t low = unit(i + 2);
    if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
    shogi::utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
    i += 2;
  }
  return out;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();)
    if (shogi::utf8::next(text, i) < 0) return false;
  return true;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise add an empty line. "a\r\nb\n" gives
    // "a" and "b", while "\n\n" gives two empty lines.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    const int32_t c = shogi::utf8::next(text, next);
    if (c < 0 || !is_white_space(char32_t(c))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t prev = end;
    const int32_t c = shogi::utf8::previous(text, begin, prev);
    if (c < 0 || !is_white_space(char32_t(c))) break;
    end = prev;
  }
  return std::string(text.substr(begin, end - begin));
}

int64_t parse_integer(std::string_view text, std::string_view what) {
  std::string_view digits = text;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  // Checked before the conversion because from_chars stops quietly at the first non-digit. Only
  // one sign was removed, so "+-5" fails here, as do a lone sign and empty text.
  const bool well_formed = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (!well_formed) throw InputError(std::string(what) + " の値が整数ではありません: '" + printable_text(text) + "'");
  // from_chars takes a leading minus but not a plus.
  std::string_view number = text[0] == '+' ? text.substr(1) : text;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range)
    throw InputError(std::string(what) + " の値が大きすぎます: '" + printable_text(text) + "'");
  if (ec != std::errc() || end != number.data() + number.size())
    throw InputError(std::string(what) + " の値が整数ではありません: '" + printable_text(text) + "'");
  return value;
}

std::string with_thousands_separators(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one before
    // the 2 and one before the 5. The i > 0 test keeps 123456 from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace quenlor
