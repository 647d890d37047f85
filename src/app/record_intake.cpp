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

bool decodes_as_shift_jis(std::string_view bytes) {
  try {
    decode_shift_jis(bytes, "");
    return true;
  } catch (const InputError&) {
    return false;
  }
}

}  // namespace

std::string decode_record_text(std::string_view bytes, const std::filesystem::path& path) {
  const std::string name = printable_text(platform::text_of(path));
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
  shogi::RecordResult result = shogi::read_ki2(text);
  if (const auto* refused = std::get_if<shogi::RecordError>(&result))
    throw InputError("--check-line: " + refused->reason);
  return std::move(std::get<shogi::GameRecord>(result));
}

}  // namespace quenlor
