/*
 * Checks the shogi step and slide rules, then the squares a bishop attacks with no other pieces
 * considered. The predicates take only a file and rank offset, plus a colour where forward
 * matters, so no position is set up. The attack tests unpack a bitboard into square numbers to
 * compare it with a list.
 */
#include <gtest/gtest.h>

#include "board/movement_rules.h"

namespace quenlor {
namespace {

TEST(MovementRulesTest, StepAndSlidePredicates) {
  // Forward is negative dr for colour 0 and positive dr for colour 1: the lance may go -8 ranks as
  // 0 and 3 ranks as 1.
  const struct {
    const char* name;
    bool result;
    bool expected;
  } cases[] = {
      {"gold(0, 1, 1) diagonally back", can_move_as_gold(0, 1, 1), false},
      {"gold(1, 1, 1) white diagonally forward", can_move_as_gold(1, 1, 1), true},
      {"gold(0, 0, 1) straight back", can_move_as_gold(0, 0, 1), true},
      {"gold(1, 0, -1) white straight back", can_move_as_gold(1, 0, -1), true},
      {"gold(0, 2, 0)", can_move_as_gold(0, 2, 0), false},
      {"gold(0, 0, 0)", can_move_as_gold(0, 0, 0), false},
      {"silver(0, 0, 1) straight back", can_move_as_silver(0, 0, 1), false},
      {"silver(0, 1, 1)", can_move_as_silver(0, 1, 1), true},
      {"silver(0, 1, 0) sideways", can_move_as_silver(0, 1, 0), false},
      {"silver(1, 0, 1) white forward", can_move_as_silver(1, 0, 1), true},
      {"silver(0, 0, 0)", can_move_as_silver(0, 0, 0), false},
      {"lance(0, 0, -8)", can_move_as_lance(0, 0, -8), true},
      {"lance(0, 0, 1)", can_move_as_lance(0, 0, 1), false},
      {"lance(1, 0, 3)", can_move_as_lance(1, 0, 3), true},
      {"lance(0, 1, -1)", can_move_as_lance(0, 1, -1), false},
      {"bishop(3, -3)", can_move_as_bishop(3, -3), true},
      {"bishop(0, 0)", can_move_as_bishop(0, 0), false},
      {"bishop(2, 1)", can_move_as_bishop(2, 1), false},
      {"rook(0, 5)", can_move_as_rook(0, 5), true},
      {"rook(-7, 0)", can_move_as_rook(-7, 0), true},
      {"rook(0, 0)", can_move_as_rook(0, 0), false},
      {"rook(1, 1)", can_move_as_rook(1, 1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;

  // Only the first element names std::pair; the others take its type.
  for (auto [df, dr] : {std::pair{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {3, 3}})
    EXPECT_TRUE(can_move_as_prom_bishop(df, dr)) << df << "," << dr;
  for (auto [df, dr] : {std::pair{2, 1}, {0, 2}, {0, 0}}) EXPECT_FALSE(can_move_as_prom_bishop(df, dr)) << df << "," << dr;
  for (auto [df, dr] : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 4}})
    EXPECT_TRUE(can_move_as_prom_rook(df, dr)) << df << "," << dr;
  for (auto [df, dr] : {std::pair{2, 2}, {2, 1}, {0, 0}}) EXPECT_FALSE(can_move_as_prom_rook(df, dr)) << df << "," << dr;
}

// Takes the board by value, because pop_lsb empties it; squares come out in ascending order.
std::vector<int> squares_of(shogi::Bitboard b) {
  std::vector<int> out;
  while (b) out.push_back(b.pop_lsb());
  return out;
}

TEST(MovementRulesTest, BishopAttackSquares) {
  EXPECT_EQ(squares_of(bishop_attack_sqs(0)), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80}));
  // Square 40 is the centre, with four squares along each of four diagonals.
  EXPECT_EQ(bishop_attack_sqs(40).count(), 16);
  EXPECT_FALSE(bishop_attack_sqs(40).test(40));
  // From the middle of an edge, steps of 8 give 12 to 36 and steps of 10 give 14 to 44.
  EXPECT_EQ(squares_of(bishop_attack_sqs(4)), (std::vector<int>{12, 14, 20, 24, 28, 34, 36, 44}));
}

}  // namespace
}  // namespace quenlor
