#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "shogi_test_util.h"
#include "support/system_info.h"
#include "walk/search_stack.h"

namespace quenlor {
namespace {

using shogi::testing::INITIAL;
using shogi::testing::position;

std::vector<shogi::Move> legal_moves(const shogi::Position& pos) {
  shogi::MoveList list;
  shogi::generate_legal_moves(pos, list);
  return {list.begin(), list.end()};
}

// Walks down the first move of every frame, as the search does on its leftmost line, until the
// stack refuses a push. Returns the depth reached.
int64_t descend_until_refused(SearchStack& stack, shogi::Position& pos, int64_t max_plies) {
  stack.set_root(legal_moves(pos));
  for (int64_t d = 0; d < max_plies; ++d) {
    SearchStack::Frame& frame = stack[d];
    if (frame.next == frame.count) return d;
    const shogi::Move m = stack.take_next(frame);
    const shogi::Undo undo = pos.make_move(m);
    if (!stack.push(d, pos, m, undo)) {
      pos.unmake_move(m, undo);
      return d;
    }
    EXPECT_LE(stack.bytes(), stack.cap_bytes());
  }
  return max_plies;
}

TEST(SearchStackTest, EachFrameHoldsItsPositionsLegalMovesBehindItsParents) {
  SearchStack stack(1 << 20);
  shogi::Position pos = position(INITIAL);
  std::vector<shogi::Position> line{pos};
  stack.set_root(legal_moves(pos));
  for (int64_t d = 0; d < 6; ++d) {
    const shogi::Move m = stack.take_next(stack[d]);
    const shogi::Undo undo = pos.make_move(m);
    ASSERT_TRUE(stack.push(d, pos, m, undo));
    line.push_back(pos);
  }
  for (int64_t d = 0; d <= 6; ++d) {
    const SearchStack::Frame& f = stack[d];
    EXPECT_EQ(f.first, d == 0 ? 0 : stack[d - 1].first + stack[d - 1].count) << d;
    const std::vector<shogi::Move> expected = legal_moves(line[std::size_t(d)]);
    ASSERT_EQ(f.count, expected.size()) << d;
    SearchStack::Frame copy = f;
    copy.next = 0;  // read the whole list, the move already taken included
    for (const shogi::Move m : expected) EXPECT_EQ(stack.take_next(copy), m) << d;
    // The frame records the move that led to it: here the first move of its parent.
    if (d > 0) {
      EXPECT_EQ(f.move, legal_moves(line[std::size_t(d - 1)])[0]) << d;
    }
  }
}

TEST(SearchStackTest, RefusesToGrowPastItsCapAndTakesNearlyAllOfIt) {
  // A cap of a few frames' worth up to many: the stack stops below its cap, and not far below.
  for (const uint64_t cap : {uint64_t(4) << 10, uint64_t(64) << 10, uint64_t(1) << 20}) {
    SearchStack stack(cap);
    shogi::Position pos = position(INITIAL);
    const int64_t depth = descend_until_refused(stack, pos, 1'000'000);
    EXPECT_LE(stack.bytes(), cap) << cap;
    // The last growth took what the cap left: less than one more frame of moves is unused.
    EXPECT_GT(stack.bytes() + SearchStack::BYTES_PER_DEPTH + shogi::MoveList::CAPACITY * sizeof(shogi::Move), cap);
    EXPECT_GT(depth, int64_t(cap / (SearchStack::BYTES_PER_DEPTH + shogi::MoveList::CAPACITY * 4))) << cap;
    EXPECT_TRUE(pos.is_consistent());
  }
}

}  // namespace
}  // namespace quenlor
