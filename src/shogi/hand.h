#pragma once
// The pieces in hand of one side, packed in one 32-bit word.
//
//   bits  0-4  pawn    (0..18)   bit  5 guard
//   bits  6-8  lance   (0..4)    bit  9 guard
//   bits 10-12 knight  (0..4)    bit 13 guard
//   bits 14-16 silver  (0..4)    bit 17 guard
//   bits 18-20 gold    (0..4)    bit 21 guard
//   bits 22-23 bishop  (0..2)    bit 24 guard
//   bits 25-26 rook    (0..2)    bit 27 guard
//
// Adding or taking a piece is one add or subtract. Every field is wide enough for all the
// pieces of its kind, so the guard bits stay clear in a real hand; subtracting another hand
// borrows into a guard bit exactly where that hand holds more, which makes "holds at least"
// one subtract and one mask.

#include <cstdint>

#include "shogi/types.h"

namespace shogi {

class Hand {
 public:
  constexpr Hand() = default;

  constexpr int count(HandKind k) const { return int((bits_ >> SHIFT[k]) & MASK[k]); }
  constexpr void add(HandKind k, int n = 1) { bits_ += uint32_t(n) << SHIFT[k]; }
  constexpr void remove(HandKind k, int n = 1) { bits_ -= uint32_t(n) << SHIFT[k]; }
  constexpr bool has(HandKind k) const { return (bits_ & (MASK[k] << SHIFT[k])) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr bool holds_at_least(Hand other) const { return ((bits_ - other.bits_) & GUARDS) == 0; }
  constexpr uint32_t bits() const { return bits_; }
  constexpr bool operator==(const Hand&) const = default;

  // Largest count a field can hold.
  static constexpr int capacity(HandKind k) { return int(MASK[k]); }

 private:
  static constexpr int SHIFT[HAND_KIND_NB] = {0, 6, 10, 14, 18, 22, 25};
  static constexpr uint32_t MASK[HAND_KIND_NB] = {0x1f, 0x7, 0x7, 0x7, 0x7, 0x3, 0x3};
  static constexpr uint32_t GUARDS = (1u << 5) | (1u << 9) | (1u << 13) | (1u << 17) | (1u << 21) |
                                     (1u << 24) | (1u << 27);
  uint32_t bits_ = 0;
};

}  // namespace shogi
