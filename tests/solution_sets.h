#pragma once
// Solutions as sets of USI lines, and the plain definition of a solution that the searches are
// held against: every legal line of the length that ends on the target, found by enumeration.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "search/search.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi/position.h"

namespace quenlor::testing {

using UsiLines = std::set<std::vector<std::string>>;

inline UsiLines usi_set(const std::vector<Solution>& solutions) {
  UsiLines out;
  for (const Solution& s : solutions) {
    std::vector<std::string> line;
    for (const shogi::Move m : s) line.push_back(shogi::to_usi(m));
    out.insert(line);
  }
  return out;
}

namespace detail {

inline void enumerate(shogi::Position& pos, uint64_t target, int depth, std::vector<std::string>& line,
                      UsiLines& found) {
  if (depth == 0) {
    if (pos.key() == target) found.insert(line);
    return;
  }
  shogi::MoveList moves;
  shogi::generate_legal_moves(pos, moves);
  for (const shogi::Move m : moves) {
    const shogi::Undo undo = pos.make_move(m);
    line.push_back(shogi::to_usi(m));
    enumerate(pos, target, depth - 1, line, found);
    line.pop_back();
    pos.unmake_move(m, undo);
  }
}

}  // namespace detail

// Every legal line of `depth` moves from `start` that ends on the key `target`, with no table
// and no cut.
inline UsiLines enumerated_solutions(shogi::Position start, uint64_t target, int depth) {
  UsiLines found;
  std::vector<std::string> line;
  detail::enumerate(start, target, depth, line, found);
  return found;
}

}  // namespace quenlor::testing
