// The program's own UTF-8 decoder, Unicode property tables and Shift_JIS tables against what they
// stand in for, ICU and glibc's iconv, case for case: every code point, every Shift_JIS code of
// one or two bytes, every byte sequence of up to three bytes and a large sample of four-byte ones.

#include <gtest/gtest.h>
#include <iconv.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/io_utils.h"
#include "shogi/utf8.h"
#include "support/errors.h"
#include "support/text_utils.h"
#include "support/unicode_properties.h"

namespace quenlor {
namespace {

constexpr UChar32 MAX_CODE_POINT = 0x10FFFF;

std::string hex(std::string_view bytes) {
  std::string text;
  char buf[4];
  for (const char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", unsigned(uint8_t(b)));
    text += buf;
  }
  return text.empty() ? "(empty)" : text.substr(0, text.size() - 1);
}

std::string code_point(UChar32 c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
  return buf;
}

std::string shown(const std::optional<std::string>& bytes) { return bytes ? hex(*bytes) : "refused"; }

// How many cases differ, and the first few of them.
struct Mismatches {
  std::size_t count = 0;
  std::string first;
  void add(const std::string& what) {
    if (count++ < 10) first += what + "\n";
  }
};

std::string utf8_of(UChar32 c) {
  uint8_t buf[4];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buf, n, c);
  return std::string(reinterpret_cast<const char*>(buf), std::size_t(n));
}

// One iconv conversion opened once: the whole input in one call, as the program converted before
// it carried its own tables. Nothing when iconv refuses any of it.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == iconv_t(-1)) throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  std::optional<std::string> operator()(std::string_view in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string input(in);
    std::string out(input.size() * 4 + 16, '\0');
    char* in_ptr = input.data();
    char* out_ptr = out.data();
    std::size_t in_left = input.size(), out_left = out.size();
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == std::size_t(-1) || in_left != 0) return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
  }

 private:
  iconv_t cd_;
};

// Calls f with every byte sequence of one to three bytes, then four-byte ones: every one made of
// the bytes where UTF-8's rules change, and pseudo-random ones, half of them led by F0-F4.
template <typename F>
void for_each_sequence(F f) {
  char b[4];
  for (int length = 1; length <= 3; ++length) {
    for (uint32_t v = 0; v < 1u << (8 * length); ++v) {
      for (int k = 0; k < length; ++k) b[k] = char(v >> (8 * (length - 1 - k)));
      f(std::string_view(b, std::size_t(length)));
    }
  }
  const uint8_t edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                           0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFE, 0xFF};
  for (const uint8_t b0 : edges)
    for (const uint8_t b1 : edges)
      for (const uint8_t b2 : edges)
        for (const uint8_t b3 : edges) {
          const char e[4] = {char(b0), char(b1), char(b2), char(b3)};
          f(std::string_view(e, 4));
        }
  uint64_t state = 0x9E3779B97F4A7C15u;  // xorshift64: the same sample on every run
  for (int n = 0; n < 4'000'000; ++n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    for (int k = 0; k < 4; ++k) b[k] = char(state >> (8 * k));
    if (n % 2 == 0) b[0] = char(0xF0 + (state >> 32) % 5);
    f(std::string_view(b, 4));
  }
}

