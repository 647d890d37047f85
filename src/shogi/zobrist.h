#pragma once
// Zobrist keys. The board part XORs one key per (piece, square); the side to move XORs one
// key when white is to move. The hand part is additive: each piece in hand adds the key of its
// (side, kind), so two pawns in hand differ from one and from none, and taking or dropping a
// piece is one add or subtract. The position key is the board part plus the hand part.

#include <cstdint>

#include "shogi/types.h"

namespace shogi::zobrist {

struct Keys {
  uint64_t psq[PIECE_NB][SQ_NB];
  uint64_t hand[COLOR_NB][HAND_KIND_NB];
  uint64_t side;
};

namespace detail {
constexpr uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr Keys make_keys() {
  Keys k{};
  uint64_t state = 0x51a7e5c0ffee1234ULL;
  for (auto& row : k.psq)
    for (auto& key : row) key = splitmix64(state);
  for (auto& row : k.hand)
    for (auto& key : row) key = splitmix64(state);
  k.side = splitmix64(state);
  return k;
}
}  // namespace detail

inline constexpr Keys KEYS = detail::make_keys();

inline uint64_t psq(Piece p, Square sq) { return KEYS.psq[p][sq]; }
inline uint64_t hand(Color c, HandKind k) { return KEYS.hand[c][k]; }
inline uint64_t side() { return KEYS.side; }

}  // namespace shogi::zobrist
