#include "saved/resume_file.h"

#include <utility>

#include "platform/paths.h"
#include "saved/unit_progress_file.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "support/errors.h"
#include "support/file_io.h"
#include "support/text_utils.h"
#include "support/version.h"

namespace quenlor {

namespace {

using Json = nlohmann::ordered_json;

std::string printable_ascii(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) out += c >= 0x20 && c < 0x7F ? char(c) : '?';
  return out;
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

}  // namespace

std::filesystem::path resume_path_for(const std::filesystem::path& problem_path) {
  return problem_path.parent_path() / platform::path_of(problem_stem(problem_path) + "_resume.json");
}

std::string resume_file_text(const Json& problem, int64_t completed_first_moves, const std::vector<Solution>& solutions,
                             const std::optional<UnitProgress>& units) {
  Json saved = Json::array();
  for (const auto& solution : solutions) {
    Json moves = Json::array();
    for (const shogi::Move m : solution) moves.push_back(shogi::to_usi(m));
    saved.push_back(std::move(moves));
  }
  Json progress = {{"completed_first_moves", completed_first_moves}};
  if (units) put_unit_progress(progress, *units, saved);
  const Json document = {{"version", PROGRAM_VERSION},
                         {"problem", problem},
                         {"progress", std::move(progress)},
                         {"solutions", std::move(saved)}};
  return document.dump(2);
}

void write_resume_file(const std::filesystem::path& path, const Json& problem, int64_t completed_first_moves,
                       const std::vector<Solution>& solutions, const std::optional<UnitProgress>& units) {
  replace_file_durably(path, resume_file_text(problem, completed_first_moves, solutions, units), "再開用ファイル");
}

Json parse_resume_text(std::string_view text, const std::string& name) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") throw InputError("再開用ファイルの先頭にBOMがあります: " + name);
  if (!is_valid_utf8(text)) throw InputError("再開用ファイルが UTF-8 ではありません: " + name);
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // Malformed text, or a number too large for any type (1e400). The reader quotes the text
    // it stopped at: keep its message printable.
    throw InputError("再開用ファイルを JSON として読めません: " + name + ": " + printable_ascii(e.what()));
  }
}

Json read_resume_file(const std::filesystem::path& path) {
  const std::string name = printable_text(platform::text_of(path.filename()));
  std::string text;
  try {
    text = read_file_bytes(path);
  } catch (const FileError& e) {
    throw InputError(std::string(e.opening ? "再開用ファイルを開けません: " : "再開用ファイルを読めません: ") + name +
                     "（" + system_reason(e.err) + "）");
  }
  return parse_resume_text(text, name);
}

SavedState resume_state(const Json& document, const Problem& p) {
  SavedState state;
  state.mismatches = problem_mismatches(json_member(document, "problem"), p);
  if (!state.mismatches.empty()) return state;
  shogi::Position start;
  start.set_sfen(p.start_sfen);
  state.point.first_move_index = completed_first_moves(document, start);
  state.lines = saved_usi_lines(json_member(document, "solutions"));
  // The default search keeps its own file as it always was: only the complete search's file
  // has the finer state.
  const Json* progress = json_member(document, "progress");
  const Json* solutions = json_member(document, "solutions");
  if (p.mode == SearchMode::COMPLETE && progress && solutions)
    state.point.units = read_unit_progress(*progress, *solutions, "再開用ファイル");
  return state;
}

}  // namespace quenlor
