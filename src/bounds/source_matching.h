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

  // The same question for a matrix whose columns past the first `sources` are all alike, one
  // per drop, row r costing drop_cost[r] in each, answered for every number of them at once:
  // least[j] is the least total with exactly j rows on drop columns (j from 0 to rows), or
  // FORBIDDEN when every such assignment uses a forbidden pair. solve(rows, sources + d) is
  // then the least of least[0..d]. Column by column over the sets of rows served, which for
  // the few target squares of one piece kind costs less than the d + 1 solves it replaces.
  static constexpr int MAX_SUBSET_ROWS = 5;
  void least_by_drops(int rows, int sources, const int* drop_cost, int* least) const;

 private:
  std::array<std::array<int, MAX_COLS>, MAX_ROWS> cost_;
};

}  // namespace quenlor
