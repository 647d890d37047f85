#include "app/main_merge.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/io_utils.h"
#include "app/log_reporter.h"
#include "platform/paths.h"
#include "saved/saved_problem.h"
#include "search/search_units.h"
#include "support/console.h"
#include "support/errors.h"
#include "support/text_utils.h"

namespace quenlor {

namespace {

constexpr const char* MERGE_ERROR = "統合エラー";

// Every counter adds up over the parts, the tables' capacities and the threads included: the
// merged statistics describe all the machines' work together.
void add_part_counts(SearchStats& sum, const SearchStats& s) {
  sum.add_work(s);
  add_saturating(sum.threads, s.threads);
  add_saturating(sum.tt_max_size, s.tt_max_size);
  add_saturating(sum.cost_tt_max_size, s.cost_tt_max_size);
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

std::string part_name(int64_t k, int64_t n) { return "部分 " + std::to_string(k) + "/" + std::to_string(n); }

struct LoadedPart {
  std::filesystem::path path;
  PartFile file;
  std::string name() const { return printable_text(platform::text_of(path.filename())); }
};

[[noreturn]] void refuse(const std::vector<std::string>& errors) {
  throw SetupFailure{MERGE_ERROR, joined(errors, "\n")};
}

// Each file readable, well formed and of this problem's complete search.
std::vector<LoadedPart> load_parts(const Problem& p, const std::vector<std::filesystem::path>& paths) {
  std::vector<LoadedPart> parts;
  std::vector<std::string> errors;
  for (const std::filesystem::path& path : paths) {
    try {
      LoadedPart part{path, read_part_file(path)};
      const std::vector<std::string> differ = problem_mismatches(&part.file.problem, p);
      if (!differ.empty()) {
        std::vector<std::string> lines;
        for (const std::string& key : differ) lines.push_back(key + " 不一致");
        errors.push_back("部分ファイル " + part.name() + " はこの問題のものではありません（" + joined(lines, "、") +
                         "）");
        continue;
      }
      parts.push_back(std::move(part));
    } catch (const InputError& e) {
      errors.push_back(e.what());
    }
  }
  if (!errors.empty()) refuse(errors);
  return parts;
}

// One N for all, and parts 1..N each once and finished.
int64_t check_split(const std::vector<LoadedPart>& parts) {
  std::set<int64_t> counts;
  for (const LoadedPart& part : parts) counts.insert(part.file.count);
  if (counts.size() > 1) {
    std::vector<std::string> each;
    for (const LoadedPart& part : parts)
      each.push_back(part.name() + " は " + std::to_string(part.file.count) + " 分割");
    refuse({"部分ファイルの分割数が揃っていません: " + joined(each, "、")});
  }
  const int64_t n = *counts.begin();
  std::map<int64_t, std::vector<const LoadedPart*>> by_index;
  for (const LoadedPart& part : parts) by_index[part.file.index].push_back(&part);
  std::vector<std::string> errors;
  for (int64_t k = 1; k <= n; ++k) {
    const auto it = by_index.find(k);
    if (it == by_index.end()) {
      errors.push_back(part_name(k, n) + " の部分ファイルがありません");
      continue;
    }
    std::vector<std::string> names;
    for (const LoadedPart* part : it->second) names.push_back(part->name());
    if (names.size() > 1) errors.push_back(part_name(k, n) + " の部分ファイルが重複しています: " + joined(names, "、"));
    for (const LoadedPart* part : it->second)
      if (!part->file.finished)
        errors.push_back(part_name(k, n) + " は探索が終わっていません: " + part->name() +
                         "（その部分をもう一度実行して再開してください）");
  }
  if (!errors.empty()) refuse(errors);
  return n;
}

// The part's solutions, each a real one, in its own unit of this part, in the one-thread order.
std::vector<std::pair<int64_t, Solution>> part_solutions(const Problem& p, const LoadedPart& part,
                                                         const std::vector<WorkUnit>& units) {
  const PartFile& f = part.file;
  const std::string what = "部分ファイル " + part.name();
  if (f.total_units != int64_t(units.size()))
    throw InputError(what + " の単位の数 " + std::to_string(f.total_units) + " がこの問題の " +
                     std::to_string(units.size()) + " と違います（別の版の Quenlor で書かれたものかもしれません）");
  // Part K of N has the units K, K + N, K + 2N, ... of the list: a finished part has done them all.
  const int64_t own_units = f.total_units >= f.index ? (f.total_units - f.index) / f.count + 1 : 0;
  if (f.completed_units != own_units)
    throw InputError(what + " の completed_units " + std::to_string(f.completed_units) + " がその部分の単位の数 " +
                     std::to_string(own_units) + " と違います");
  if (int64_t(f.solutions.size()) > p.limit)
    throw InputError(what + " の解が LIMIT より多くあります: " + std::to_string(f.solutions.size()));
  std::vector<std::vector<std::string>> lines;
  for (const PartSolution& s : f.solutions) lines.push_back(s.moves);
  const std::vector<Solution> solutions = saved_solutions(lines, p, what + " ");
  std::vector<std::pair<int64_t, Solution>> numbered;
  for (std::size_t i = 0; i < solutions.size(); ++i) {
    const int64_t unit = f.solutions[i].unit;
    const bool ours = unit >= 1 && (unit - f.index) % f.count == 0 && unit_of(solutions[i], units) == unit;
    if (!ours || (!numbered.empty() && unit < numbered.back().first))
      throw InputError(what + " の solutions が正しくありません: 解 #" + std::to_string(i + 1) + " の単位番号 " +
                       std::to_string(unit) + " が正しくありません");
    numbered.emplace_back(unit, solutions[i]);
  }
  return numbered;
}

}  // namespace

MergedParts merge_part_files(const Problem& p) {
  const std::vector<std::filesystem::path> paths =
      p.merge_files.empty() ? part_files_beside(p.problem_path) : p.merge_files;
  if (paths.empty())
    refuse({"部分ファイルがありません: " +
            platform::text_of(p.problem_path.parent_path() / platform::path_of(problem_stem(p.problem_path) + "_part*of*.json"))});
  const std::vector<LoadedPart> parts = load_parts(p, paths);
  const int64_t n = check_split(parts);

  SearchRequest request;
  request.max_depth = p.max_depth;
  request.fixed_rfs = p.fixed_rfs;
  request.mode = SearchMode::COMPLETE;
  request.order = search_order(p);
  request.stop = &console::interrupt_flag();
  request.reporter = &log_reporter();
  const std::vector<WorkUnit> units = complete_search_units(p.start, p.target, request);
  MergedParts merged;
  merged.count = n;
  std::vector<std::pair<int64_t, Solution>> all;
  std::vector<std::string> errors;
  for (const LoadedPart& part : parts) {
    try {
      for (auto& numbered : part_solutions(p, part, units)) all.push_back(std::move(numbered));
    } catch (const InputError& e) {
      errors.push_back(e.what());
    }
    add_part_counts(merged.result.stats, part.file.stats);
    merged.elapsed_seconds += part.file.elapsed_seconds;
  }
  if (!errors.empty()) refuse(errors);
  // Each part's solutions are the first of its units; by unit number, the first LIMIT of all
  // are the single run's. A part stopped at LIMIT lost only solutions that LIMIT of its own
  // come before.
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [unit, solution] : all) {
    if (int64_t(merged.result.solutions.size()) == p.limit) break;
    merged.result.solutions.push_back(std::move(solution));
  }
  return merged;
}

}  // namespace quenlor
