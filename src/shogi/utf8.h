#pragma once
// Strict UTF-8: the shortest form of U+0000..U+10FFFF without surrogates. An ill-formed sequence
// reads as one error that covers its maximal subpart (the longest start of a well-formed
// sequence, at least one byte), so that a stray byte never swallows the character after it and
// every reader of the same bytes cuts them at the same places.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shogi::utf8 {

// What next() and previous() give for an ill-formed sequence.
inline constexpr int32_t ill_formed = -1;

namespace detail {

inline bool is_trail(uint8_t b) { return (b & 0xC0) == 0x80; }
// A lead byte of two to four bytes: 0xC0 and 0xC1 only start overlong forms, 0xF5 and above
// only code points past U+10FFFF.
inline bool is_multibyte_lead(uint8_t b) { return b >= 0xC2 && b <= 0xF4; }

// The first trail byte after a three-byte lead: E0 needs A0..BF (no overlongs), ED needs
// 80..9F (no surrogates).
inline bool is_valid_lead3_and_t1(uint8_t lead, uint8_t t1) {
  if (lead == 0xE0) return t1 >= 0xA0 && t1 <= 0xBF;
  if (lead == 0xED) return t1 >= 0x80 && t1 <= 0x9F;
  return is_trail(t1);
}

// The first trail byte after a four-byte lead: F0 needs 90..BF (no overlongs), F4 needs 80..8F
// (nothing past U+10FFFF).
inline bool is_valid_lead4_and_t1(uint8_t lead, uint8_t t1) {
  if (lead == 0xF0) return t1 >= 0x90 && t1 <= 0xBF;
  if (lead == 0xF4) return t1 >= 0x80 && t1 <= 0x8F;
  return lead >= 0xF1 && lead <= 0xF3 && is_trail(t1);
}

}  // namespace detail

// The code point that starts at byte i, i moved past it; or ill_formed, i moved past the
// maximal subpart. i must be before the end.
inline int32_t next(std::string_view text, std::size_t& i) {
  using namespace detail;
  const std::size_t n = text.size();
  const auto at = [&](std::size_t k) { return uint8_t(text[k]); };
  const uint8_t lead = at(i++);
  if (lead < 0x80) return lead;
  int32_t c;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (i == n || !is_valid_lead3_and_t1(lead, at(i))) return ill_formed;
    c = (lead & 0x0F) << 6 | (at(i++) & 0x3F);
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (i == n || !is_valid_lead4_and_t1(lead, at(i))) return ill_formed;
    c = (lead & 0x07) << 6 | (at(i++) & 0x3F);
    if (i == n || !is_trail(at(i))) return ill_formed;
    c = c << 6 | (at(i++) & 0x3F);
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    c = lead & 0x1F;
  } else {
    return ill_formed;
  }
  if (i == n || !is_trail(at(i))) return ill_formed;
  return c << 6 | (at(i++) & 0x3F);
}

// The code point that ends just before byte i, i moved back to its start; or ill_formed, i moved
// back over the bytes taken as one error: a truncated sequence that ends there, or the last byte
// alone. Reads no byte before `start`; i must be after it.
inline int32_t previous(std::string_view text, std::size_t start, std::size_t& i) {
  using namespace detail;
  const auto at = [&](std::size_t k) { return uint8_t(text[k]); };
  const uint8_t last = at(--i);
  if (last < 0x80) return last;
  if (!is_trail(last) || i == start) return ill_formed;
  const int32_t c = last & 0x3F;
  std::size_t k = i - 1;
  const uint8_t b1 = at(k);
  if (is_multibyte_lead(b1)) {
    if (b1 < 0xE0) {
      i = k;
      return (b1 & 0x1F) << 6 | c;
    }
    if (b1 < 0xF0 ? is_valid_lead3_and_t1(b1, last) : is_valid_lead4_and_t1(b1, last)) i = k;  // truncated
    return ill_formed;
  }
  if (!is_trail(b1) || k == start) return ill_formed;
  const uint8_t b2 = at(--k);
  if (b2 >= 0xE0 && b2 <= 0xEF) {
    if (!is_valid_lead3_and_t1(b2, b1)) return ill_formed;
    i = k;
    return (b2 & 0x0F) << 12 | (b1 & 0x3F) << 6 | c;
  }
  if (b2 >= 0xF0 && b2 <= 0xF4) {
    if (is_valid_lead4_and_t1(b2, b1)) i = k;  // truncated
    return ill_formed;
  }
  if (!is_trail(b2) || k == start) return ill_formed;
  const uint8_t b3 = at(--k);
  if (b3 < 0xF0 || b3 > 0xF4 || !is_valid_lead4_and_t1(b3, b2)) return ill_formed;
  i = k;
  return (b3 & 0x07) << 18 | (b2 & 0x3F) << 12 | (b1 & 0x3F) << 6 | c;
}

// Appends the UTF-8 form of c, a code point up to U+10FFFF (a surrogate is written as it stands).
inline void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
    return;
  }
  char bytes[4];
  std::size_t n;
  if (c < 0x800) {
    bytes[0] = char(0xC0 | c >> 6);
    n = 2;
  } else if (c < 0x10000) {
    bytes[0] = char(0xE0 | c >> 12);
    n = 3;
  } else {
    bytes[0] = char(0xF0 | c >> 18);
    n = 4;
  }
  for (std::size_t k = 1; k < n; ++k) bytes[k] = char(0x80 | ((c >> (6 * (n - 1 - k))) & 0x3F));
  out.append(bytes, n);
}

}  // namespace shogi::utf8
