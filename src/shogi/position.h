#pragma once
// A shogi position: the piece code on each square, both hands, the side to move, the move
// number and an incrementally kept Zobrist key. Moves are made and unmade in place; the
// caller keeps the small Undo record that make_move returns.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shogi/bitboard.h"
#include "shogi/hand.h"
#include "shogi/move.h"
#include "shogi/types.h"

namespace shogi {

// What make_move changed that unmake_move cannot derive from the move itself.
struct Undo {
  Piece captured = EMPTY;
};

class Position {
 public:
  // The empty board, black to move, move number 1 (not a playable position).
  Position();

  // Reads SFEN text ("<board> <side> <hands> [<move number>]"). On failure returns the
  // reason and leaves the position unchanged. Positions no game can reach are refused too.
  std::optional<std::string> set_sfen(std::string_view sfen);
  // SFEN in normal form: hands ordered R B G S N L P, black's first; "-" for none.
  std::string sfen() const;

  Piece piece_on(Square sq) const { return board_[sq]; }
  Hand hand(Color c) const { return hands_[c]; }
  int hand_count(Color c, HandKind k) const { return hands_[c].count(k); }
  Color side_to_move() const { return side_; }
  void set_side_to_move(Color c);
  int move_number() const { return move_number_; }
  uint64_t key() const { return board_key_ + hand_key_; }

  Bitboard pieces() const { return by_color_[BLACK] | by_color_[WHITE]; }
  Bitboard pieces(Color c) const { return by_color_[c]; }
  Bitboard pieces(PieceKind k) const { return by_kind_[k]; }
  Bitboard pieces(Color c, PieceKind k) const { return by_color_[c] & by_kind_[k]; }
  // Gold and the four promoted minors, which all move as a gold.
  Bitboard gold_movers(Color c) const {
    return by_color_[c] & (by_kind_[GOLD] | by_kind_[PRO_PAWN] | by_kind_[PRO_LANCE] |
                           by_kind_[PRO_KNIGHT] | by_kind_[PRO_SILVER]);
  }
  // SQ_NONE when the side has no king on the board.
  Square king_square(Color c) const { return king_sq_[c]; }

  // Pieces of colour c that attack sq, with the board occupied as given.
  Bitboard attackers_to(Color c, Square sq, Bitboard occupied) const;
  Bitboard attackers_to(Color c, Square sq) const { return attackers_to(c, sq, pieces()); }
  // Whether any piece of colour c attacks sq: attackers_to(c, sq, occupied) is not empty.
  bool attacked(Color c, Square sq, Bitboard occupied) const;
  // Enemy pieces giving check to the side to move.
  Bitboard checkers() const;
  bool in_check() const { return bool(checkers()); }

  // The move must be legal in this position (or at least pseudo-legal and not a king capture).
  Undo make_move(Move m);
  void unmake_move(Move m, Undo undo);

  // Full consistency check of the redundant state, for tests and debug builds.
  bool is_consistent() const;

 private:
  void put_piece(Piece p, Square sq);
  void remove_piece(Square sq);
  void clear();
  std::optional<std::string> check_reachable() const;

  uint8_t board_[SQ_NB];
  Bitboard by_color_[COLOR_NB];
  Bitboard by_kind_[KIND_NB];
  Hand hands_[COLOR_NB];
  Square king_sq_[COLOR_NB];
  Color side_ = BLACK;
  int move_number_ = 1;
  uint64_t board_key_ = 0;  // placement and side to move
  uint64_t hand_key_ = 0;
};

}  // namespace shogi
