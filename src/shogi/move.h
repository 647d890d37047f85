#pragma once
// A move in 32 bits:
//
//   bits  0-6   destination square
//   bits  7-13  origin square (board moves; 0 for drops)
//   bit  14     drop
//   bit  15     promotion
//   bits 16-20  the moving piece's code before the move (for a drop, the dropped piece
//               with the dropping side's colour)
//
// Carrying the piece makes a move self-describing: its USI, CSA and KIF texts need no
// position. Two moves are equal exactly when they are the same move of the same position.
// The all-zero value is "no move" (no real move goes from square 0 to square 0).

#include <array>
#include <cstddef>
#include <cstdint>

#include "shogi/types.h"

namespace shogi {

class Move {
 public:
  constexpr Move() = default;

  static constexpr Move board(Square from, Square to, Piece piece, bool promote) {
    return Move(uint32_t(to) | uint32_t(from) << 7 | (promote ? PROMOTE_BIT : 0) | uint32_t(piece) << 16);
  }
  static constexpr Move drop(Square to, Piece piece) {
    return Move(uint32_t(to) | DROP_BIT | uint32_t(piece) << 16);
  }
  static constexpr Move none() { return Move(); }

  constexpr Square to() const { return Square(bits_ & 0x7f); }
  constexpr Square from() const { return Square((bits_ >> 7) & 0x7f); }
  constexpr bool is_drop() const { return bits_ & DROP_BIT; }
  constexpr bool is_promotion() const { return bits_ & PROMOTE_BIT; }
  constexpr Piece piece() const { return Piece((bits_ >> 16) & 0x1f); }
  constexpr Piece piece_after() const { return is_promotion() ? piece() + PROMOTE_OFFSET : piece(); }
  constexpr bool is_none() const { return bits_ == 0; }
  constexpr uint32_t raw() const { return bits_; }

  constexpr bool operator==(const Move&) const = default;

 private:
  static constexpr uint32_t DROP_BIT = 1u << 14;
  static constexpr uint32_t PROMOTE_BIT = 1u << 15;
  constexpr explicit Move(uint32_t bits) : bits_(bits) {}
  uint32_t bits_ = 0;
};

// Fixed-capacity list: legal-move generation never allocates. The most legal moves a
// reachable position is known to have is 593; pseudo-legal generation stays below 1024.
class MoveList {
 public:
  static constexpr std::size_t CAPACITY = 1024;

  void push(Move m) { moves_[size_++] = m; }
  void clear() { size_ = 0; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Move operator[](std::size_t i) const { return moves_[i]; }
  Move* begin() { return moves_.data(); }
  Move* end() { return moves_.data() + size_; }
  const Move* begin() const { return moves_.data(); }
  const Move* end() const { return moves_.data() + size_; }
  bool contains(Move m) const {
    for (Move x : *this)
      if (x == m) return true;
    return false;
  }

 private:
  std::array<Move, CAPACITY> moves_;
  std::size_t size_ = 0;
};

}  // namespace shogi
