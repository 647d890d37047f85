#include "bounds/source_matching.h"

#include <algorithm>
#include <climits>

namespace quenlor {

// Rows are added one at a time; each finds the cheapest augmenting path over the columns by
// reduced costs (cost - u[row] - v[col] >= 0), and the potentials keep every matched pair at
// reduced cost 0. Index 0 of the column arrays is the virtual column the new row starts from.
int SourceMatching::solve(int rows, int cols) {
  if (rows == 0) return 0;
  std::array<int, MAX_ROWS + 1> u{};
  std::array<int, MAX_COLS + 1> v{}, min_reduced{}, way{};
  std::array<int, MAX_COLS + 1> row_of{};  // 1-based row matched to each column; 0 for none
  std::array<bool, MAX_COLS + 1> used{};
  for (int r = 1; r <= rows; ++r) {
    row_of[0] = r;
    int col = 0;
    std::fill_n(min_reduced.begin(), cols + 1, INT_MAX);
    std::fill_n(used.begin(), cols + 1, false);
    do {
      used[col] = true;
      const int row = row_of[col];
      int delta = INT_MAX, next = 0;
      for (int c = 1; c <= cols; ++c) {
        if (used[c]) continue;
        const int reduced = cost_[row - 1][c - 1] - u[row] - v[c];
        if (reduced < min_reduced[c]) {
          min_reduced[c] = reduced;
          way[c] = col;
        }
        if (min_reduced[c] < delta) {
          delta = min_reduced[c];
          next = c;
        }
      }
      for (int c = 0; c <= cols; ++c) {
        if (used[c]) {
          u[row_of[c]] += delta;
          v[c] -= delta;
        } else {
          min_reduced[c] -= delta;
        }
      }
      col = next;
    } while (row_of[col] != 0);
    do {
      const int prev = way[col];
      row_of[col] = row_of[prev];
      col = prev;
    } while (col != 0);
  }
  return -v[0];
}

}  // namespace quenlor
