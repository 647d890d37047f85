#include "main_resume.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "console.h"
#include "errors.h"
#include "file_io.h"
#include "io_utils.h"
#include "main_parts.h"
#include "main_report.h"
#include "part_file.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "termination.h"
#include "text_utils.h"
#include "work_units.h"

namespace quenlor {

namespace {

using Json = nlohmann::ordered_json;

// One yes/no question on the console: only "y" (trimmed, any case) is yes; end of input is no.
bool ask(const std::string& prompt) {
  std::printf("%s\n", prompt.c_str());
  std::fflush(stdout);
  std::string answer;
  const console::ReadResult r = console::read_line(answer);
  if (r == console::ReadResult::INTERRUPTED) throw FrameInterrupted{};
  if (r == console::ReadResult::END_OF_INPUT) return false;
  std::string lowered = trim(answer);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  return lowered == "y";
}

std::string printable_ascii(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) out += c >= 0x20 && c < 0x7F ? char(c) : '?';
  return out;
}

Json read_resume_json(const std::filesystem::path& path) {
  const std::string name = printable_text(path.filename().string());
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

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool same_text(const Json* v, const std::string& expected) {
  return v && v->is_string() && v->get<std::string>() == expected;
}

bool same_number(const Json* v, int64_t expected) {
  if (!v || !v->is_number()) return false;
  if (v->is_number_float()) return v->get<double>() == double(expected);
  if (v->is_number_unsigned()) return expected >= 0 && v->get<uint64_t>() == uint64_t(expected);
  return v->get<int64_t>() == expected;
}

// Absent is the default search; a complete search writes "complete".
bool same_mode(const Json* v, SearchMode mode) {
  if (mode == SearchMode::COMPLETE) return v && v->is_string() && v->get<std::string>() == "complete";
  return !v;
}

// Fixed squares compare as sets; an absent member is the empty set.
bool same_fixed(const Json* v, const std::vector<int>& fixed) {
  if (!v) return fixed.empty();
  if (!v->is_array()) return false;
  std::set<int64_t> saved;
  for (const Json& item : *v) {
    if (!item.is_number_integer()) return false;
    saved.insert(item.get<int64_t>());
  }
  return saved == std::set<int64_t>(fixed.begin(), fixed.end());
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

std::vector<Solution> rebuild_solutions(const std::vector<std::vector<std::string>>& lines,
                                        const shogi::Position& start, const std::string& what) {
  std::vector<Solution> solutions;
  for (const auto& line : lines) {
    shogi::Position board = start;
    Solution moves;
    for (const std::string& usi : line) {
      shogi::Move m;
      if (auto reason = shogi::parse_usi_move(board, usi, m))
        throw InputError(what + "の solutions が正しくありません: 解 #" + std::to_string(solutions.size() + 1) +
                         " の " + *reason);
      board.make_move(m);
      moves.push_back(m);
    }
    solutions.push_back(std::move(moves));
  }
  return solutions;
}

// Every saved solution must be one the search itself could have found: exactly MAX_DEPTH moves,
// ending where the search's key comparison finds the target, and each only once. Otherwise
// the report would count what is no solution, or count one twice.
void verify_saved_solutions(const std::vector<Solution>& solutions, const shogi::Position& start, const Problem& p,
                            const std::string& what) {
  const auto bad = [&](std::size_t n, const std::string& why) {
    return InputError(what + "の solutions が正しくありません: 解 #" + std::to_string(n + 1) + " " + why);
  };
  std::map<std::vector<uint32_t>, std::size_t> seen;
  for (std::size_t n = 0; n < solutions.size(); ++n) {
    const Solution& moves = solutions[n];
    if (int64_t(moves.size()) != p.max_depth)
      throw bad(n, "の手数が " + std::to_string(moves.size()) + " 手です（MAX_DEPTH は " + std::to_string(p.max_depth) +
                       " 手）");
    shogi::Position board = start;
    for (const shogi::Move m : moves) board.make_move(m);
    // After exactly MAX_DEPTH plies the side to move is the one the search gives the target.
    shogi::Position target = p.target;
    target.set_side_to_move(board.side_to_move());
    if (board.key() != target.key()) throw bad(n, "は指定局面に到達しません");
    std::vector<uint32_t> raw;
    for (const shogi::Move m : moves) raw.push_back(m.raw());
    const auto [earlier, fresh] = seen.emplace(std::move(raw), n);
    if (!fresh) throw bad(n, "は解 #" + std::to_string(earlier->second + 1) + " と同じです");
  }
}

// The saved solutions that the resumed search will not meet again. The default search saves
// only solutions that come before its stopping point, so all of them count. The complete search
// on several threads saves every solution found, also those of first moves not finished, which
// the resumed search finds again in their place: they count only once found.
int64_t settled_solutions(const std::vector<Solution>& saved, const Problem& p, int64_t first_move_index) {
  if (p.mode != SearchMode::COMPLETE) return int64_t(saved.size());
  shogi::Position start;
  start.set_sfen(p.start_sfen);
  const std::vector<shogi::Move> first = sorted_first_moves(start);
  const auto done_end = first.begin() + std::clamp<int64_t>(first_move_index, 0, int64_t(first.size()));
  return std::count_if(saved.begin(), saved.end(), [&](const Solution& s) {
    return !s.empty() && std::find(first.begin(), done_end, s.front()) != done_end;
  });
}

// The first moves already finished: at most all of the start position's legal moves.
int64_t completed_first_moves(const Json& document, const shogi::Position& start) {
  const Json* progress = member(document, "progress");
  const Json* count = progress ? member(*progress, "completed_first_moves") : nullptr;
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

}  // namespace

std::vector<std::string> problem_mismatches(const nlohmann::ordered_json* found, const Problem& p) {
  static const Json EMPTY = Json::object();
  const Json& problem = found ? *found : EMPTY;
  const std::pair<const char*, bool> checks[] = {
      {"start_sfen", same_text(member(problem, "start_sfen"), p.start_sfen)},
      {"target_sfen", same_text(member(problem, "target_sfen"), p.target_sfen)},
      {"max_depth", same_number(member(problem, "max_depth"), p.max_depth)},
      {"limit", same_number(member(problem, "limit"), p.limit)},
      {"margin", same_number(member(problem, "margin"), p.margin)},
      {"fixed_pieces", same_fixed(member(problem, "fixed_pieces"), p.fixed_rfs)},
      // The default search's finished first moves may have lost solutions: a complete search
      // must not skip them, nor may a default run take a complete run's state as its own.
      {"search_mode", same_mode(member(problem, "search_mode"), p.mode)},
  };
  std::vector<std::string> names;
  for (const auto& [key, same] : checks)
    if (!same) names.push_back(key);
  return names;
}

std::vector<Solution> saved_solutions(const std::vector<std::vector<std::string>>& lines, const Problem& p,
                                      const std::string& what) {
  shogi::Position start;
  start.set_sfen(p.start_sfen);
  std::vector<Solution> solutions = rebuild_solutions(lines, start, what);
  verify_saved_solutions(solutions, start, p, what);
  return solutions;
}

ResumePoint resume_offer(const Problem& p) {
  ResumePoint point;
  // A part resumes from its own part file, which its save offer wrote.
  const std::filesystem::path path =
      p.part ? part_path_for(p.problem_path, p.part->index, p.part->count) : resume_path_for(p.problem_path);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return point;
  if (p.part && finished_part_file(path)) return point;
  const std::string name = printable_text(path.filename().string());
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
    // Solutions of units after the completed ones are found again in their place.
    settled = 0;
    for (const PartSolution& s : saved.solutions) {
      lines.push_back(s.moves);
      if (s.unit >= 1 && (s.unit - p.part->index) / p.part->count < saved.completed_units) ++settled;
    }
  } else {
    const Json document = read_resume_json(path);
    mismatches = problem_mismatches(member(document, "problem"), p);
    if (mismatches.empty()) {
      shogi::Position start;
      start.set_sfen(p.start_sfen);
      point.first_move_index = completed_first_moves(document, start);
      lines = saved_usi_lines(member(document, "solutions"));
    }
  }
  if (!mismatches.empty()) {
    out("再開用ファイルの内容が入力ファイルと一致しません。", 0, true, true);
    for (const std::string& key : mismatches) out(key + " 不一致", 0, true, true);
    out("", 0, false, true);
    throw InputError("");
  }

  point.previous_solutions = saved_solutions(lines, p, p.part ? "部分ファイル" : "再開用ファイル");
  if (settled >= 0 ? settled >= p.limit
                   : settled_solutions(point.previous_solutions, p, point.first_move_index) >= p.limit) {
    out("すでに解数上限に到達しています。", 0, true, true);
    throw InputError("");
  }
  out("再開用ファイルを使って検討を再開します。", 0, true, true);
  return point;
}

bool save_offer(const Problem& p, const SearchResult& result, double elapsed) {
  // Without a terminal nobody can answer: a complete search, the one meant to run unattended
  // for hours, keeps its state as on a termination signal.
  if (p.mode == SearchMode::COMPLETE && !termination::stdin_is_terminal()) termination::take_as(SIGINT);
  if (!termination::received()) {
    try {
      if (!ask("再開用ファイルを出力しますか？（Y/N）")) return false;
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
                       result.completed_first_moves, result.solutions, p.mode == SearchMode::COMPLETE);
    }
  } catch (const std::runtime_error& e) {
    // Nothing was saved: say so plainly rather than report a save.
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
  out("再開用ファイルを保存しました：" + printable_text(path.filename().string()), 0, true, true);
  return true;
}

}  // namespace quenlor