// trim as the program wrote it with ICU.
std::string icu_trim(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = int32_t(text.size());
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(s, next, length, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t prev = end;
    UChar32 c;
    U8_PREV(s, begin, prev, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = prev;
  }
  return std::string(text.substr(std::size_t(begin), std::size_t(end - begin)));
}

// Both readers look only forward from where they start and back as far as the start they are
// given, so reading from either end of every sequence covers every place inside a longer one.
TEST(Utf8ReferenceTest, ReadsEverySequenceAsIcuDoes) {
  Mismatches m;
  for_each_sequence([&](std::string_view s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = int32_t(s.size());

    int32_t icu_next = 0;
    UChar32 icu_c;
    U8_NEXT(p, icu_next, length, icu_c);
    std::size_t next = 0;
    const int32_t c = shogi::utf8::next(s, next);
    if (c != icu_c || next != std::size_t(icu_next))
      m.add("next " + hex(s) + ": " + std::to_string(c) + " to " + std::to_string(next) + ", ICU " +
            std::to_string(icu_c) + " to " + std::to_string(icu_next));

    int32_t icu_prev = length;
    U8_PREV(p, 0, icu_prev, icu_c);
    std::size_t prev = s.size();
    const int32_t d = shogi::utf8::previous(s, 0, prev);
    if (d != icu_c || prev != std::size_t(icu_prev))
      m.add("previous " + hex(s) + ": " + std::to_string(d) + " back to " + std::to_string(prev) + ", ICU " +
            std::to_string(icu_c) + " back to " + std::to_string(icu_prev));

    if (trim(s) != icu_trim(s)) m.add("trim " + hex(s) + ": " + hex(trim(s)) + ", ICU " + hex(icu_trim(s)));
  });
  EXPECT_EQ(m.count, 0u) << m.first;
}

TEST(Utf8ReferenceTest, WritesEveryCodePointAsIcuDoes) {
  Mismatches m;
  for (UChar32 c = 0; c <= MAX_CODE_POINT; ++c) {
    std::string ours;
    shogi::utf8::append(ours, char32_t(c));
    if (ours != utf8_of(c)) m.add(code_point(c) + ": " + hex(ours) + ", ICU " + hex(utf8_of(c)));
  }
  EXPECT_EQ(m.count, 0u) << m.first;
}

UEastAsianWidth icu_value(EastAsianWidth w) {
  switch (w) {
    case EastAsianWidth::neutral:
      return U_EA_NEUTRAL;
    case EastAsianWidth::ambiguous:
      return U_EA_AMBIGUOUS;
    case EastAsianWidth::halfwidth:
      return U_EA_HALFWIDTH;
    case EastAsianWidth::fullwidth:
      return U_EA_FULLWIDTH;
    case EastAsianWidth::narrow:
      return U_EA_NARROW;
    case EastAsianWidth::wide:
      return U_EA_WIDE;
  }
  return U_EA_COUNT;
}

TEST(UnicodePropertiesReferenceTest, EveryCodePointHasIcusWidthAndWhiteSpace) {
  Mismatches m;
  for (UChar32 c = 0; c <= MAX_CODE_POINT; ++c) {
    const auto icu_width = UEastAsianWidth(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
    if (icu_value(east_asian_width(char32_t(c))) != icu_width)
      m.add("width of " + code_point(c) + ": " + std::to_string(icu_value(east_asian_width(char32_t(c)))) + ", ICU " +
            std::to_string(icu_width));
    if (is_white_space(char32_t(c)) != bool(u_isUWhiteSpace(c))) m.add("white space of " + code_point(c));
    // A surrogate has no UTF-8 form: text never holds one.
    if (U_IS_SURROGATE(c)) continue;
    const int columns = icu_width == U_EA_FULLWIDTH || icu_width == U_EA_WIDE || icu_width == U_EA_AMBIGUOUS ? 2 : 1;
    if (get_width_count(utf8_of(c)) != columns) m.add("columns of " + code_point(c));
  }
  EXPECT_EQ(m.count, 0u) << m.first;
}

// The decoder as the program had it with iconv: bytes below 0x80 as ASCII (where iconv would read
// 0x5C and 0x7E as JIS-Roman's yen sign and overline), 0xA1-0xDF as one character, any other byte
// as the lead of two, each character taken by iconv whole. iconv itself refuses the code page 932
// extension rows the program refuses.
std::optional<std::string> iconv_decode(std::string_view bytes) {
  static Iconv to_utf8("UTF-8", "SHIFT_JIS");
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = uint8_t(bytes[i]);
    if (b < 0x80) {
      out += char(b);
      ++i;
      continue;
    }
    const std::size_t length = b >= 0xA1 && b <= 0xDF ? 1 : 2;
    if (i + length > bytes.size()) return std::nullopt;
    const std::optional<std::string> c = to_utf8(bytes.substr(i, length));
    if (!c || c->empty() || shogi::character_at(*c, 0).size() != c->size()) return std::nullopt;
    out += *c;
    i += length;
  }
  return out;
}

std::optional<std::string> program_decode(std::string_view bytes) {
  try {
    return decode_shift_jis(bytes, "p.txt");
  } catch (const InputError&) {
    return std::nullopt;
  }
}

TEST(ShiftJisReferenceTest, DecodesEveryOneAndTwoByteSequenceAsIconv) {
  Mismatches m;
  for (uint32_t v = 0; v < 0x10000 + 0x100; ++v) {
    const char b[2] = {char(v >> 8), char(v)};
    const std::string_view s = v < 0x10000 ? std::string_view(b, 2) : std::string_view(b + 1, 1);
    const std::optional<std::string> ours = program_decode(s), theirs = iconv_decode(s);
    if (ours != theirs) m.add(hex(s) + ": " + shown(ours) + ", iconv " + shown(theirs));
  }
  EXPECT_EQ(m.count, 0u) << m.first;
}

// The KIF writer's conversion: every code point, then every sequence of bytes, ill-formed ones
// included, which the writer must refuse as iconv did.
TEST(ShiftJisReferenceTest, EncodesEveryCodePointAndSequenceAsIconv) {
  Iconv to_shift_jis("SHIFT_JIS", "UTF-8");
  Mismatches m;
  const auto compare = [&](std::string_view s) {
    const std::optional<std::string> ours = encode_shift_jis(s), theirs = to_shift_jis(s);
    if (ours != theirs) m.add(hex(s) + ": " + shown(ours) + ", iconv " + shown(theirs));
  };
  for (UChar32 c = 0; c <= MAX_CODE_POINT; ++c) compare(utf8_of(c));
  for_each_sequence(compare);
  EXPECT_EQ(m.count, 0u) << m.first;
}

}  // namespace
}  // namespace quenlor
