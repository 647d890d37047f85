#include "app/main_resume.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/check_mode.h"
#include "app/failure_facts_file.h"
#include "app/io_utils.h"
#include "app/main_parts.h"
#include "app/part_file.h"
#include "app/saved_problem.h"
#include "app/unit_progress_file.h"
#include "platform/paths.h"
#include "parallel/work_units.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "platform/events.h"
#include "support/console.h"
#include "support/errors.h"
#include "support/file_io.h"
#include "support/termination.h"
#include "support/text_utils.h"

namespace quenlor {

namespace {

using Json = nlohmann::ordered_json;

// The answer to a yes/no question on the console: only "y" (trimmed, any case) is yes; end of
// input is no.
bool read_answer() {
  std::string answer;
  const console::ReadResult r = console::read_line(answer);
  if (r == console::ReadResult::INTERRUPTED) throw FrameInterrupted{};
  if (r == console::ReadResult::END_OF_INPUT) return false;
  std::string lowered = trim(answer);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  return lowered == "y";
}

// Whether the question reached standard output: it fails once that is closed (the pipe to
// `tee` ended), and then nobody sees what the program waits for.
bool show_question(const std::string& prompt) {
  return std::printf("%s\n", prompt.c_str()) >= 0 && std::fflush(stdout) == 0;
}

bool ask(const std::string& prompt) {
  show_question(prompt);
  return read_answer();
}

std::string printable_ascii(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) out += c >= 0x20 && c < 0x7F ? char(c) : '?';
  return out;
}

Json read_resume_json(const std::filesystem::path& path) {
  const std::string name = printable_text(platform::text_of(path.filename()));
  std::string text;
  try {
    text = read_file_bytes(path);
  } catch (const FileError& e) {
    throw InputError(std::string(e.opening ? "再開用ファイルを開けません: " : "再開用ファイルを読めません: ") + name +
                     "（" + system_reason(e.err) + "）");
  }
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) throw InputError("再開用ファイルの先頭にBOMがあります: " + name);
  if (!is_valid_utf8(text)) throw InputError("再開用ファイルが UTF-8 ではありません: " + name);
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // Malformed text, or a number too large for any type (1e400). The reader quotes the text
    // it stopped at: keep its message printable.
    throw InputError("再開用ファイルを JSON として読めません: " + name + ": " + printable_ascii(e.what()));
  }
}

std::vector<std::vector<std::string>> saved_usi_lines(const Json* saved) {
  std::vector<std::vector<std::string>> lines;
  if (!saved) return lines;
  const auto bad = [](const std::string& why) {
    return InputError("再開用ファイルの solutions が正しくありません: " + why);
  };
  if (!saved->is_array()) throw bad("配列ではありません");
  for (const Json& line : *saved) {
    if (!line.is_array()) throw bad("解が配列ではありません");
    lines.emplace_back();
    for (const Json& usi : line) {
      if (!usi.is_string()) throw bad("指し手が文字列ではありません");
      lines.back().push_back(usi.get<std::string>());
    }
  }
  return lines;
}

// The saved solutions that the resumed search will not meet again. The default search saves
// only solutions that come before its stopping point, so all of them count. The complete search
// on several threads saves every solution found, also those of first moves not finished, which
// the resumed search finds again in their place: they count only once found.
int64_t settled_solutions(const std::vector<Solution>& saved, const Problem& p, int64_t first_move_index) {
  if (p.mode != SearchMode::COMPLETE) return int64_t(saved.size());
  shogi::Position start;
  start.set_sfen(p.start_sfen);
  const std::vector<shogi::Move> first = ordered_first_moves(start, search_order(p));
  const auto done_end = first.begin() + std::clamp<int64_t>(first_move_index, 0, int64_t(first.size()));
  return std::count_if(saved.begin(), saved.end(), [&](const Solution& s) {
    return !s.empty() && std::find(first.begin(), done_end, s.front()) != done_end;
  });
}

