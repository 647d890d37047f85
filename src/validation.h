#pragma once
// Checks of the problem's values before the search: king counts and fixed-square numbers.

#include <string_view>
#include <utility>

namespace quenlor {

// Exactly one "K" and one "k" in the SFEN's board field; throws InputError otherwise.
void validate_sfen_has_king(std::string_view sfen);

// A fixed-square number of two digits 1-9: returns (file, rank); throws InputError otherwise.
std::pair<int, int> validate_two_digits(long long x);

}  // namespace quenlor
