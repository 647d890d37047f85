#include "saved/part_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <regex>
#include <system_error>
#include <utility>

#include "platform/paths.h"
#include "saved/unit_progress_file.h"
#include "shogi/notation.h"
#include "support/errors.h"
#include "support/file_io.h"
#include "support/text_utils.h"
#include "support/version.h"

namespace quenlor {

namespace {

using Json = nlohmann::ordered_json;

// The counters by their names in the file; pruned_by_depth is an array of its own.
constexpr std::pair<const char*, int64_t SearchStats::*> COUNTERS[] = {
    {"threads", &SearchStats::threads},
    {"total_nodes", &SearchStats::total_nodes},
    {"pruned_need_moves", &SearchStats::pruned_need_moves},
    {"pruned_diff_hand_s", &SearchStats::pruned_diff_hand_s},
    {"pruned_diff_hand_g", &SearchStats::pruned_diff_hand_g},
    {"tt_lookups", &SearchStats::tt_lookups},
    {"tt_hits", &SearchStats::tt_hits},
    {"tt_stores", &SearchStats::tt_stores},
    {"tt_store_updates", &SearchStats::tt_store_updates},
    {"tt_evictions", &SearchStats::tt_evictions},
    {"tt_size", &SearchStats::tt_size},
    {"tt_max_size", &SearchStats::tt_max_size},
    {"cost_tt_lookups", &SearchStats::cost_tt_lookups},
    {"cost_tt_hits", &SearchStats::cost_tt_hits},
    {"cost_tt_size", &SearchStats::cost_tt_size},
    {"cost_tt_max_size", &SearchStats::cost_tt_max_size},
};

const Json& member(const Json& object, const std::string& path, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) throw InputError(path + key + " がありません");
  return *it;
}

const Json& object_member(const Json& object, const std::string& path, const char* key) {
  const Json& v = member(object, path, key);
  if (!v.is_object()) throw InputError(path + key + " がオブジェクトではありません");
  return v;
}

const Json& array_member(const Json& object, const std::string& path, const char* key) {
  const Json& v = member(object, path, key);
  if (!v.is_array()) throw InputError(path + key + " が配列ではありません");
  return v;
}

// A whole number of at least `least` that fits the program's counters.
int64_t count_value(const Json& v, const std::string& name, int64_t least) {
  const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= uint64_t(INT64_MAX) : v.is_number_integer();
  if (!fits || v.get<int64_t>() < least)
    throw InputError(name + " が " + std::to_string(least) + " 以上の整数ではありません: " + v.dump());
  return v.get<int64_t>();
}

int64_t count_member(const Json& object, const std::string& path, const char* key, int64_t least) {
  return count_value(member(object, path, key), path + key, least);
}

// FNV-1a over the document's members but the check itself, as compact JSON: a part file is
// read on another machine, and a solution dropped or a part marked finished by an editor or a
// damaged disk would make the merge's answer wrong.
std::string document_check(Json document) {
  document.erase("check");
  uint64_t h = 14695981039346656037ull;
  for (const char c : document.dump(-1, ' ', false, Json::error_handler_t::replace)) h = (h ^ uint8_t(c)) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, h);
  return hex;
}

}  // namespace

std::filesystem::path part_path_for(const std::filesystem::path& problem_path, int64_t index, int64_t count) {
  return problem_path.parent_path() / platform::path_of(problem_stem(problem_path) + "_part" + std::to_string(index) +
                                                        "of" + std::to_string(count) + ".json");
}

bool is_part_file_name(const std::filesystem::path& problem_path, const std::string& name) {
  const std::string stem = problem_stem(problem_path);
  if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) return false;
  static const std::regex TAIL("_part[0-9]+of[0-9]+\\.json");
  return std::regex_match(name.begin() + std::ptrdiff_t(stem.size()), name.end(), TAIL);
}

std::vector<std::filesystem::path> part_files_beside(const std::filesystem::path& problem_path) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  const std::filesystem::path dir = problem_path.parent_path();
  for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec))
    if (is_part_file_name(problem_path, platform::text_of(it->path().filename()))) found.push_back(it->path());
  std::sort(found.begin(), found.end());
  return found;
}

std::string part_file_text(const PartFile& part) {
  Json solutions = Json::array();
  for (const PartSolution& s : part.solutions) solutions.push_back({{"unit", s.unit}, {"moves", s.moves}});
  Json stats = {{"elapsed_seconds", part.elapsed_seconds}};
  for (const auto& [name, counter] : COUNTERS) stats[name] = part.stats.*counter;
  stats["pruned_by_depth"] = part.stats.pruned_by_depth;
  Json progress = {{"finished", part.finished}, {"units", part.total_units}, {"completed_units", part.completed_units}};
  if (part.units && !part.finished) put_unit_progress(progress, *part.units, solutions);
  Json document = {
      {"version", PROGRAM_VERSION},
      {"problem", part.problem},
      {"part", {{"index", part.index}, {"count", part.count}}},
      {"progress", std::move(progress)},
      {"solutions", std::move(solutions)},
      {"statistics", std::move(stats)},
  };
  document["check"] = document_check(document);
  return document.dump(2);
}

