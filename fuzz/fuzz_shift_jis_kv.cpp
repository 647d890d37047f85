// The problem file below the file system: Shift_JIS decoding, the line split, and the key = value
// and debug-block readers.

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/io_utils.h"
#include "fuzz_checks.h"
#include "support/errors.h"
#include "support/text_utils.h"

namespace {

using namespace quenlor;
using quenlor::fuzz::require;

// The Shift_JIS bytes of UTF-8 text, character by character: ASCII as it stands, half-width
// katakana in one byte, anything else through the system's Shift_JIS encoder. Empty when a
// character has no Shift_JIS form. The program's own tables are what is on trial, so the
// system's converter is the judge.
std::string system_shift_jis(const std::string& text) {
  static const iconv_t cd = iconv_open("SHIFT_JIS", "UTF-8");
  std::string bytes;
  bool ok = true;
  std::size_t at = 0;
  for_each_code_point(text, [&](char32_t c) {
    const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    std::string character = text.substr(at, length);
    at += length;
    if (c < 0x80) {
      bytes += char(c);
    } else if (c >= 0xFF61 && c <= 0xFF9F) {
      bytes += char(0xA1 + (c - 0xFF61));
    } else {
      char out[8];
      char* in_ptr = character.data();
      char* out_ptr = out;
      std::size_t in_left = character.size(), out_left = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == std::size_t(-1) || in_left != 0) ok = false;
      bytes.append(out, std::size_t(out_ptr - out));
    }
  });
  return ok ? bytes : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string text;
  try {
    text = decode_shift_jis(bytes, "problem.txt");
  } catch (const InputError& e) {
    require(fuzz::is_showable(e.what()), "the decoder's reason is showable", e.what());
    return 0;
  }
  require(is_valid_utf8(text), "decoded text is UTF-8", text);
  // Each accepted byte sequence stands for one character, and that character for it alone.
  require(system_shift_jis(text) == bytes, "decoding keeps every character", text);

  const std::vector<std::string> lines = split_lines(text);
  for (const std::string& line : lines)
    require(line.find_first_of("\r\n") == std::string::npos, "a line holds no line end", line);
  for (const auto& [key, value] : read_kv_lines(lines)) {
    require(is_valid_utf8(key) && is_valid_utf8(value), "keys and values are UTF-8", key + "=" + value);
    require(trim(key) == key && trim(value) == value, "keys and values are trimmed", key + "=" + value);
    require(key.find('=') == std::string::npos, "a key holds no '='", key);
    require(key.empty() || key[0] != '#', "a comment gives no key", key);
  }
  for (const std::string& move : read_debug_sol_lines(lines)) {
    require(!move.empty() && trim(move) == move, "debug lines are trimmed and not empty", move);
    require(move != "DEBUG_SOL_START" && move != "DEBUG_SOL_END", "the markers are not collected", move);
  }
  return 0;
}
