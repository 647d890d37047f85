#pragma once
// The finer saved state of a complete search in its files (the resume file, a part file): the
// units left inside the first moves it has begun, written beside the coarse state that older
// readers take ("completed_first_moves", a part's "completed_units"), which stays true. The
// state carries a check value over itself and the solutions: a file damaged in a way that would
// drop a unit left, and so skip its work, is refused instead of giving a wrong answer.
//
//   "progress": { ..., "format": 2, "begun_first_moves": 12,
//                 "units_left": [[3, 5, 0, 65535], [3, 7, 2, 14]],   (key places..., lo, hi)
//                 "done": 0.4183, "check": "9f3c0b6a1d2e4f58" }

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "search/search.h"

namespace quenlor {

inline constexpr int64_t UNIT_PROGRESS_FORMAT = 2;

// Adds the finer state to `progress`; `solutions` is the file's solutions member as written.
void put_unit_progress(nlohmann::ordered_json& progress, const UnitProgress& units,
                       const nlohmann::ordered_json& solutions);

// The finer state of a file's `progress`, none when the file has only the coarse one. Throws
// InputError naming `file_kind` ("再開用ファイル", "部分ファイル") when it is malformed or its check
// value does not match.
std::optional<UnitProgress> read_unit_progress(const nlohmann::ordered_json& progress,
                                               const nlohmann::ordered_json& solutions, const std::string& file_kind);

// The two steps of read_unit_progress: the members read as they stand, and the check value
// they and the solutions must carry.
std::optional<UnitProgress> parse_unit_progress(const nlohmann::ordered_json& progress, const std::string& file_kind);
std::string unit_progress_check(const UnitProgress& units, const nlohmann::ordered_json& solutions);

}  // namespace quenlor
