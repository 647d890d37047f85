#include "app/record_intake.h"

#include <algorithm>
#include <cerrno>

#include "platform/paths.h"
#include "support/errors.h"
#include "support/file_io.h"
#include "support/text_utils.h"

namespace quenlor {

namespace {

std::string lowered_extension(const std::filesystem::path& path) {
  std::string ext = platform::text_of(path.extension());
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

// A trial run: the decoded text is dropped, and the name can be empty because the exception's
// message is dropped too.
bool decodes_as_shift_jis(std::string_view bytes) {
  try {
    decode_shift_jis(bytes, "");
    return true;
  } catch (const InputError&) {
    return false;
  }
}

// Text saved as UTF-16 without a byte order mark: ASCII characters leave a NUL byte beside each
// of theirs, which no Shift_JIS or UTF-8 record holds.
bool looks_like_utf16(std::string_view bytes) {
  const std::size_t n = std::min<std::size_t>(bytes.size(), 200) & ~std::size_t(1);
  std::size_t zeros[2] = {0, 0};
  for (std::size_t i = 0; i < n; ++i)
    if (bytes[i] == '\0') ++zeros[i % 2];
  return n >= 4 && std::max(zeros[0], zeros[1]) * 4 >= n;
}

}  // namespace

std::string decode_record_text(std::string_view bytes, const std::filesystem::path& path) {
  const std::string name = printable_text(platform::text_of(path));
  // Notepad and other Windows editors save "Unicode" as UTF-16 with a byte order mark.
  const bool utf16_le = bytes.starts_with("\xFF\xFE"), utf16_be = bytes.starts_with("\xFE\xFF");
  if (utf16_le || utf16_be) {
    if (auto text = decode_utf16(bytes.substr(2), utf16_le)) return *text;
    throw InputError("UTF-16 として読めない文字があります: " + name);
  }
  if (looks_like_utf16(bytes))
    throw InputError("UTF-16（BOM なし）で保存されているようです。Shift_JIS か UTF-8 で保存してください: " + name);
  const bool bom = bytes.starts_with("\xEF\xBB\xBF");
  // KIFU and KI2U are KIF and KI2 saved as UTF-8; otherwise a record is Shift_JIS unless its bytes say UTF-8.
  if (bom || lowered_extension(path) == ".kifu" || lowered_extension(path) == ".ki2u" || (is_valid_utf8(bytes) && !decodes_as_shift_jis(bytes))) {
    if (!is_valid_utf8(bytes)) throw InputError("UTF-8 として読めない文字があります: " + name);
    return std::string(bom ? bytes.substr(3) : bytes);
  }
  return decode_shift_jis(bytes, name);
}

shogi::GameRecord read_record_file(const std::filesystem::path& path) {
  const std::string name = printable_text(platform::text_of(path));
  std::string bytes;
  try {
    bytes = read_file_bytes(path, MAX_TEXT_INPUT_BYTES);
  } catch (const FileError& e) {
    if (e.err == EFBIG) throw InputError("棋譜ファイルが大きすぎます（64 MB まで）: " + name);
    throw InputError(std::string(e.opening ? "棋譜ファイルを開けません: " : "棋譜ファイルを読めません: ") + name +
                     "（" + system_reason(e.err) + "）");
  }
  const std::string text = decode_record_text(bytes, path);
  shogi::RecordResult result = shogi::read_record(text, platform::text_of(path.extension()));
  if (const auto* refused = std::get_if<shogi::RecordError>(&result)) throw InputError(name + ": " + refused->reason);
  return std::move(std::get<shogi::GameRecord>(result));
}

shogi::GameRecord read_record_line(std::string_view text) {
  if (!is_valid_utf8(text)) throw InputError("--check-line: UTF-8 として読めない文字があります");
  // A USI line typed whole ("position startpos moves 7g7f 3c3d", "sfen … moves …") is read as
  // USI; everything else as the moves are printed.
  const bool usi = shogi::detect_record_format(text, "") == shogi::RecordFormat::USI &&
                   (!trim(text).starts_with("sfen ") || text.find(" moves") != std::string_view::npos);
  shogi::RecordResult result = usi ? shogi::read_usi_record(text) : shogi::read_ki2(text);
  if (const auto* refused = std::get_if<shogi::RecordError>(&result))
    throw InputError("--check-line: " + refused->reason);
  return std::move(std::get<shogi::GameRecord>(result));
}

}  // namespace quenlor
