#include "bounds/bound_corrections.h"

namespace quenlor {

KindSet takeable_kinds(const shogi::Position& pos, int side, shogi::Bitboard untakeable, KindSet wanted) {
  return kinds_among(pos, pos.pieces(shogi::Color(side)) & ~untakeable, wanted);
}

uint32_t pawn_files(const shogi::Position& pos, int side, shogi::Bitboard squares) {
  uint32_t files = 0;
  for (shogi::Bitboard b = squares & pos.pieces(shogi::Color(side), shogi::PAWN); b;)
    files |= 1u << sq_to_file_rank(b.pop_lsb()).first;
  return files;
}

}  // namespace quenlor
