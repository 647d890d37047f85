#pragma once
// Perft: the number of move sequences of a given length, the standard check of a move generator.

#include <cstdint>
#include <vector>

#include "shogi/move.h"
#include "shogi/position.h"

namespace shogi {

// Counts leaf positions `depth` plies below `pos`. Without `bulk` every move down to the
// leaves is made and unmade; with `bulk` the last ply's moves are counted from the list.
// `buffers` holds one move list per ply and grows to `depth` entries; the position is
// restored before returning.
uint64_t perft(Position& pos, int depth, bool bulk, std::vector<MoveList>& buffers);
uint64_t perft(Position& pos, int depth, bool bulk = false);

}  // namespace shogi
