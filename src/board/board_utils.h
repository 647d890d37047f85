#pragma once
// The integer vocabulary of pieces and squares the program speaks in: piece codes and their
// owners, the mirror to black's side, squares, file-rank numbers, distances, piece-kind counts
// and the position keys along a move sequence.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "shogi/position.h"

namespace quenlor {

// Black's piece code of each hand kind (pawn, lance, knight, silver, gold, bishop, rook).
inline constexpr int HAND_TO_PIECE[7] = {1, 2, 3, 4, 7, 5, 6};

std::string piece_value_to_name(int v);

constexpr std::optional<int> piece_owner(int piece) {
  if (piece >= 1 && piece <= 14) return 0;
  if (piece >= 17 && piece <= 30) return 1;
  return std::nullopt;
}

constexpr bool is_promoted(int piece) { return (piece >= 9 && piece <= 14) || (piece >= 25 && piece <= 30); }

constexpr int unpromote(int piece) { return is_promoted(piece) ? piece - 8 : piece; }

constexpr std::optional<int> change_owner(int piece) {
  if (piece >= 1 && piece <= 14) return piece + 16;
  if (piece >= 17 && piece <= 30) return piece - 16;
  return std::nullopt;
}

constexpr int file_rank_to_sq(int file, int rank) { return (file - 1) * 9 + (rank - 1); }
constexpr std::pair<int, int> sq_to_file_rank(int sq) { return {sq / 9 + 1, sq % 9 + 1}; }

// A piece and its square as seen from black's side.
struct NormalizedPiece {
  int piece;
  int file;
  int rank;
  bool operator==(const NormalizedPiece&) const = default;
};

// White's pieces are seen rotated by 180 degrees, so every cost rule is written once, for black.
constexpr NormalizedPiece normalize(int owner, int piece, int sq) {
  const auto [file, rank] = sq_to_file_rank(sq);
  if (owner == 1) return {change_owner(piece).value_or(piece), 10 - file, 10 - rank};
  return {piece, file, rank};
}

// Black's unpromoted code of the piece's kind (king 8), whichever side owns it.
constexpr int normalize_piece(int piece) { return piece == 0 ? 0 : unpromote(piece % 16); }

constexpr bool in_prom_zone(int owner, int rank) { return owner == 0 ? rank <= 3 : rank >= 7; }

constexpr int c_distance(int src_sq, int dst_sq) {
  const auto [sf, sr] = sq_to_file_rank(src_sq);
  const auto [df, dr] = sq_to_file_rank(dst_sq);
  return std::max(std::abs(sf - df), std::abs(sr - dr));
}

constexpr int m_distance(int src_sq, int dst_sq) {
  const auto [sf, sr] = sq_to_file_rank(src_sq);
  const auto [df, dr] = sq_to_file_rank(dst_sq);
  return std::abs(sf - df) + std::abs(sr - dr);
}

// Throws std::invalid_argument("Lists must have the same length") on unequal lengths.
int m_distance_vec(std::span<const int> a, std::span<const int> b);

// Pieces per count kind (code AND 7: 0 king, 1 pawn ... 7 gold), in the order the kinds are
// first met: squares in index order, then black's hand, then white's. Equality ignores order.
class PieceCounts {
 public:
  void add(int kind, int n);
  const std::vector<std::pair<int, int>>& entries() const { return entries_; }
  int count(int kind) const;
  bool operator==(const PieceCounts& other) const;

 private:
  std::vector<std::pair<int, int>> entries_;
};
PieceCounts count_pieces(const shogi::Position& board);

// Keys of the start position and of each position reached along the USI moves; the caller's
// position is not changed. The list stops at the first text that is not a legal move there.
std::vector<uint64_t> get_boards_hash_from_usi(const shogi::Position& start_board,
                                               const std::vector<std::string>& usi_strs);

}  // namespace quenlor
