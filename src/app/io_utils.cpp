#include "app/io_utils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/config.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "saved/resume_file.h"
#include "saved/saved_problem.h"
#include "shogi/notation.h"
#include "support/errors.h"
#include "support/file_io.h"
#include "support/system_info.h"
#include "support/text_utils.h"
#include "support/unicode_properties.h"

namespace quenlor {

namespace {

std::string read_whole_file(const std::filesystem::path& path) {
  try {
    return read_file_bytes(path, MAX_TEXT_INPUT_BYTES);
  } catch (const FileError& e) {
    if (e.err == EFBIG)
      throw InputError("ファイルが大きすぎます（64 MB まで）: " + printable_text(platform::text_of(path)));
    throw InputError(std::string(e.opening ? "ファイルを開けません: " : "ファイルを読めません: ") +
                     printable_text(platform::text_of(path)) + "（" + system_reason(e.err) + "）");
  }
}

std::vector<std::string> decoded_lines(const std::filesystem::path& path) {
  return split_lines(decode_shift_jis(read_whole_file(path), printable_text(platform::text_of(path))));
}

}  // namespace

std::map<std::string, std::string> load_kv_file(const std::filesystem::path& path) {
  return read_kv_lines(decoded_lines(path));
}

std::vector<std::string> load_debug_sol(const std::filesystem::path& path) {
  return read_debug_sol_lines(decoded_lines(path));
}

std::map<std::string, std::string> read_kv_lines(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> values;
  for (const std::string& raw : lines) {
    const std::string line = trim(raw);
    // Trimmed first, so an indented # still starts a comment.
    if (line.empty() || line[0] == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // "A = b = c" stores "b = c" under "A"; a line with nothing after the = stores an empty value.
    values[trim(std::string_view(line).substr(0, eq))] = trim(std::string_view(line).substr(eq + 1));
  }
  return values;
}

std::vector<std::string> read_debug_sol_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> moves;
  // Lines before the start mark are ignored, a missing end mark takes everything to the end, and a
  // block after the end mark is not read.
  bool collecting = false;
  for (const std::string& raw : lines) {
    const std::string line = trim(raw);
    if (line.empty()) continue;
    if (line == "DEBUG_SOL_START") {
      collecting = true;
    } else if (line == "DEBUG_SOL_END") {
      break;
    } else if (collecting) {
      moves.push_back(line);
    }
  }
  return moves;
}

void save_resume_file(const std::filesystem::path& resume_path, const std::string& start_sfen,
                      const std::string& target_sfen, int64_t max_depth, int64_t limit, int64_t margin,
                      std::span<const int> fixed_rfs, int64_t completed_first_moves,
                      const std::vector<std::vector<shogi::Move>>& solutions, bool complete_search,
                      const std::optional<UnitProgress>& units, const std::string& search_order) {
  write_resume_file(resume_path,
                    problem_members(start_sfen, target_sfen, max_depth, limit, margin, fixed_rfs, complete_search,
                                    search_order),
                    completed_first_moves, solutions, units);
}

void out(std::string_view msg, int64_t level, bool console, bool file, bool overwrite) {
  if (config::output_level < level) return;
  if (console) {
    std::fwrite(msg.data(), 1, msg.size(), stdout);
    if (!overwrite) std::fputc('\n', stdout);
    // Without a line end stdout may hold the text back, so the flush is what shows a progress line
    // at once.
    std::fflush(stdout);
  }
  if (file) out_file(msg);
}

void print_progress_line(int64_t percent, std::size_t solutions, std::string_view tail) {
  std::string line = "\r[";
  line += local_time_text();
  line += "] " + std::to_string(percent) + "% 探索済（検出解数：" + std::to_string(solutions) + "）";
  line += tail;
  // Console only, at level 1: a line rewritten in place has no use in a log.
  out(line, 1, true, false, true);
}

void out_file(std::string_view msg) {
  std::FILE* f = config::out_fp;
  // A failed write may only show at the flush, so all three results count; flushing each line also
  // hands it to the system before the run goes on.
  if (std::fwrite(msg.data(), 1, msg.size(), f) != msg.size() || std::fputc('\n', f) == EOF || std::fflush(f) != 0)
    throw std::system_error(errno, std::generic_category(), "出力ファイルに書き込めません");
}

std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = platform::local_time(now);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

void log_system_info() {
  const SystemInfo info = read_system_info();
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.1f", info.cpu_percent);
  // Integer division drops the remainder: 1572864 bytes read as 1 MB.
  const uint64_t mb = 1048576;
  out("実行環境情報", 3);
  out("CPU論理コア数：" + (info.logical_processors ? std::to_string(*info.logical_processors) : std::string("不明")),
      3);
  out(std::string("CPU使用率(初期)：") + percent + "%", 3);
  out("総メモリ：" + with_thousands_separators(info.total_memory_bytes / mb) + " MB", 3);
  out("利用可能メモリ：" + with_thousands_separators(info.available_memory_bytes / mb) + " MB", 3);
  out("--------------------", 3);
}

void print_solution_kif(const shogi::Position& start_board, std::span<const shogi::Move> moves) {
  shogi::Position board = start_board;
  shogi::Move previous;
  int number = 0;
  for (const shogi::Move m : moves) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%3d ", ++number);
    // to_kif gets the move before as well, since KIF writes a move to the same square as the last
    // one differently.
    out(prefix + shogi::to_kif(m, previous), 0);
    board.make_move(m);
    previous = m;
  }
}

int get_width_count(std::string_view text) {
  int width = 0;
  for_each_code_point(text, [&](char32_t c) {
    const EastAsianWidth w = east_asian_width(c);
    width += w == EastAsianWidth::fullwidth || w == EastAsianWidth::wide || w == EastAsianWidth::ambiguous ? 2 : 1;
  });
  return width;
}

std::string pad_to(std::string_view s, int width) {
  std::string padded(s);
  const int current = get_width_count(s);
  // Padding counts columns, not bytes: 歩 padded to 5 gets three blanks.
  if (current < width) padded.append(std::size_t(width - current), ' ');
  return padded;
}

std::vector<std::string> get_boards_side_by_side(const shogi::Position& board_left, const shogi::Position& board_right,
                                                 std::string_view sep) {
  constexpr std::size_t LINES = 14;
  std::vector<std::string> left = split_lines(shogi::to_bod(board_left));
  std::vector<std::string> right = split_lines(shogi::to_bod(board_right));
  // A diagram of another length is cut or filled with empty lines, so indexing both sides below
  // stays in range.
  left.resize(LINES);
  right.resize(LINES);
  // The last left line (black's hand) does not set the width: the right diagram starts in one
  // column on the frame and rank lines, and a long hand line just pushes its neighbour right.
  int left_width = 0;
  for (std::size_t i = 0; i + 1 < LINES; ++i) left_width = std::max(left_width, get_width_count(left[i]));
  std::vector<std::string> lines;
  lines.reserve(LINES);
  for (std::size_t i = 0; i < LINES; ++i) lines.push_back(pad_to(left[i], left_width) + std::string(sep) + right[i]);
  return lines;
}

}  // namespace quenlor
