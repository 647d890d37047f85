#include "app/saved_problem.h"

#include <map>
#include <set>

#include "app/check_mode.h"
#include "shogi/notation.h"
#include "support/errors.h"

namespace quenlor {

using Json = nlohmann::ordered_json;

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

}  // namespace quenlor
