#pragma once
// Checks of the problem's values: king counts and fixed-square numbers, and the search's own
// checks of its two positions and of moves against the fixed squares.

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "shogi/move.h"
#include "shogi/position.h"
#include "walk/search_reporter.h"

namespace quenlor {

// Exactly one "K" and one "k" in the SFEN's board field; throws InputError otherwise.
void validate_sfen_has_king(std::string_view sfen);

// A fixed-square number of two digits 1-9: returns (file, rank); throws InputError otherwise.
std::pair<int, int> validate_two_digits(long long x);

// ---- Checks that serve the search ----

// The side to move after max_depth plies; the target is set to it, with a note, when it differs.
void adjust_target_turn(const shogi::Position& start_board, shogi::Position& target_board, int64_t max_depth,
                        SearchReporter& reporter);
// Both positions hold the same pieces by kind; throws InputError otherwise.
void validate_piece_counts(const shogi::Position& start_board, const shogi::Position& target_board);
// True when the move starts or ends on one of the file-rank numbers (a drop starts nowhere).
bool is_move_touching_fixed_piece(shogi::Move mv, std::span<const int> fixed_set);

}  // namespace quenlor
