#pragma once
// Least-cost assignment of rows to distinct columns on a fixed-size cost matrix: the target
// squares of one piece kind matched to distinct source pieces. A shortest-augmenting-path
// Hungarian method with row and column potentials, O(rows^2 * cols), no allocation: the
// search runs it at every node it does not prune otherwise.

#include <array>
#include <cstdint>

namespace quenlor {

class SourceMatching {
 public:
  // No game holds more than 40 pieces, so no side has more target squares or sources.
  static constexpr int MAX_ROWS = 40;
  static constexpr int MAX_COLS = 40;
  // The cost of a pair that may not be matched. Forty of them still fit an int, so a total
  // of FORBIDDEN or more means that no assignment avoids a forbidden pair.
  static constexpr int FORBIDDEN = 10000;

  void set(int row, int col, int cost) { cost_[row][col] = cost; }
  int get(int row, int col) const { return cost_[row][col]; }

  // The least total cost of giving each of the first `rows` rows its own column among the
  // first `cols` (rows <= cols); FORBIDDEN or more when every assignment uses a forbidden pair.
  int solve(int rows, int cols);

 private:
  std::array<std::array<int, MAX_COLS>, MAX_ROWS> cost_;
};

}  // namespace quenlor
