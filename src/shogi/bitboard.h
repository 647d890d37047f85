#pragma once
// Bitboards: one bit per square in a 128-bit word, bit n standing for square index n
// (file 1 ranks 1-9 in bits 0-8, file 2 in bits 9-17, ... file 9 in bits 72-80).
// A single 128-bit integer keeps every shift and mask one expression; the compiler turns it
// into two 64-bit operations. Sliding attacks use per-direction rays: the nearest blocker on
// a ray is its lowest set bit for directions of growing index and its highest otherwise.

#include <cstdint>

#include "shogi/types.h"

namespace shogi {

class Bitboard {
 public:
  using Word = unsigned __int128;

  constexpr Bitboard() = default;
  constexpr explicit Bitboard(Word w) : w_(w) {}
  static constexpr Bitboard square(Square sq) { return Bitboard(Word(1) << sq); }

  constexpr Word word() const { return w_; }
  constexpr explicit operator bool() const { return w_ != 0; }
  constexpr bool test(Square sq) const { return (w_ >> sq) & 1; }

  constexpr Bitboard operator&(Bitboard b) const { return Bitboard(w_ & b.w_); }
  constexpr Bitboard operator|(Bitboard b) const { return Bitboard(w_ | b.w_); }
  constexpr Bitboard operator^(Bitboard b) const { return Bitboard(w_ ^ b.w_); }
  constexpr Bitboard operator~() const { return Bitboard(~w_ & ALL_BITS); }
  constexpr Bitboard& operator&=(Bitboard b) { w_ &= b.w_; return *this; }
  constexpr Bitboard& operator|=(Bitboard b) { w_ |= b.w_; return *this; }
  constexpr Bitboard& operator^=(Bitboard b) { w_ ^= b.w_; return *this; }
  constexpr bool operator==(const Bitboard&) const = default;

  int count() const {
    return __builtin_popcountll(uint64_t(w_)) + __builtin_popcountll(uint64_t(w_ >> 64));
  }
  bool more_than_one() const { return (w_ & (w_ - 1)) != 0; }

  // Lowest and highest square of a non-empty bitboard.
  Square lsb() const {
    const uint64_t lo = uint64_t(w_);
    return lo ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(uint64_t(w_ >> 64));
  }
  Square msb() const {
    const uint64_t hi = uint64_t(w_ >> 64);
    return hi ? 127 - __builtin_clzll(hi) : 63 - __builtin_clzll(uint64_t(w_));
  }
  Square pop_lsb() {
    const Square sq = lsb();
    w_ &= w_ - 1;
    return sq;
  }

  static constexpr Word ALL_BITS = (Word(1) << SQ_NB) - 1;