// The first moves already finished: at most all of the start position's legal moves.
int64_t completed_first_moves(const Json& document, const shogi::Position& start) {
  const Json* progress = json_member(document, "progress");
  const Json* count = progress ? json_member(*progress, "completed_first_moves") : nullptr;
  if (!count) return 0;
  shogi::MoveList first_moves;
  shogi::generate_legal_moves(start, first_moves);
  const auto total = int64_t(first_moves.size());
  const bool in_range = count->is_number_unsigned()  ? count->get<uint64_t>() <= uint64_t(total)
                        : count->is_number_integer() ? count->get<int64_t>() >= 0 && count->get<int64_t>() <= total
                                                     : false;
  if (!in_range)
    throw InputError("再開用ファイルの completed_first_moves が 0 から " + std::to_string(total) +
                     " までの整数ではありません: " + count->dump());
  return count->get<int64_t>();
}

// A part file that says it is finished offers nothing to resume: the part is run afresh.
bool finished_part_file(const std::filesystem::path& path) {
  try {
    return parse_part_file(read_file_bytes(path)).finished;
  } catch (const std::exception&) {
  } catch (const FileError&) {
  }
  return false;
}

// The finer state's units, checked against the problem: they must name moves of it, lie in the
// first moves begun and not overlap. Returns the saved solutions that no unit left comes before
// (the answer's first ones whatever the rest of the search finds).
int64_t check_units_left(const Problem& p, const ResumePoint& point) {
  const std::string kind = p.part ? "部分ファイル" : "再開用ファイル";
  shogi::Position start;
  start.set_sfen(p.start_sfen);
  const MoveOrder order = search_order(p);
  const std::vector<shogi::Move> sorted = ordered_first_moves(start, order);
  const UnitProgress& units = *point.units;
  const int64_t total = int64_t(sorted.size());
  const int64_t first = p.part ? 0 : point.first_move_index;
  if (!p.part && (units.begun_first_moves < first || units.begun_first_moves > total))
    throw InputError(kind + "の begun_first_moves が " + std::to_string(first) + " から " + std::to_string(total) +
                     " までの整数ではありません: " + std::to_string(units.begun_first_moves));
  const int64_t begun = p.part ? total : units.begun_first_moves;
  const auto rebuilt = units_from_keys(start, sorted, units.left, first, begun, p.max_depth, order);
  if (const auto* why = std::get_if<std::string>(&rebuilt)) throw InputError(kind + "の units_left が正しくありません: " + *why);
  const auto& left = std::get<std::vector<WorkUnit>>(rebuilt);
  // A unit left, or a first move not begun, can still bring solutions before the later ones.
  std::optional<UnitKey> first_open;
  if (!left.empty()) first_open = left.front().key;
  if (begun < total && (!first_open || UnitKey{uint16_t(begun)} < *first_open)) first_open = UnitKey{uint16_t(begun)};
  int64_t settled = 0;
  for (const Solution& s : point.previous_solutions)
    if (const auto key = line_key(start, sorted, s, order); key && (!first_open || *key < *first_open)) ++settled;
  return settled;
}

}  // namespace

