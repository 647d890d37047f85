#pragma once
// Legal moves under the full rules: drops, optional and compulsory promotion (both forms listed
// whenever both are legal), the two-pawn rule, no pawn drop that mates, no move that leaves the
// mover's king attacked, and never a capture of a king.

#include "shogi/move.h"
#include "shogi/position.h"

namespace shogi {

// Fills `moves` (cleared first) in a fixed order: board moves by piece kind and square, then drops.
void generate_legal_moves(const Position& pos, MoveList& moves);

// True when the side to move has at least one legal move; stops at the first one found.
bool has_legal_move(const Position& pos);

}  // namespace shogi
