#include "app/kif_out.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "app/io_utils.h"
#include "platform/paths.h"
#include "saved/saved_problem.h"
#include "shogi/ki2_notation.h"
#include "shogi/record.h"
#include "support/file_io.h"
#include "support/text_utils.h"

namespace quenlor {

namespace {

// KIF's start time is written with slashes: 2026/12/16 14:00:00.
std::string kif_time_text() {
  std::string t = local_time_text();
  for (char& c : t)
    if (c == '-') c = '/';
  return t;
}

}  // namespace

std::string shift_jis_with_crlf(std::string_view utf8) {
  std::string crlf;
  crlf.reserve(utf8.size() + utf8.size() / 16);
  for (const char c : utf8) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::optional<std::string> bytes = encode_shift_jis(crlf);
  if (!bytes) throw std::runtime_error("Shift_JIS で書けない文字があります");
  return std::move(*bytes);
}

std::filesystem::path record_file_path(const std::filesystem::path& dir, const std::filesystem::path& problem_path,
                                       std::size_t n, std::string_view extension) {
  return dir / platform::path_of(problem_stem(problem_path) + "_" + std::to_string(n) + std::string(extension));
}

namespace {

// `format` names the files in messages ("KIF", "KI2"); `write` gives a solution's record text.
template <typename Writer>
void write_record_files(const Problem& p, const std::filesystem::path& dir, const std::string& format,
                        std::string_view extension, const std::vector<Solution>& solutions, Writer write) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    out(format + "ファイルの出力先フォルダを作れません: " + printable_text(platform::text_of(dir)) + "（" +
            system_reason(ec.value()) + "）",
        0, true, true);
    return;
  }
  const std::string time = kif_time_text();
  std::size_t written = 0;
  for (std::size_t n = 0; n < solutions.size(); ++n) {
    const std::filesystem::path path = record_file_path(dir, p.problem_path, n + 1, extension);
    try {
      replace_file_durably(path, shift_jis_with_crlf(write(solutions[n], time)), format + "ファイル");
      ++written;
    } catch (const std::runtime_error& e) {
      out(printable_text(e.what()), 0, true, true);
    }
  }
  out(format + "ファイルを" + std::to_string(written) + "個出力しました：" + printable_text(platform::text_of(dir)), 1, true, true);
}

}  // namespace

void write_kif_files(const Problem& p, const shogi::Position& start, const std::vector<Solution>& solutions) {
  write_record_files(p, p.extras.kif_out_dir, "KIF", ".kif", solutions,
                     [&](const Solution& s, const std::string& time) { return shogi::write_kif(start, s, time); });
  if (p.extras.kif_out_dir.empty() || !p.extras.check || !std::filesystem::is_directory(p.extras.kif_out_dir)) return;
  // The whole check in one record for the composer's GUI: the intended line, every cook a branch.
  std::vector<Solution> lines{p.extras.check->record.moves};
  lines.insert(lines.end(), solutions.begin(), solutions.end());
  const std::filesystem::path path = tree_file_path(p.extras.kif_out_dir, p.problem_path);
  try {
    replace_file_durably(path, shift_jis_with_crlf(shogi::write_kif_tree(start, lines, kif_time_text())), "KIFファイル");
    out("作意手順と余詰の変化をまとめたKIFファイル：" + printable_text(platform::text_of(path)), 1, true, true);
  } catch (const std::runtime_error& e) {
    out(printable_text(e.what()), 0, true, true);
  }
}

std::filesystem::path tree_file_path(const std::filesystem::path& dir, const std::filesystem::path& problem_path) {
  return dir / platform::path_of(problem_stem(problem_path) + "_tree.kif");
}

void write_ki2_files(const Problem& p, const shogi::Position& start, const std::vector<Solution>& solutions) {
  write_record_files(p, p.extras.ki2_out_dir, "KI2", ".ki2", solutions,
                     [&](const Solution& s, const std::string& time) { return shogi::write_ki2(start, s, time); });
}

}  // namespace quenlor
