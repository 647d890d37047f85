/*
 * Turns raw file bytes into UTF-8 and cuts that text into lines, trimmed fields and numbers.
 * Decoding is strict: byte ranges are checked here first, and only pairs that pass reach iconv, so
 * the accepted set is narrower than the converter's own. Bad files and bad numbers leave as
 * InputError, with a line number or the quoted value in the message. White space and UTF-8 checks
 * walk whole code points through ICU's macros.
 */
#include "support/text_utils.h"

#include <iconv.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>

#include "support/errors.h"

namespace quenlor {

namespace {

// The macro checks no bounds; four bytes hold the longest UTF-8 sequence.
void append_utf8(std::string& out, UChar32 c) {
  uint8_t buf[4];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buf, n, c);
  out.append(reinterpret_cast<const char*>(buf), std::size_t(n));
}

bool is_lead_byte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// Trail bytes overlap ASCII from 0x40 up, so a byte such as 0x5C can be half of a character. The
// decoder must therefore consume pairs whole and never search for ASCII inside them.
bool is_trail_byte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
// Code page 932 extensions outside JIS X 0208: NEC special characters (row 13), NEC-selected
// IBM extensions (0xED, 0xEE) and IBM extensions (0xFA-0xFC); user-defined 0xF0-0xF9 as well.
bool is_extension(uint8_t lead) { return lead == 0x87 || lead >= 0xED; }

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};

}  // namespace

std::string decode_shift_jis(std::string_view bytes, const std::string& source) {
  iconv_t raw = iconv_open("UTF-8", "SHIFT_JIS");
  if (raw == iconv_t(-1)) throw InputError("Shift_JIS の変換器を開けません: " + source);
  const std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser> cd(raw);

  std::string out;
  // A two-byte character usually becomes three bytes in UTF-8. Half-width katakana grow from one
  // byte to three, so the string may still have to grow.
  out.reserve(bytes.size() * 3 / 2);
  int line = 1;
  std::size_t line_start = 0;
  // Always throws, so code after a call can rely on the failed condition being false. It reads
  // line and line_start by reference, which is why the loop keeps both current.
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
      // A CR followed by LF is not counted here; its LF is, so CR LF advances the line number
      // once.
      if (b == '\n' || (b == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
        ++line;
        line_start = i + 1;
      }
      out += char(b);
      ++i;
    } else if (b >= 0xA1 && b <= 0xDF) {  // half-width katakana
      // The single-byte block maps in order onto U+FF61 onwards: 0xB1 is 0x10 past the start and
      // gives U+FF71.
      append_utf8(out, UChar32(0xFF61 + (b - 0xA1)));
      ++i;
    } else {
      // The length test stands before the trail byte is read, so a lead byte at the very end of
      // the input fails instead of reading past it.
      if (!is_lead_byte(b) || is_extension(b) || i + 1 >= bytes.size() || !is_trail_byte(uint8_t(bytes[i + 1]))) fail();
      char in[2] = {bytes[i], bytes[i + 1]};
      char buf[8];
      char* in_ptr = in;
      char* out_ptr = buf;
      std::size_t in_left = 2, out_left = sizeof buf;
      // Null arguments put the converter back in its initial state, so each pair is converted
      // independently of the one before.
      iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd.get(), &in_ptr, &in_left, &out_ptr, &out_left) == std::size_t(-1) || in_left != 0) fail();
      out.append(buf, std::size_t(out_ptr - buf));
      i += 2;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = int32_t(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    // ICU reports a malformed sequence as a negative code point. Empty text passes.
    if (c < 0) return false;
  }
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
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = int32_t(text.size());
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(s, next, length, c);
    // Malformed bytes stop the trimming and stay in the result, for later checks to reject.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t prev = end;
    UChar32 c;
    // The backward step is bounded by begin, so it can't re-enter the trimmed front. Text that is
    // all white space skips this loop and gives an empty string.
    U8_PREV(s, begin, prev, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = prev;
  }
  return std::string(text.substr(std::size_t(begin), std::size_t(end - begin)));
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
