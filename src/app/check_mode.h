#pragma once
// The composer's check (--check RECORD): the record's start and final position become the
// problem, its moves the intended solution; the complete search then says whether the
// intended solution is the only one and, for every other, where it parts from it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "saved/problem.h"
#include "saved/run_extras.h"
#include "search/search.h"

namespace quenlor {

inline constexpr int64_t CHECK_DEFAULT_LIMIT = 10;
// A check stopped at its first solution would decide nothing.
inline constexpr int64_t CHECK_MIN_LIMIT = 2;
inline constexpr int64_t CHECK_MAX_LIMIT = 10;

// Exit status of a check whose intended solution has others beside it.
inline constexpr int CHECK_COOKED_STATUS = 3;
// Exit status of a check that ended without a verdict: interrupted (its state saved or not), an
// input error in the run frame, a saved state that cannot be resumed. Never 0 or 3, which a
// script reads as a verdict.
inline constexpr int CHECK_NO_VERDICT_STATUS = 4;

// The prefix of a record's error line ("棋譜エラー {reason}").
inline constexpr const char* CHECK_RECORD_ERROR = "棋譜エラー";

// Reads the record into the problem: start, target after the last move, MAX_DEPTH its number of
// moves, no fixed squares, the complete search with `limit`. Throws SetupFailure ("棋譜エラー").
void set_up_check(const std::filesystem::path& record_path, int64_t limit, Problem& p);

// The same for moves given as typed (--check-line). The run's files are named after the line:
// `dir`/check_line_{8 hex digits of its text's hash}, so that the same line checked again finds
// its own resume file and another line never takes it.
void set_up_check_line(std::string_view text, const std::filesystem::path& dir, int64_t limit, Problem& p);

// "作意手順：{n}手" and the intended solution in KIF, console and output file, after the header.
void write_intended_line(const Problem& p);

// The first ply (from 1) at which `solution` differs from `intended`; none when they are equal.
std::optional<int64_t> departure_ply(const Solution& intended, const Solution& solution);

// The verdict on the intended solution, given the search's solutions and whether the search ran
// to its end (not stopped by LIMIT).
std::string check_verdict_text(const Solution& intended, const std::vector<Solution>& solutions, bool all_found);

// Writes the verdict line, console and output file; for a check run only.
void write_check_verdict(const Problem& p, const std::vector<Solution>& solutions, bool all_found);
// Under the verdict, console only: the first CONSOLE_COOKS cooks, each as its KI2 line and
// "（{n}手目で作意手順と分かれます）", how many more there are, and the output file that lists them all.
inline constexpr std::size_t CONSOLE_COOKS = 3;
void write_cooks_on_console(const Problem& p, const shogi::Position& start, const std::vector<Solution>& solutions);
// Under a listed solution other than the intended one: where it parts from it (output file).
void write_departure(const Problem& p, const Solution& solution);

// A check: 0 when its report says the intended line is the only solution, CHECK_COOKED_STATUS
// when it found others, CHECK_NO_VERDICT_STATUS when no report was written. Any other run: 0.
int check_exit_status(const Problem& p, const RunOutcome& outcome);

}  // namespace quenlor
