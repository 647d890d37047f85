#include "app/check_mode.h"

#include <algorithm>
#include <cstdio>

#include "app/io_utils.h"
#include "app/record_intake.h"
#include "platform/paths.h"
#include "shogi/ki2_notation.h"
#include "shogi/notation.h"
#include "support/text_utils.h"
#include "support/errors.h"

namespace quenlor {

namespace {

int64_t other_solutions(const Solution& intended, const std::vector<Solution>& solutions) {
  return std::count_if(solutions.begin(), solutions.end(), [&](const Solution& s) { return s != intended; });
}

}  // namespace

namespace {

void set_up_intended_line(IntendedLine line, int64_t limit, Problem& p) {
  const std::filesystem::path record_path = line.record_path;
  shogi::Position end = line.record.start;
  // Playing the moves on a copy of the start gives the target, so max_depth moves are known to
  // reach it.
  for (const shogi::Move m : line.record.moves) end.make_move(m);
  p.problem_path = record_path;
  p.start_sfen = line.record.start.sfen();
  p.target_sfen = end.sfen();
  p.max_depth = int64_t(line.record.moves.size());
  p.limit = limit;
  p.margin = 0;
  p.mode = SearchMode::COMPLETE;
  // Stays last: the lines above still read the record that this moves away.
  p.extras.check = std::move(line);
}

// FNV-1a: a name for the line's files that stays the same from run to run.
std::string line_name(std::string_view text) {
  uint32_t h = 2166136261u;
  // The cast stops bytes from 0x80 up being sign-extended where char is signed.
  for (const char c : text) h = (h ^ uint8_t(c)) * 16777619u;
  char name[32];
  std::snprintf(name, sizeof name, "check_line_%08x.txt", h);
  return name;
}

}  // namespace

void set_up_check(const std::filesystem::path& record_path, int64_t limit, Problem& p) {
  IntendedLine line{record_path, {}};
  try {
    line.record = read_record_file(record_path);
  } catch (const InputError& e) {
    throw SetupFailure{CHECK_RECORD_ERROR, e.what()};
  }
  set_up_intended_line(std::move(line), limit, p);
}

void set_up_check_line(std::string_view text, const std::filesystem::path& dir, int64_t limit, Problem& p) {
  IntendedLine line{dir / line_name(text), {}};
  try {
    line.record = read_record_line(text);
  } catch (const InputError& e) {
    throw SetupFailure{CHECK_RECORD_ERROR, e.what()};
  }
  set_up_intended_line(std::move(line), limit, p);
}

void write_intended_line(const Problem& p) {
  if (!p.extras.check) return;
  const shogi::GameRecord& record = p.extras.check->record;
  if (record.variations_skipped) out("棋譜の変化手順は読まず、本譜だけを検討します。", 0, true, true);
  out("作意手順：" + std::to_string(record.moves.size()) + "手", 0, true, true);
  shogi::Move previous = shogi::Move::none();
  int number = 0;
  for (const shogi::Move m : record.moves) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%3d ", ++number);
    out(prefix + shogi::to_kif(m, previous), 0, true, true);
    previous = m;
  }
  // The search tries the intended move first at every ply, so a solution comes before every
  // one that parts from the intended line at an earlier ply.
  out("解は作意手順から分かれる手の遅いものから順に示します（作意手順の手から先に探索します）。", 0, true, true);
}

// When one line is the beginning of the other, they part one ply after the shorter ends: 5 moves
// against their first 3 give 4, while a different third move gives 3.
std::optional<int64_t> departure_ply(const Solution& intended, const Solution& solution) {
  const std::size_t n = std::min(intended.size(), solution.size());
  for (std::size_t i = 0; i < n; ++i)
    if (intended[i] != solution[i]) return int64_t(i + 1);
  if (intended.size() != solution.size()) return int64_t(n + 1);
  return std::nullopt;
}

std::string check_verdict_text(const Solution& intended, const std::vector<Solution>& solutions, bool all_found) {
  const int64_t others = other_solutions(intended, solutions);
  if (others == 0 && all_found) return "作意手順が唯一の解です。";
  // A stopped search gives a lower bound: two solutions, one of them the intended, read as at
  // least 1 other.
  return std::string("余詰があります：作意手順のほかに") + (all_found ? "" : "少なくとも") + std::to_string(others) +
         "通りの解があります。";
}

void write_check_verdict(const Problem& p, const std::vector<Solution>& solutions, bool all_found) {
  if (!p.extras.check) return;
  out(check_verdict_text(p.extras.check->record.moves, solutions, all_found), 0, true, true);
}

void write_cooks_on_console(const Problem& p, const shogi::Position& start, const std::vector<Solution>& solutions) {
  if (!p.extras.check) return;
  const Solution& intended = p.extras.check->record.moves;
  const int64_t others = other_solutions(intended, solutions);
  if (others == 0) return;
  std::size_t shown = 0;
  for (const Solution& s : solutions) {
    if (s == intended) continue;
    if (shown++ == CONSOLE_COOKS) break;
    out(shogi::to_ki2_line(start, s) + "（" + std::to_string(departure_ply(intended, s).value_or(0)) +
            "手目で作意手順と分かれます）",
        0, true, false);
  }
  if (others > int64_t(CONSOLE_COOKS))
    out("ほか" + std::to_string(others - int64_t(CONSOLE_COOKS)) + "通り", 0, true, false);
  out("解の一覧は出力ファイルにあります：" + printable_text(platform::text_of(p.extras.output_path)), 0, true, false);
}

void write_departure(const Problem& p, const Solution& solution) {
  if (!p.extras.check) return;
  if (const auto ply = departure_ply(p.extras.check->record.moves, solution))
    out("（" + std::to_string(*ply) + "手目で作意手順と分かれます）", 0, false, true);
}

int check_exit_status(const Problem& p, const RunOutcome& o) {
  if (!p.extras.check) return 0;
  if (!o.reported) return CHECK_NO_VERDICT_STATUS;
  const bool unique = o.all_found && other_solutions(p.extras.check->record.moves, o.solutions) == 0;
  return unique ? 0 : CHECK_COOKED_STATUS;
}

}  // namespace quenlor
