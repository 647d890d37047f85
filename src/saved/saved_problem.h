#pragma once
// The problem as the saved files (the resume file, the part files, the failure facts) hold it:
// its members, the order of the search's moves their places are counted in, and a saved state
// checked against this run's problem, with saved solutions that the search itself could have
// found.
//
//   "problem": { "start_sfen": "...", "target_sfen": "...", "max_depth": 6, "limit": 10,
//                "margin": 0, "fixed_pieces": [13, 77],        (ascending)
//                "search_mode": "complete",                    (the complete search only)
//                "search_order": "intended_line_first",        (a check's order only)
//                "intended_line": ["7g7f", "3c3d", ...] }      (a check only: its record's moves)

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "saved/problem.h"
#include "search/search.h"

namespace quenlor {

// The problem file's name without its extension: prob.txt -> prob, a.b.txt -> a.b. The saved
// files beside the problem are named after it.
std::string problem_stem(const std::filesystem::path& problem_path);

// The problem's members as the resume file and the part files hold them: the fixed squares in
// ascending order, "search_mode" only for the complete search, and "search_order" only when the
// search takes its moves in an order of its own (a check's).
nlohmann::ordered_json problem_members(const std::string& start_sfen, const std::string& target_sfen, int64_t max_depth,
                                       int64_t limit, int64_t margin, std::span<const int> fixed_rfs,
                                       bool complete_search, const std::string& search_order = "");

// This run's problem as its saved states hold it: problem_members, and for a check the
// intended line (USI), which orders its moves: a state saved for one line is not resumed for
// another of the same start, target and length.
nlohmann::ordered_json saved_problem_members(const Problem& p);

// The order of the complete search's moves for this run: a check looks at the intended line's
// moves first, where cooks are; every other run keeps generation order.
MoveOrder search_order(const Problem& p);
// The name of that order in saved states and part files ("intended_line_first"); empty for
// generation order, which older files name by leaving it out. Their units and first-move counts
// are places in the order, so a state is resumed only in the order it was saved in.
std::string search_order_name(const Problem& p);

// The member `key` of a JSON object; null when absent or when `object` is no object.
const nlohmann::ordered_json* json_member(const nlohmann::ordered_json& object, const char* key);

// The problem members of a saved file that differ from this run's, in the order start_sfen,
// target_sfen, max_depth, limit, margin, fixed_pieces, search_mode, search_order, intended_line; an absent
// member is none.
std::vector<std::string> problem_mismatches(const nlohmann::ordered_json* problem, const Problem& p);

// Saved solutions rebuilt into moves, each checked to be one the search could have found:
// MAX_DEPTH legal moves to the target, and only once. Throws InputError naming `what` (the
// file's kind) and the solution.
std::vector<Solution> saved_solutions(const std::vector<std::vector<std::string>>& lines, const Problem& p,
                                      const std::string& what);

// A saved state (the resume file, or a part's part file) read against this run's problem.
struct SavedState {
  std::vector<std::string> mismatches;          // members that differ: then nothing more was read
  ResumePoint point;                            // its solutions still to be checked
  std::vector<std::vector<std::string>> lines;  // the saved solutions as USI texts
  // The saved solutions that the resumed search will not meet again, when the file's own
  // counts tell (a part's); none: counted from the solutions.
  std::optional<int64_t> settled;
};

// Checks the state's solutions and units left against the problem, sets point's solutions, and
// returns how many of them the resumed search will not meet again (the answer's first ones,
// whatever the rest of the search finds). Throws InputError naming the file's kind.
int64_t settle_saved_state(SavedState& state, const Problem& p);

}  // namespace quenlor
