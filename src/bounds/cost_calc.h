#pragma once
// Move-count bounds: how many moves each side still needs to turn a position's placement into
// the target's, counted by fixed formulas on an empty board. The search prunes a move when a
// side needs more moves than it has left.
//
// Every rule is stated for black: a white piece and its squares are first mirrored. The counts,
// their sentinels UNREACHABLE and INF, and CostPair are in cost_pair.h.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "bounds/cost_pair.h"
#include "bounds/reach_tables.h"
#include "shogi/bitboard.h"
#include "shogi/position.h"

namespace quenlor {

// ---- Piece reach costs ----

// Steps of a piece moving like a gold: Chebyshev distance to a square strictly ahead,
// Manhattan distance otherwise.
int minor_p_distance(int src_sq, int dst_sq, int owner);
// Moves for a piece to stand on dst unpromoted. Absent for an empty code or a promoted piece.
std::optional<int> unprom_move_cost(int piece, int src_sq, int dst_sq);
// Moves for a pawn, lance, knight or silver (or its promoted form) to stand on dst promoted.
std::optional<int> minor_p_cost(int piece, int src_sq, int dst_sq);
// Moves for a bishop or rook (or horse, dragon) to stand on dst as a horse or dragon.
std::optional<int> major_p_cost(int piece, int src_sq, int dst_sq);

// ---- Side move bounds ----

// The side to move next gets the odd ply. Asked twice at every node: inline.
inline int64_t available_moves_for_side(int64_t remaining_moves, int next_to_move, int side) {
  if (remaining_moves <= 0) return 0;
  return side == next_to_move ? (remaining_moves + 1) / 2 : remaining_moves / 2;
}

// One target piece not yet in place.
struct PieceCost {
  int piece;
  int owner;
  int sq;
  int make_cost;  // from a piece in hand: the drop plus any promoting moves; 100 for a king
  int move_cost;  // least moves for one of the owner's board pieces; 100 when none can
  bool operator==(const PieceCost&) const = default;
};

// A side's list of PieceCost in increasing square order; no target holds more than 40 pieces.
class PieceCostList {
 public:
  void push(const PieceCost& c) { items_[size_++] = c; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const PieceCost& operator[](std::size_t i) const { return items_[i]; }
  const PieceCost* begin() const { return items_.data(); }
  const PieceCost* end() const { return items_.data() + size_; }

 private:
  std::array<PieceCost, 40> items_;
  std::size_t size_ = 0;
};

// Where each piece code stands on a position's board; squares come in increasing order. The
// position's own bitboards answer, so there is nothing to build.
class PiecePositions {
 public:
  explicit PiecePositions(const shogi::Position& pos) : pos_(pos) {}
  // The squares holding `piece` (a code of 1 to 14 or 17 to 30); empty for any other code.
  shogi::Bitboard squares(int piece) const {
    if (piece <= 0 || piece >= shogi::PIECE_NB || (piece & 15) == 0 || (piece & 15) == 15) return shogi::Bitboard();
    return pos_.pieces(shogi::color_of(piece), shogi::kind_of(piece));
  }

 private:
  const shogi::Position& pos_;
};

inline PiecePositions build_piece_positions(const shogi::Position& pos) { return PiecePositions(pos); }

// With the formula counts; the overloads take another set of reach tables.
std::optional<CostPair> unprom_cost_w_pos(const shogi::Position& pos, int piece, int sq,
                                          const PiecePositions& positions);
std::optional<CostPair> prom_cost_w_pos(const shogi::Position& pos, int piece, int sq,
                                        const PiecePositions& positions);
std::optional<CostPair> unprom_cost_w_pos(const shogi::Position& pos, int piece, int sq,
                                          const PiecePositions& positions, const ReachTables& tables);
std::optional<CostPair> prom_cost_w_pos(const shogi::Position& pos, int piece, int sq,
                                        const PiecePositions& positions, const ReachTables& tables);

struct NeedLists {
  PieceCostList black;
  PieceCostList white;
};
NeedLists need_moves_count(const shogi::Position& pos, const shogi::Position& target);

// Files where a promoted pawn of the side must appear while its own pawn stays on one of
// `squares`: the two-pawn rule forbids dropping a pawn there to promote it, so such an entry
// costs a move more. Only entries whose cheaper way is that drop count: `drops_charged` tells
// whether the side's final sum charged the entries min(make, move) rather than move_cost.
int nifu_penalty_for_side(int side, const PieceCostList& costs, const shogi::Position& pos, shogi::Bitboard squares,
                          bool drops_charged = true);

// What the side bounds count with: the reach tables, and whether every rule must be a proof
// (the two-pawn penalty then asks the tables whether a drop barred from its file costs more).
struct BoundRules {
  const ReachTables* reach;
  bool proven;
};
BoundRules default_bound_rules();

// The pair (need_s, need_g). `fixed_rfs` are file-rank numbers (76 = file 7, rank 6).
CostPair corrected_need_moves_count(const shogi::Position& pos, const shogi::Position& target, int64_t avail_s,
                                    int64_t avail_g, std::span<const int> fixed_rfs);
CostPair corrected_need_moves_count(const shogi::Position& pos, const shogi::Position& target, int64_t avail_s,
                                    int64_t avail_g, std::span<const int> fixed_rfs, const BoundRules& rules);

}  // namespace quenlor
