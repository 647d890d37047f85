#pragma once
// The problem and settings readers, the resume file's writer as the run frame calls it, the
// output log and the board diagrams.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/search.h"
#include "shogi/move.h"
#include "shogi/position.h"

namespace quenlor {

// ---- Readers ----

// key = value lines of a Shift_JIS file: trimmed, "#" lines and lines without "=" skipped,
// split at the first "=", a later key replacing an earlier one. Throws InputError.
std::map<std::string, std::string> load_kv_file(const std::filesystem::path& path);

// The lines between "DEBUG_SOL_START" and "DEBUG_SOL_END" (trimmed, empty ones skipped).
std::vector<std::string> load_debug_sol(const std::filesystem::path& path);

// The same two readers on lines already decoded.
std::map<std::string, std::string> read_kv_lines(const std::vector<std::string>& lines);
std::vector<std::string> read_debug_sol_lines(const std::vector<std::string>& lines);

// ---- Resume file ----

// Writes the resume file (saved/resume_file.h) through "<path>.tmp", flushed to the disk, and
// one rename, so that an existing file is never left half-written or empty. Throws
// std::runtime_error with the system's reason when the file cannot be written. A complete
// search's file says so in the problem's member "search_mode", so that neither search resumes
// from the other's progress; `units`, its finer state, goes beside the first moves finished.
void save_resume_file(const std::filesystem::path& resume_path, const std::string& start_sfen,
                      const std::string& target_sfen, int64_t max_depth, int64_t limit, int64_t margin,
                      std::span<const int> fixed_rfs, int64_t completed_first_moves,
                      const std::vector<std::vector<shogi::Move>>& solutions, bool complete_search = false,
                      const std::optional<UnitProgress>& units = std::nullopt, const std::string& search_order = "");

// ---- Output log ----

// Writes msg when config::output_level is at least `level`: to the console (without a line end
// and flushed at once with `overwrite`), then to the output file with a line end.
void out(std::string_view msg = "", int64_t level = 1, bool console = false, bool file = true, bool overwrite = false);
// One line to the output file, flushed.
void out_file(std::string_view msg);

// The search's progress line on the console, over the one before: "\r[{time}] {percent}%
// 探索済（検出解数：{solutions}）" and `tail`.
void print_progress_line(int64_t percent, std::size_t solutions, std::string_view tail = {});

// The system information block: six lines at level 3, output file only.
void log_system_info();

// One line per move, "  1 ７六歩(77)", at level 0, output file only; replays on a copy.
void print_solution_kif(const shogi::Position& start_board, std::span<const shogi::Move> moves);

// ---- Diagrams ----

// Display columns: 2 for East Asian Width F, W and A (ambiguous counts as wide), else 1.
int get_width_count(std::string_view text);
// s with blanks appended up to display width `width`; never cut.
std::string pad_to(std::string_view s, int width);
// The two BOD diagrams side by side, 14 lines without line ends.
std::vector<std::string> get_boards_side_by_side(const shogi::Position& board_left, const shogi::Position& board_right,
                                                 std::string_view sep = "        ");

// The local date and time as the log writes it: "2026-12-15 22:42:14".
std::string local_time_text();

}  // namespace quenlor
