#pragma once
// The position a move would lead to, read through its parent without making the move: what the
// side bounds ask of a position (its pieces by colour and kind, a square's piece, the hands)
// answered from the parent and the two squares and hands the move changes. The complete
// search asks the bounds of a move's child before it makes the move, and makes only the moves
// whose child the bounds keep: most moves deep in a long search are pruned, and then neither
// the move nor its key update nor the table prefetch is paid for.

#include "board/board_utils.h"
#include "bounds/bound_corrections.h"
#include "shogi/bitboard.h"
#include "shogi/move.h"
#include "shogi/position.h"

namespace quenlor {

class UnmadeChild {
 public:
  // `m` must be a legal move of `parent`, which must not change while the view is used.
  UnmadeChild(const shogi::Position& parent, shogi::Move m)
      : parent_(parent),
        move_(m),
        arrived_(m.piece_after()),
        to_(m.to()),
        captured_(m.is_drop() ? shogi::EMPTY : parent.piece_on(m.to())),
        changed_(shogi::Bitboard::square(m.to())) {
    if (!m.is_drop()) changed_ |= shogi::Bitboard::square(m.from());
  }

  const shogi::Position& parent() const { return parent_; }
  shogi::Piece captured() const { return captured_; }
  shogi::Piece arrived() const { return arrived_; }
  shogi::Square to() const { return to_; }
  shogi::Bitboard changed() const { return changed_; }
  shogi::Color side_to_move() const { return shogi::opposite(parent_.side_to_move()); }

  shogi::Piece piece_on(shogi::Square sq) const {
    if (sq == to_) return arrived_;
    return changed_.test(sq) ? shogi::EMPTY : parent_.piece_on(sq);
  }
  shogi::Bitboard pieces(shogi::Color c) const {
    shogi::Bitboard b = parent_.pieces(c) & ~changed_;
    if (shogi::color_of(arrived_) == c) b |= shogi::Bitboard::square(to_);
    return b;
  }
  shogi::Bitboard pieces(shogi::Color c, shogi::PieceKind k) const {
    shogi::Bitboard b = parent_.pieces(c, k) & ~changed_;
    if (arrived_ == shogi::make_piece(c, k)) b |= shogi::Bitboard::square(to_);
    return b;
  }
  shogi::Hand hand(shogi::Color c) const {
    shogi::Hand h = parent_.hand(c);
    if (c != parent_.side_to_move()) return h;
    if (move_.is_drop()) h.remove(shogi::hand_kind_of(shogi::kind_of(move_.piece())));
    if (captured_ != shogi::EMPTY) h.add(shogi::hand_kind_of(shogi::kind_of(captured_)));
    return h;
  }
  int hand_count(shogi::Color c, shogi::HandKind hk) const { return hand(c).count(hk); }

 private:
  const shogi::Position& parent_;
  shogi::Move move_;
  shogi::Piece arrived_;
  shogi::Square to_;
  shogi::Piece captured_;
  shogi::Bitboard changed_;  // the squares whose piece the move changes
};

// The corrections' questions on the child, as cost_calc answers them on a made position: read
// from the parent's board off the move's squares, and the piece that arrived.
inline KindSet takeable_kinds(const UnmadeChild& pos, int side, shogi::Bitboard untakeable,
                              KindSet wanted = ALL_KINDS) {
  const shogi::Position& parent = pos.parent();
  KindSet kinds = kinds_among(parent, parent.pieces(shogi::Color(side)) & ~untakeable & ~pos.changed(), wanted);
  if (shogi::color_of(pos.arrived()) == side && !untakeable.test(pos.to()))
    kinds |= kind_bit(normalize_piece(pos.arrived())) & wanted;
  return kinds;
}

}  // namespace quenlor