PartFile parse_part_file(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") throw InputError("先頭にBOMがあります");
  if (!is_valid_utf8(text)) throw InputError("UTF-8 ではありません");
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::exception& e) {
    // The reader quotes the text it stopped at: keep its message printable.
    std::string why;
    for (const unsigned char c : std::string(e.what())) why += c >= 0x20 && c < 0x7F ? char(c) : '?';
    throw InputError("JSON として読めません: " + why);
  }
  if (!document.is_object()) throw InputError("JSON のオブジェクトではありません");
  // Only this version's part files are taken: another one may list its units otherwise, and
  // one without a check value cannot be trusted from another machine.
  const auto version = document.find("version");
  if (version == document.end() || !version->is_string() || version->get<std::string>() != PROGRAM_VERSION) {
    const std::string written = version == document.end() ? "版の記載なし"
                                : version->is_string()    ? printable_text(version->get<std::string>())
                                                          : printable_text(version->dump());
    throw InputError("別の版（" + written + "）の Quenlor で書かれています（この版は " + PROGRAM_VERSION +
                     "）。その部分をこの版でもう一度実行してください");
  }

  PartFile part;
  part.problem = object_member(document, "", "problem");
  const Json& place = object_member(document, "", "part");
  part.count = count_member(place, "part.", "count", 1);
  part.index = count_member(place, "part.", "index", 1);
  if (part.index > part.count)
    throw InputError("part.index が part.count を超えています: " + std::to_string(part.index) + "/" +
                     std::to_string(part.count));

  const Json& progress = object_member(document, "", "progress");
  const Json& finished = member(progress, "progress.", "finished");
  if (!finished.is_boolean())
    throw InputError("progress.finished が true でも false でもありません: " + finished.dump());
  part.finished = finished.get<bool>();
  part.total_units = count_member(progress, "progress.", "units", 0);
  part.completed_units = count_member(progress, "progress.", "completed_units", 0);

  for (const Json& line : array_member(document, "", "solutions")) {
    const std::string at = "solutions[" + std::to_string(part.solutions.size()) + "].";
    if (!line.is_object()) throw InputError(at.substr(0, at.size() - 1) + " がオブジェクトではありません");
    PartSolution s;
    s.unit = count_member(line, at, "unit", 0);
    for (const Json& usi : array_member(line, at, "moves")) {
      if (!usi.is_string()) throw InputError(at + "moves の指し手が文字列ではありません: " + usi.dump());
      s.moves.push_back(usi.get<std::string>());
    }
    part.solutions.push_back(std::move(s));
  }
  if (!part.finished) part.units = read_unit_progress(progress, document["solutions"], "部分ファイル");

  const Json& stats = object_member(document, "", "statistics");
  const Json& elapsed = member(stats, "statistics.", "elapsed_seconds");
  if (!elapsed.is_number() || elapsed.get<double>() < 0)
    throw InputError("statistics.elapsed_seconds が 0 以上の数ではありません: " + elapsed.dump());
  // No part runs for 30,000 years: a larger time is damage, and the merge's sum stays finite.
  if (elapsed.get<double>() > 1e12)
    throw InputError("statistics.elapsed_seconds が大きすぎます（1e12 秒まで）: " + elapsed.dump());
  part.elapsed_seconds = elapsed.get<double>();
  for (const auto& [name, counter] : COUNTERS) part.stats.*counter = count_member(stats, "statistics.", name, 0);
  for (const Json& n : array_member(stats, "statistics.", "pruned_by_depth"))
    part.stats.pruned_by_depth.push_back(count_value(n, "statistics.pruned_by_depth", 0));
  const auto check = document.find("check");
  if (check == document.end() || !check->is_string() || check->get<std::string>() != document_check(document))
    throw InputError("検査値が内容と合いません（書き換えられたか壊れています）");
  return part;
}

PartFile read_part_file(const std::filesystem::path& path) {
  const std::string name = printable_text(platform::text_of(path.filename()));
  std::string text;
  try {
    text = read_file_bytes(path);
  } catch (const FileError& e) {
    throw InputError("部分ファイル " + name + " を" + (e.opening ? "開けません" : "読めません") + "（" +
                     system_reason(e.err) + "）");
  }
  try {
    return parse_part_file(text);
  } catch (const InputError& e) {
    throw InputError("部分ファイル " + name + " が壊れています: " + e.what());
  }
}

std::filesystem::path write_part_file(const Problem& p, const SearchResult& result, bool finished, double elapsed) {
  PartFile f;
  f.problem = saved_problem_members(p);
  f.index = p.part->index;
  f.count = p.part->count;
  f.finished = finished;
  f.total_units = result.part.total_units;
  f.completed_units = finished ? result.part.part_units : result.part.units_done;
  for (std::size_t i = 0; i < result.solutions.size(); ++i) {
    PartSolution s;
    // A solution taken over from a part stopped before it listed its units has no number yet.
    s.unit = i < result.part.solution_units.size() ? result.part.solution_units[i] : 0;
    for (const shogi::Move m : result.solutions[i]) s.moves.push_back(shogi::to_usi(m));
    f.solutions.push_back(std::move(s));
  }
  f.units = result.units;
  f.stats = result.stats;
  f.elapsed_seconds = elapsed;
  const std::filesystem::path path = part_path_for(p.problem_path, f.index, f.count);
  replace_file_durably(path, part_file_text(f), "部分ファイル");
  return path;
}

bool finished_part_file(const std::filesystem::path& path) {
  try {
    return parse_part_file(read_file_bytes(path)).finished;
  } catch (const std::exception&) {
  } catch (const FileError&) {
  }
  return false;
}

SavedState part_state(const PartFile& saved, const Problem& p) {
  SavedState state;
  state.mismatches = problem_mismatches(&saved.problem, p);
  if (saved.index != p.part->index || saved.count != p.part->count) state.mismatches.push_back("part");
  state.point.units_done = saved.completed_units;
  state.point.units = saved.units;
  // Solutions of units after the completed ones are found again in their place.
  int64_t settled = 0;
  for (const PartSolution& s : saved.solutions) {
    state.lines.push_back(s.moves);
    if (s.unit >= 1 && (s.unit - p.part->index) / p.part->count < saved.completed_units) ++settled;
  }
  state.settled = settled;
  return state;
}

}  // namespace quenlor
