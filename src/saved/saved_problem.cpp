#include "saved/saved_problem.h"

#include <algorithm>
#include <map>
#include <set>
#include <variant>

#include "platform/paths.h"
#include "search/search_units.h"
#include "shogi/notation.h"
#include "support/errors.h"

namespace quenlor {

using Json = nlohmann::ordered_json;

std::string problem_stem(const std::filesystem::path& problem_path) {
  // The extension is the last "." and what follows, unless only dots stand before it.
  const std::string name = platform::text_of(problem_path.filename());
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && name.find_first_not_of('.') >= dot) dot = std::string::npos;
  return dot == std::string::npos ? name : name.substr(0, dot);
}

Json problem_members(const std::string& start_sfen, const std::string& target_sfen, int64_t max_depth, int64_t limit,
                     int64_t margin, std::span<const int> fixed_rfs, bool complete_search,
                     const std::string& search_order) {
  std::vector<int> fixed(fixed_rfs.begin(), fixed_rfs.end());
  std::sort(fixed.begin(), fixed.end());
  Json problem = {{"start_sfen", start_sfen}, {"target_sfen", target_sfen}, {"max_depth", max_depth},
                  {"limit", limit},           {"margin", margin},           {"fixed_pieces", Json::array()}};
  for (const int rf : fixed) problem["fixed_pieces"].push_back(rf);
  if (complete_search) problem["search_mode"] = "complete";
  if (!search_order.empty()) problem["search_order"] = search_order;
  return problem;
}

MoveOrder search_order(const Problem& p) {
  return p.extras.check ? MoveOrder(p.extras.check->record.moves) : MoveOrder();
}

std::string search_order_name(const Problem& p) { return p.extras.check ? "intended_line_first" : ""; }

namespace {

// The check's intended line in USI; empty for every other run.
std::vector<std::string> intended_line(const Problem& p) {
  std::vector<std::string> line;
  if (p.extras.check)
    for (const shogi::Move m : p.extras.check->record.moves) line.push_back(shogi::to_usi(m));
  return line;
}

}  // namespace

Json saved_problem_members(const Problem& p) {
  Json problem = problem_members(p.start_sfen, p.target_sfen, p.max_depth, p.limit, p.margin, p.fixed_rfs,
                                 p.mode == SearchMode::COMPLETE, search_order_name(p));
  if (p.extras.check) problem["intended_line"] = intended_line(p);
  return problem;
}

const Json* json_member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

namespace {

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

// Absent is generation order.
bool same_line(const Json* v, const std::vector<std::string>& line) {
  if (line.empty()) return !v;
  return v && *v == Json(line);
}

bool same_order(const Json* v, const std::string& order) {
  if (order.empty()) return !v;
  return v && v->is_string() && v->get<std::string>() == order;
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
  const std::vector<shogi::Move> first = ordered_first_moves(start, search_order(p));
  const auto done_end = first.begin() + std::clamp<int64_t>(first_move_index, 0, int64_t(first.size()));
  return std::count_if(saved.begin(), saved.end(), [&](const Solution& s) {
    return !s.empty() && std::find(first.begin(), done_end, s.front()) != done_end;
  });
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

std::vector<std::string> problem_mismatches(const nlohmann::ordered_json* found, const Problem& p) {
  static const Json EMPTY = Json::object();
  const Json& problem = found ? *found : EMPTY;
  const std::pair<const char*, bool> checks[] = {
      {"start_sfen", same_text(json_member(problem, "start_sfen"), p.start_sfen)},
      {"target_sfen", same_text(json_member(problem, "target_sfen"), p.target_sfen)},
      {"max_depth", same_number(json_member(problem, "max_depth"), p.max_depth)},
      {"limit", same_number(json_member(problem, "limit"), p.limit)},
      {"margin", same_number(json_member(problem, "margin"), p.margin)},
      {"fixed_pieces", same_fixed(json_member(problem, "fixed_pieces"), p.fixed_rfs)},
      // The default search's finished first moves may have lost solutions: a complete search
      // must not skip them, nor may a default run take a complete run's state as its own.
      {"search_mode", same_mode(json_member(problem, "search_mode"), p.mode)},
      // Saved units and first-move counts are places in the search's order of moves.
      {"search_order", same_order(json_member(problem, "search_order"), search_order_name(p))},
      // A check's order follows its intended line: places saved in one line's order are other
      // moves in another's.
      {"intended_line", same_line(json_member(problem, "intended_line"), intended_line(p))},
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

int64_t settle_saved_state(SavedState& state, const Problem& p) {
  ResumePoint& point = state.point;
  point.previous_solutions = saved_solutions(state.lines, p, p.part ? "部分ファイル" : "再開用ファイル");
  if (point.units) return check_units_left(p, point);
  if (state.settled) return *state.settled;
  return settled_solutions(point.previous_solutions, p, point.first_move_index);
}

}  // namespace quenlor
