#pragma once
// A saved file (resume file or part file) checked against this run's problem: the same problem
// members, and saved solutions that the search itself could have found.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/problem.h"

namespace quenlor {

// The member `key` of a JSON object; null when absent or when `object` is no object.
const nlohmann::ordered_json* json_member(const nlohmann::ordered_json& object, const char* key);

// The problem members of a saved file that differ from this run's, in the order start_sfen,
// target_sfen, max_depth, limit, margin, fixed_pieces, search_mode; an absent member is none.
std::vector<std::string> problem_mismatches(const nlohmann::ordered_json* problem, const Problem& p);

// Saved solutions rebuilt into moves, each checked to be one the search could have found:
// MAX_DEPTH legal moves to the target, and only once. Throws InputError naming `what` (the
// file's kind) and the solution.
std::vector<Solution> saved_solutions(const std::vector<std::vector<std::string>>& lines, const Problem& p,
                                      const std::string& what);

}  // namespace quenlor
