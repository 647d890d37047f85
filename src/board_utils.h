#pragma once
// The integer vocabulary of pieces and squares the program speaks in: piece codes and their
// owners, the mirror to black's side, squares, file-rank numbers, distances, piece-kind counts
// and the position keys along a move sequence.

#include <cstdint>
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
std::optional<int> piece_owner(int piece);
bool is_promoted(int piece);
int unpromote(int piece);
std::optional<int> change_owner(int piece);

// A piece and its square as seen from black's side.
struct NormalizedPiece {
  int piece;
  int file;
  int rank;
  bool operator==(const NormalizedPiece&) const = default;
};
NormalizedPiece normalize(int owner, int piece, int sq);
int normalize_piece(int piece);
bool in_prom_zone(int owner, int rank);

constexpr int file_rank_to_sq(int file, int rank) { return (file - 1) * 9 + (rank - 1); }
constexpr std::pair<int, int> sq_to_file_rank(int sq) { return {sq / 9 + 1, sq % 9 + 1}; }
int c_distance(int src_sq, int dst_sq);
int m_distance(int src_sq, int dst_sq);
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
