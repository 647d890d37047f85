/*
 * Counts move sequences by recursive make and unmake, using a separate move list for each ply.
 */
#include "shogi/perft.h"

#include "shogi/movegen.h"

namespace shogi {

namespace {
uint64_t perft_at(Position& pos, int depth, bool bulk, std::vector<MoveList>& buffers, std::size_t ply) {
  if (depth == 0) return 1;
  MoveList& moves = buffers[ply];
  generate_legal_moves(pos, moves);
  if (bulk && depth == 1) return moves.size();
  uint64_t nodes = 0;
  for (Move m : moves) {
    const Undo undo = pos.make_move(m);
    nodes += perft_at(pos, depth - 1, bulk, buffers, ply + 1);
    pos.unmake_move(m, undo);
  }
  return nodes;
}
}  // namespace

uint64_t perft(Position& pos, int depth, bool bulk, std::vector<MoveList>& buffers) {
  // Growing happens before the recursion because perft_at holds a reference into `buffers` while
  // deeper plies run, and a resize there would invalidate it.
  if (buffers.size() < std::size_t(depth)) buffers.resize(depth);
  return perft_at(pos, depth, bulk, buffers, 0);
}

uint64_t perft(Position& pos, int depth, bool bulk) {
  std::vector<MoveList> buffers;
  return perft(pos, depth, bulk, buffers);
}

}  // namespace shogi
