#pragma once
// The shared vocabulary of the rules component: sides, squares and piece codes.

#include <cstdint>

namespace shogi {

enum Color : uint8_t { BLACK = 0, WHITE = 1, COLOR_NB = 2 };

constexpr Color opposite(Color c) { return Color(c ^ 1); }

// Square index = (file - 1) * 9 + (rank - 1): file 1 rank 1 is 0, file 9 rank 9 is 80.
// Black moves toward rank 1 (decreasing index within a file), white toward rank 9.
using Square = int;
constexpr Square SQ_NB = 81;
constexpr Square SQ_NONE = 81;

constexpr int file_of(Square sq) { return sq / 9 + 1; }
constexpr int rank_of(Square sq) { return sq % 9 + 1; }
constexpr Square make_square(int file, int rank) { return (file - 1) * 9 + (rank - 1); }
constexpr bool on_board(int file, int rank) { return file >= 1 && file <= 9 && rank >= 1 && rank <= 9; }

// The rank as black would see it: rank 1 is the side's farthest rank, where its pawns and
// lances could move no more; ranks 1 to 3 are its promotion zone.
constexpr int relative_rank(Color c, int rank) { return c == BLACK ? rank : 10 - rank; }
constexpr bool in_zone(Color c, Square sq) { return relative_rank(c, rank_of(sq)) <= 3; }

// Piece codes: 0 empty, black 1..14, white 17..30 (black code + 16). Within a side:
// pawn, lance, knight, silver, bishop, rook, gold, king, then the promoted forms of the
// first six (base + 8). 15 and 16 never stand on a square.
using Piece = int;
enum PieceKind : uint8_t {
  NO_KIND = 0,
  PAWN = 1, LANCE, KNIGHT, SILVER, BISHOP, ROOK, GOLD, KING,
  PRO_PAWN, PRO_LANCE, PRO_KNIGHT, PRO_SILVER, HORSE, DRAGON,
  KIND_NB = 15
};

constexpr Piece EMPTY = 0;
constexpr int WHITE_OFFSET = 16;
constexpr int PROMOTE_OFFSET = 8;
constexpr int PIECE_NB = 31;

constexpr Piece make_piece(Color c, PieceKind k) { return int(k) + (c == WHITE ? WHITE_OFFSET : 0); }
constexpr PieceKind kind_of(Piece p) { return PieceKind(p & 15); }
constexpr Color color_of(Piece p) { return Color(p >> 4); }
constexpr bool is_promoted_kind(PieceKind k) { return k >= PRO_PAWN; }
constexpr bool can_promote_kind(PieceKind k) { return k >= PAWN && k <= ROOK; }
constexpr PieceKind promote_kind(PieceKind k) { return PieceKind(k + PROMOTE_OFFSET); }
constexpr PieceKind base_kind(PieceKind k) { return is_promoted_kind(k) ? PieceKind(k - PROMOTE_OFFSET) : k; }

// The seven kinds a hand can hold, in hand order (gold before bishop and rook).
enum HandKind : uint8_t { H_PAWN, H_LANCE, H_KNIGHT, H_SILVER, H_GOLD, H_BISHOP, H_ROOK, HAND_KIND_NB };

constexpr PieceKind HAND_KIND_TO_KIND[HAND_KIND_NB] = {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK};

// Hand kind of an unpromoted, non-king piece kind; HAND_KIND_NB for king and none.
constexpr HandKind hand_kind_of(PieceKind k) {
  switch (base_kind(k)) {
    case PAWN: return H_PAWN;
    case LANCE: return H_LANCE;
    case KNIGHT: return H_KNIGHT;
    case SILVER: return H_SILVER;
    case GOLD: return H_GOLD;
    case BISHOP: return H_BISHOP;
    case ROOK: return H_ROOK;
    default: return HAND_KIND_NB;
  }
}

// How many pieces of each hand kind a full set holds (both sides together).
constexpr int SET_COUNT[HAND_KIND_NB] = {18, 4, 4, 4, 4, 2, 2};

}  // namespace shogi