 private:
  Word w_ = 0;
};

constexpr Bitboard ALL_SQUARES{Bitboard::ALL_BITS};

// The eight line directions, as (file step, rank step). Index steps: rank +1 is +1, file +1 is +9.
enum Direction : uint8_t {
  DIR_RANK_UP,     // (0, -1): black's forward
  DIR_RANK_DOWN,   // (0, +1): white's forward
  DIR_FILE_UP,     // (+1, 0)
  DIR_FILE_DOWN,   // (-1, 0)
  DIR_UP_LEFT,     // (+1, -1)
  DIR_DOWN_LEFT,   // (+1, +1)
  DIR_UP_RIGHT,    // (-1, -1)
  DIR_DOWN_RIGHT,  // (-1, +1)
  DIR_NB,
  DIR_NONE = DIR_NB
};

// Empty-board tables, built at compile time.
struct AttackTables {
  Bitboard ray[DIR_NB][SQ_NB];
  Bitboard step[COLOR_NB][KIND_NB][SQ_NB];  // pawn, knight, silver, gold, king (promoted minors move as gold)
  uint8_t direction[SQ_NB][SQ_NB];
  Bitboard file[10];
  Bitboard far_ranks[COLOR_NB][4];  // [c][n]: relative ranks 1..n of colour c
};

namespace detail {

constexpr int DIR_DF[DIR_NB] = {0, 0, 1, -1, 1, 1, -1, -1};
constexpr int DIR_DR[DIR_NB] = {-1, 1, 0, 0, -1, 1, -1, 1};

constexpr bool is_growing(Direction d) { return DIR_DF[d] * 9 + DIR_DR[d] > 0; }

constexpr Bitboard steps(Square sq, const int (*deltas)[2], int n) {
  Bitboard b;
  for (int i = 0; i < n; ++i) {
    const int f = file_of(sq) + deltas[i][0], r = rank_of(sq) + deltas[i][1];
    if (on_board(f, r)) b |= Bitboard::square(make_square(f, r));
  }
  return b;
}

constexpr AttackTables make_attack_tables() {
  AttackTables t{};
  for (Square sq = 0; sq < SQ_NB; ++sq) {
    for (int d = 0; d < DIR_NB; ++d) {
      int f = file_of(sq) + DIR_DF[d], r = rank_of(sq) + DIR_DR[d];
      while (on_board(f, r)) {
        t.ray[d][sq] |= Bitboard::square(make_square(f, r));
        t.direction[sq][make_square(f, r)] = uint8_t(d + 1);  // 0 = unaligned, fixed below
        f += DIR_DF[d];
        r += DIR_DR[d];
      }
    }
    // Deltas written for black (forward = rank - 1); white's mirror the rank step.
    for (int c = 0; c < COLOR_NB; ++c) {
      const int fw = c == BLACK ? -1 : 1;
      const int pawn[1][2] = {{0, fw}};
      const int knight[2][2] = {{-1, 2 * fw}, {1, 2 * fw}};
      const int silver[5][2] = {{-1, fw}, {0, fw}, {1, fw}, {-1, -fw}, {1, -fw}};
      const int gold[6][2] = {{-1, fw}, {0, fw}, {1, fw}, {-1, 0}, {1, 0}, {0, -fw}};
      const int king[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
      auto& s = t.step[c];
      s[PAWN][sq] = steps(sq, pawn, 1);
      s[KNIGHT][sq] = steps(sq, knight, 2);
      s[SILVER][sq] = steps(sq, silver, 5);
      s[GOLD][sq] = s[PRO_PAWN][sq] = s[PRO_LANCE][sq] = s[PRO_KNIGHT][sq] = s[PRO_SILVER][sq] =
          steps(sq, gold, 6);
      s[KING][sq] = steps(sq, king, 8);
    }
    t.file[file_of(sq)] |= Bitboard::square(sq);
    for (int n = 1; n <= 3; ++n) {
      if (rank_of(sq) <= n) t.far_ranks[BLACK][n] |= Bitboard::square(sq);
      if (rank_of(sq) >= 10 - n) t.far_ranks[WHITE][n] |= Bitboard::square(sq);
    }
  }
  for (auto& row : t.direction)
    for (auto& d : row) d = d == 0 ? uint8_t(DIR_NONE) : uint8_t(d - 1);
  return t;
}

}  // namespace detail

inline constexpr AttackTables ATTACK_TABLES = detail::make_attack_tables();

inline Bitboard slide(Direction d, Square sq, Bitboard occupied) {
  const Bitboard ray = ATTACK_TABLES.ray[d][sq];
  const Bitboard blockers = ray & occupied;
  if (!blockers) return ray;
  const Square b = detail::is_growing(d) ? blockers.lsb() : blockers.msb();
  return ray ^ ATTACK_TABLES.ray[d][b];
}

inline Bitboard step_attacks(Color c, PieceKind k, Square sq) { return ATTACK_TABLES.step[c][k][sq]; }
inline Bitboard king_attacks(Square sq) { return ATTACK_TABLES.step[BLACK][KING][sq]; }

inline Bitboard lance_attacks(Color c, Square sq, Bitboard occupied) {
  return slide(c == BLACK ? DIR_RANK_UP : DIR_RANK_DOWN, sq, occupied);
}
inline Bitboard bishop_attacks(Square sq, Bitboard occupied) {
  return slide(DIR_UP_LEFT, sq, occupied) | slide(DIR_DOWN_LEFT, sq, occupied) |
         slide(DIR_UP_RIGHT, sq, occupied) | slide(DIR_DOWN_RIGHT, sq, occupied);
}
inline Bitboard rook_attacks(Square sq, Bitboard occupied) {
  return slide(DIR_RANK_UP, sq, occupied) | slide(DIR_RANK_DOWN, sq, occupied) |
         slide(DIR_FILE_UP, sq, occupied) | slide(DIR_FILE_DOWN, sq, occupied);
}

// Squares a piece of kind k and colour c on sq attacks, given the occupied squares.
inline Bitboard attacks_from(Color c, PieceKind k, Square sq, Bitboard occupied) {
  switch (k) {
    case LANCE: return lance_attacks(c, sq, occupied);
    case BISHOP: return bishop_attacks(sq, occupied);
    case ROOK: return rook_attacks(sq, occupied);
    case HORSE: return bishop_attacks(sq, occupied) | king_attacks(sq);
    case DRAGON: return rook_attacks(sq, occupied) | king_attacks(sq);
    default: return step_attacks(c, k, sq);
  }
}

inline Direction direction_between(Square a, Square b) { return Direction(ATTACK_TABLES.direction[a][b]); }

// Squares strictly between a and b when they share a line, else empty.
inline Bitboard between(Square a, Square b) {
  const Direction d = direction_between(a, b);
  if (d == DIR_NONE) return Bitboard();
  return ATTACK_TABLES.ray[d][a] & ~(ATTACK_TABLES.ray[d][b] | Bitboard::square(b));
}

// Empty-board lines: the squares a bishop, rook or lance of colour c on sq could ever reach.
inline Bitboard bishop_rays(Square sq) {
  const auto& r = ATTACK_TABLES.ray;
  return r[DIR_UP_LEFT][sq] | r[DIR_DOWN_LEFT][sq] | r[DIR_UP_RIGHT][sq] | r[DIR_DOWN_RIGHT][sq];
}
inline Bitboard rook_rays(Square sq) {
  const auto& r = ATTACK_TABLES.ray;
  return r[DIR_RANK_UP][sq] | r[DIR_RANK_DOWN][sq] | r[DIR_FILE_UP][sq] | r[DIR_FILE_DOWN][sq];
}
inline Bitboard lance_ray(Color c, Square sq) { return ATTACK_TABLES.ray[c == BLACK ? DIR_RANK_UP : DIR_RANK_DOWN][sq]; }

inline Bitboard file_mask(int file) { return ATTACK_TABLES.file[file]; }
// Relative ranks 1..n of colour c (n from 1 to 3): where its pawns, lances (n = 1) or
// knights (n = 2) could move no more, and with n = 3 its promotion zone.
inline Bitboard far_ranks(Color c, int n) { return ATTACK_TABLES.far_ranks[c][n]; }
inline Bitboard zone(Color c) { return ATTACK_TABLES.far_ranks[c][3]; }

}  // namespace shogi
