#pragma once
// What the move-count bounds count in: a count a piece or a side needs, its two sentinels, and a
// pair of counts. A count of UNREACHABLE (100) means the piece can never stand on the square in
// the required form; INF (1000) as both elements of a pair means the target cannot be reached in
// time.

#include <utility>

namespace quenlor {

inline constexpr int UNREACHABLE = 100;
inline constexpr int INF = 1000;

using CostPair = std::pair<int, int>;  // (make_cost, move_cost) or (need_s, need_g)

}  // namespace quenlor
