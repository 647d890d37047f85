#pragma once
// --shortest: after the verdict, the least number of plies in which the target can be reached
// from the start with the same side to move, as composers of proof games ask ("is there a
// shorter way?"). Each shorter length of the same parity is settled by a complete search of its
// own, from the shortest up, so that the first length with a solution is the answer.

#include <cstdint>
#include <optional>

#include "saved/problem.h"

namespace quenlor {

// The least length from 1 or 2 (MAX_DEPTH's parity) up to MAX_DEPTH; MAX_DEPTH itself when no
// shorter one has a solution and `found_at_max_depth`; none when no length up to MAX_DEPTH has
// one. No value either when the interrupt key stopped a search (`interrupted` then set).
std::optional<int64_t> shortest_length(const Problem& p, bool found_at_max_depth, bool& interrupted);

// "最短手数：{n}手" with how it compares with MAX_DEPTH, or that there is none; console and file.
void write_shortest_length(const Problem& p, std::optional<int64_t> length);

}  // namespace quenlor
