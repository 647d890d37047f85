#pragma once
// Empty-board movement geometry: could a piece of a kind go from one square to another in a
// single move if nothing stood in its way? Offsets are (df, dr): destination file minus
// source file, destination rank minus source rank; black moves forward with dr < 0.

#include <cstdlib>

#include "shogi/bitboard.h"

namespace quenlor {

constexpr bool can_move_as_gold(int owner, int df, int dr) {
  const int forward = owner == 0 ? -1 : 1;
  if (std::abs(df) > 1 || std::abs(dr) > 1 || (df == 0 && dr == 0)) return false;
  return dr == forward || dr == 0 || (dr == -forward && df == 0);
}

constexpr bool can_move_as_silver(int owner, int df, int dr) {
  const int forward = owner == 0 ? -1 : 1;
  if (std::abs(df) > 1 || std::abs(dr) > 1) return false;
  return dr == forward || (dr == -forward && df != 0);
}

constexpr bool can_move_as_lance(int owner, int df, int dr) { return df == 0 && (owner == 0 ? dr < 0 : dr > 0); }

constexpr bool can_move_as_bishop(int df, int dr) { return df != 0 && std::abs(df) == std::abs(dr); }

constexpr bool can_move_as_rook(int df, int dr) { return (df == 0) != (dr == 0); }

// Horse: the bishop's diagonals plus one orthogonal step.
constexpr bool can_move_as_prom_bishop(int df, int dr) {
  return can_move_as_bishop(df, dr) || can_move_as_gold(0, df, dr);
}

// Dragon: the rook's lines plus one diagonal step.
constexpr bool can_move_as_prom_rook(int df, int dr) {
  return can_move_as_rook(df, dr) || can_move_as_silver(0, df, dr);
}

// The squares on the four diagonal rays from sq, each running to the board's edge.
inline shogi::Bitboard bishop_attack_sqs(int sq) { return shogi::bishop_rays(sq); }

}  // namespace quenlor
