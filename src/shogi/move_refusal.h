#pragma once
// Why a move a record names cannot be played: the rule it breaks, said so that the composer
// knows what to mend (the square, the piece, the hand, the two-pawn rule, the pawn-drop mate,
// the king left in check).

#include <string>

#include "shogi/position.h"

namespace shogi {

// `from` is SQ_NONE for a drop of `kind`; otherwise `kind` is the piece named as standing on
// `from` before the move. Call it only for a move that generate_legal_moves does not list; the
// reason is one line without a final stop.
std::string why_not_playable(const Position& pos, Square from, Square to, PieceKind kind, bool promote);

}  // namespace shogi
