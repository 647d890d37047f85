#pragma once
// The resume file: an interrupted search's state beside the problem, "{stem}_resume.json",
// written by the save offer and the checkpoints, read back by the resume offer. JSON in UTF-8
// without a byte-order mark, indented by two blanks:
//
//   { "version": "1.0.1",
//     "problem": { ...the problem's members (saved_problem.h)... },
//     "progress": { "completed_first_moves": 5, ...a complete search's finer state
//                   (unit_progress_file.h)... },
//     "solutions": [["7g7f", "3c3d", ...], ...] }                  (USI, in playing order)
//
// A reader takes any well-formed JSON with these members; layout and line ends do not matter.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "saved/problem.h"
#include "saved/saved_problem.h"
#include "search/search.h"

namespace quenlor {

// The problem path without its extension, then "_resume.json": prob.txt -> prob_resume.json.
std::filesystem::path resume_path_for(const std::filesystem::path& problem_path);

// The document's text: `problem` as problem_members makes it, the first moves finished, the
// solutions found, and a complete search's finer state beside the first moves.
std::string resume_file_text(const nlohmann::ordered_json& problem, int64_t completed_first_moves,
                             const std::vector<Solution>& solutions, const std::optional<UnitProgress>& units);

// Writes the text through "<path>.tmp", flushed to the disk, and one rename, so that an existing
// file is never left half-written or empty. Throws std::runtime_error with the system's reason.
void write_resume_file(const std::filesystem::path& path, const nlohmann::ordered_json& problem,
                       int64_t completed_first_moves, const std::vector<Solution>& solutions,
                       const std::optional<UnitProgress>& units);

// The file's text as a JSON document: UTF-8 without a byte-order mark, well formed. Throws
// InputError naming the file by `name`.
nlohmann::ordered_json parse_resume_text(std::string_view text, const std::string& name);
// The same on the file itself; also when it cannot be opened or read.
nlohmann::ordered_json read_resume_file(const std::filesystem::path& path);

// The document read against this run's problem: when its members are this problem's, the
// first moves finished (at most the start position's legal moves), the solutions' texts and a
// complete search's finer state. Throws InputError on a member of the wrong form.
SavedState resume_state(const nlohmann::ordered_json& document, const Problem& p);

}  // namespace quenlor