ResumePoint resume_offer(const Problem& p) {
  ResumePoint point;
  // A part resumes from its own part file, which its save offer wrote.
  const std::filesystem::path path =
      p.part ? part_path_for(p.problem_path, p.part->index, p.part->count) : resume_path_for(p.problem_path);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return point;
  if (p.part && finished_part_file(path)) return point;
  const std::string name = printable_text(platform::text_of(path.filename()));
  // --resume and --fresh answer beforehand: a batch run has nobody to ask.
  if (!(p.resume ? *p.resume : ask("再開用ファイル「" + name + "」があります。検討を再開しますか？（Y/N）"))) {
    out("最初から検討を行います。", 0, true, true);
    return point;
  }

  std::vector<std::string> mismatches;
  std::vector<std::vector<std::string>> lines;
  int64_t settled = -1;  // saved solutions that the resumed part will not meet again
  if (p.part) {
    const PartFile saved = read_part_file(path);
    mismatches = problem_mismatches(&saved.problem, p);
    if (saved.index != p.part->index || saved.count != p.part->count) mismatches.push_back("part");
    point.units_done = saved.completed_units;
    point.units = saved.units;
    // Solutions of units after the completed ones are found again in their place.
    settled = 0;
    for (const PartSolution& s : saved.solutions) {
      lines.push_back(s.moves);
      if (s.unit >= 1 && (s.unit - p.part->index) / p.part->count < saved.completed_units) ++settled;
    }
  } else {
    const Json document = read_resume_json(path);
    mismatches = problem_mismatches(json_member(document, "problem"), p);
    if (mismatches.empty()) {
      shogi::Position start;
      start.set_sfen(p.start_sfen);
      point.first_move_index = completed_first_moves(document, start);
      lines = saved_usi_lines(json_member(document, "solutions"));
      // The default search keeps its own file as it always was: only the complete search's
      // file has the finer state.
      const Json* progress = json_member(document, "progress");
      const Json* solutions = json_member(document, "solutions");
      if (p.mode == SearchMode::COMPLETE && progress && solutions)
        point.units = read_unit_progress(*progress, *solutions, "再開用ファイル");
    }
  }
  if (!mismatches.empty()) {
    out("再開用ファイルの内容が入力ファイルと一致しません。", 0, true, true);
    for (const std::string& key : mismatches) out(key + " 不一致", 0, true, true);
    out("", 0, false, true);
    throw InputError("");
  }

  point.previous_solutions = saved_solutions(lines, p, p.part ? "部分ファイル" : "再開用ファイル");
  if (point.units) settled = check_units_left(p, point);
  if (settled >= 0 ? settled >= p.limit
                   : settled_solutions(point.previous_solutions, p, point.first_move_index) >= p.limit) {
    out("すでに解数上限に到達しています。", 0, true, true);
    throw InputError("");
  }
  // What the lost run proved, kept beside its state: a missing or foreign file only slows the search.
  if (p.mode == SearchMode::COMPLETE) point.failure_facts = read_failure_facts(facts_path_for(path), problem_fingerprint(p));
  out("再開用ファイルを使って検討を再開します。", 0, true, true);
  return point;
}

bool save_offer(const Problem& p, const SearchResult& result, double elapsed) {
  // Without a terminal nobody can answer: a complete search, the one meant to run unattended
  // for hours, keeps its state as on a termination signal.
  if (p.mode == SearchMode::COMPLETE && !termination::stdin_is_terminal()) termination::take_as(platform::SIGNAL_INTERRUPT);
  if (!termination::received()) {
    try {
      // Nobody can see the question: the state is kept as without a terminal.
      if (!show_question("再開用ファイルを出力しますか？（Y/N）"))
        termination::take_as(platform::SIGNAL_INTERRUPT);
      else if (!read_answer())
        return false;
    } catch (const FrameInterrupted&) {
      // A termination signal at the question saves as if it had come during the search.
      if (!termination::received()) throw;
    }
  }
  if (termination::received()) out(termination::saving_line(), 0, true, true);
  std::filesystem::path path;
  try {
    if (p.part) {
      path = write_part_file(p, result, false, elapsed);
    } else {
      path = resume_path_for(p.problem_path);
      save_resume_file(path, p.start_sfen, p.target_sfen, p.max_depth, p.limit, p.margin, p.fixed_rfs,
                       result.completed_first_moves, result.solutions, p.mode == SearchMode::COMPLETE,
                       result.units, search_order_name(p));
    }
  } catch (const std::runtime_error& e) {
    // Nothing was saved: say so plainly rather than report a save.
    std::fprintf(stderr, "%s\n", e.what());
    return true;  // not declined: the last checkpoint, if any, is all that is left
  }
  out("再開用ファイルを保存しました：" + printable_text(platform::text_of(path.filename())), 0, true, true);
  return true;
}

}  // namespace quenlor
