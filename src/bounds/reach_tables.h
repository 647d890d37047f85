#pragma once
// Reach counts tabulated by (piece code, destination, source): how many of its owner's moves a
// piece needs on an empty board to stand on a square in a required form. Two sets exist: the
// fixed formulas the default search prunes with, and the true least counts found by
// breadth-first search, which the complete search needs so that every prune is a proof.

#include <cstdint>

#include "shogi/types.h"

namespace quenlor {

// No count: the table has no answer for that piece and form.
inline constexpr uint8_t ABSENT = 255;

struct ReachTables {
  // The piece (unpromoted) arriving unpromoted.
  uint8_t unprom[shogi::PIECE_NB][81][81];
  // A pawn, lance, knight or silver (or its promoted form) arriving promoted.
  uint8_t minor[shogi::PIECE_NB][81][81];
  // A bishop or rook (or horse, dragon) arriving as a horse or dragon.
  uint8_t major[shogi::PIECE_NB][81][81];
  // A piece of this code created from the hand: the drop and any moves that promote it.
  uint8_t make[shogi::PIECE_NB][81];
  // The same with the drop outside the destination's file: what a promoted pawn costs when a
  // pawn of its owner stays in that file and the two-pawn rule forbids the drop there.
  uint8_t make_off_file[shogi::PIECE_NB][81];
};

const ReachTables& formula_reach_tables();
// Built on first use; call once before any search thread starts.
const ReachTables& exact_reach_tables();

}  // namespace quenlor
