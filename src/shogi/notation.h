#pragma once
// Move and position texts in the formats shogi tools exchange: USI, CSA, KIF and the KIF
// format's BOD board diagram.

#include <optional>
#include <string>
#include <string_view>

#include "shogi/move.h"
#include "shogi/position.h"

namespace shogi {

// "7g7f", "8h2b+", "P*5e".
std::string to_usi(Move m);
// Origin digits ("00" for a drop), destination digits, the piece after the move: "8822UM".
std::string to_csa(Move m);
// Destination (or "同　" when it repeats the previous move's), piece, 成, origin or 打:
// "７六歩(77)", "同　角成(88)", "４五角打". Pass Move::none() for the first move.
std::string to_kif(Move m, Move previous);
// The BOD diagram: 14 lines (15 with "後手番" when white is to move), joined by "\n" with
// no line end after the last.
std::string to_bod(const Position& pos);

// Reads USI move text as a legal move of `pos`. On failure returns the reason.
std::optional<std::string> parse_usi_move(const Position& pos, std::string_view text, Move& move);

}  // namespace shogi
