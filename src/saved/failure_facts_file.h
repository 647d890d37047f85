#pragma once
// The complete search's failure facts beside its saved state: "{state file's stem}.facts" next
// to the resume file or the part file. A resumed search that starts from them does not prove
// again what the lost run proved; without them it finds the same answer, only slower, so a file
// that is missing, of another problem or damaged is passed over in silence.
//
// Binary: "QNLRFCT2", the problem's fingerprint, the facts as (key, depth set) pairs, their
// number, then a check value over all the numbers; every number 8 bytes, little-endian.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "saved/problem.h"
#include "search/search.h"

namespace quenlor {

// Beside the state: its name with ".facts" for ".json", the stem cut when that would pass the
// file system's 255-byte name limit.
std::filesystem::path facts_path_for(const std::filesystem::path& state_path);

// What the facts belong to: the problem's values as its saved state records them.
uint64_t problem_fingerprint(const Problem& p);

// Writes every fact of the table through a temporary file and a rename. Throws
// std::runtime_error with the system's reason.
void write_failure_facts(const std::filesystem::path& path, uint64_t fingerprint, const ExactFailureTable& table);

// The facts of the file as (key, depth set) pairs; none when it is missing, of another problem
// or damaged.
std::shared_ptr<const std::vector<uint64_t>> read_failure_facts(const std::filesystem::path& path,
                                                                uint64_t fingerprint);

// The two directions on the bytes themselves. The writer hands them to `put` a piece at a time,
// so that a checkpoint of millions of facts is never one string in memory, and returns false
// when `put` refused one.
bool put_failure_facts(const std::function<bool(std::string_view)>& put, uint64_t fingerprint,
                       const ExactFailureTable& table);
std::shared_ptr<const std::vector<uint64_t>> parse_failure_facts(std::string_view bytes, uint64_t fingerprint);

}  // namespace quenlor
