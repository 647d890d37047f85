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

// Column by column, best[set] is the least cost of giving the rows of `set` source columns
// among those seen so far (one each); FORBIDDEN where no way avoids a forbidden pair. A column
// serves at most one row: the sets are taken largest first, so each reads the best of the
// columns before this one. The rows left out of a set then take drops.
void SourceMatching::least_by_drops(int rows, int sources, const int* drop_cost, int* least) const {
  std::array<int, 1 << MAX_SUBSET_ROWS> best;
  const int sets = 1 << rows;
  std::fill_n(best.begin(), sets, FORBIDDEN);
  best[0] = 0;
  for (int c = 0; c < sources; ++c)
    for (int set = sets - 2; set >= 0; --set) {
      const int so_far = best[std::size_t(set)];
      if (so_far >= FORBIDDEN) continue;
      for (int free = (sets - 1) & ~set; free; free &= free - 1) {
        const int r = __builtin_ctz(unsigned(free));
        const int cost = cost_[std::size_t(r)][std::size_t(c)];
        int& to = best[std::size_t(set | 1 << r)];
        if (cost < FORBIDDEN) to = std::min(to, so_far + cost);
      }
    }
  // The drops of the rows left out of each set, from the larger sets down: one row more each.
  std::array<int, 1 << MAX_SUBSET_ROWS> left_drops;
  std::array<int8_t, 1 << MAX_SUBSET_ROWS> left_rows;
  left_drops[std::size_t(sets - 1)] = 0;
  left_rows[std::size_t(sets - 1)] = 0;
  std::fill_n(least, rows + 1, FORBIDDEN);
  for (int set = sets - 1; set >= 0; --set) {
    if (set != sets - 1) {
      const int r = __builtin_ctz(unsigned(~set));
      const int bigger = set | 1 << r;
      const int drop = drop_cost[r];
      left_drops[std::size_t(set)] = drop < FORBIDDEN ? left_drops[std::size_t(bigger)] + drop : FORBIDDEN;
      left_rows[std::size_t(set)] = int8_t(left_rows[std::size_t(bigger)] + 1);
    }
    const int served = best[std::size_t(set)], dropped = left_drops[std::size_t(set)];
    if (served >= FORBIDDEN || dropped >= FORBIDDEN) continue;
    int& to = least[left_rows[std::size_t(set)]];
    to = std::min(to, served + dropped);
  }
}

}  // namespace quenlor
