#include "shogi/movegen.h"

namespace shogi {

namespace {

// Our pieces that alone stand between our king and an enemy slider aimed at it.
Bitboard pinned_pieces(const Position& pos, Color us, Square ksq) {
  const Color them = opposite(us);
  const Bitboard snipers =
      (bishop_rays(ksq) & (pos.pieces(them, BISHOP) | pos.pieces(them, HORSE))) |
      (rook_rays(ksq) & (pos.pieces(them, ROOK) | pos.pieces(them, DRAGON))) |
      (lance_ray(us, ksq) & pos.pieces(them, LANCE));
  const Bitboard occupied = pos.pieces();
  Bitboard pinned;
  for (Bitboard s = snipers; s;) {
    const Bitboard blockers = between(ksq, s.pop_lsb()) & occupied;
    if (blockers && !blockers.more_than_one()) pinned |= blockers & pos.pieces(us);
  }
  return pinned;
}

// A pawn dropped on `to` checks the enemy king from the square right in front of it. The drop
// is forbidden when that check is mate. A contact check cannot be blocked, so the defender's
// only answers are capturing the pawn or moving the king; the drop mates when none is legal.
bool pawn_drop_mates(const Position& pos, Square to) {
  const Color us = pos.side_to_move(), them = opposite(us);
  const Square ksq = pos.king_square(them);
  const Bitboard occupied = pos.pieces() | Bitboard::square(to);

  // Capture by a piece other than the king, legal if it leaves the king unattacked. The pawn
  // is not in our piece sets, so its own attack vanishes with it.
  Bitboard capturers = pos.attackers_to(them, to, occupied) & ~pos.pieces(them, KING);
  while (capturers) {
    const Square from = capturers.pop_lsb();
    if (!pos.attacked(us, ksq, occupied ^ Bitboard::square(from))) return false;
  }
  // King steps, the capture of the pawn included. The pawn attacks only the square the king
  // leaves, so our pieces on the board are all that can guard the king's new square.
  const Bitboard without_king = occupied ^ Bitboard::square(ksq);
  for (Bitboard dests = king_attacks(ksq) & ~pos.pieces(them); dests;)
    if (!pos.attacked(us, dests.pop_lsb(), without_king)) return false;
  return true;
}

// Board moves of one piece to `dests`, with the promotion choices the rules allow.
void add_board_moves(MoveList& moves, Color us, Piece piece, Square from, Bitboard dests) {
  const PieceKind k = kind_of(piece);
  if (!can_promote_kind(k)) {
    while (dests) moves.push(Move::board(from, dests.pop_lsb(), piece, false));
    return;
  }
  // Ranks where the piece could never move again unpromoted: the promotion is compulsory.
  const Bitboard dead = k == KNIGHT ? far_ranks(us, 2) : (k == PAWN || k == LANCE) ? far_ranks(us, 1) : Bitboard();
  const Bitboard promoting = zone(us).test(from) ? dests : dests & zone(us);
  while (dests) {
    const Square to = dests.pop_lsb();
    if (promoting.test(to)) moves.push(Move::board(from, to, piece, true));
    if (!dead.test(to)) moves.push(Move::board(from, to, piece, false));
  }
}

void add_drops(const Position& pos, MoveList& moves, Bitboard targets) {
  const Color us = pos.side_to_move(), them = opposite(us);
  const Hand hand = pos.hand(us);
  if (hand.empty() || !targets) return;
  for (int hk = 0; hk < HAND_KIND_NB; ++hk) {
    if (!hand.has(HandKind(hk))) continue;
    const PieceKind k = HAND_KIND_TO_KIND[hk];
    const Piece piece = make_piece(us, k);
    Bitboard dests = targets;
    if (k == PAWN || k == LANCE) dests &= ~far_ranks(us, 1);
    if (k == KNIGHT) dests &= ~far_ranks(us, 2);
    Bitboard mate_candidate;
    if (k == PAWN) {
      for (Bitboard pawns = pos.pieces(us, PAWN); pawns;) dests &= ~file_mask(file_of(pawns.pop_lsb()));
      const Square their_king = pos.king_square(them);
      if (their_king != SQ_NONE) mate_candidate = step_attacks(them, PAWN, their_king) & dests;
    }
    while (dests) {
      const Square to = dests.pop_lsb();
      if (mate_candidate.test(to) && pawn_drop_mates(pos, to)) continue;
      moves.push(Move::drop(to, piece));
    }
  }
}

}  // namespace

void generate_legal_moves(const Position& pos, MoveList& moves) {
  moves.clear();
  const Color us = pos.side_to_move(), them = opposite(us);
  const Bitboard occupied = pos.pieces();
  const Bitboard ours = pos.pieces(us);
  const Square ksq = pos.king_square(us);
  const Bitboard no_king_capture = ~pos.pieces(them, KING);

  Bitboard targets = ~ours & no_king_capture;  // where non-king pieces may go
  Bitboard drop_targets = ~occupied;
  Bitboard pinned;
  if (ksq != SQ_NONE) {
    const Bitboard checkers = pos.attackers_to(them, ksq, occupied);
    if (checkers) {
      if (!checkers.more_than_one()) {
        // Single check: capture the checker or step into its line.
        const Square checker = checkers.lsb();
        const Bitboard block = between(ksq, checker);
        targets &= block | checkers;
        drop_targets = block;
      } else {
        targets = drop_targets = Bitboard();  // double check: only the king can move
      }
    }
    pinned = pinned_pieces(pos, us, ksq);
  }

  if (targets) {
    Bitboard movers = ours & ~pos.pieces(KING);
    while (movers) {
      const Square from = movers.pop_lsb();
      const Piece piece = pos.piece_on(from);
      Bitboard dests = attacks_from(us, kind_of(piece), from, occupied) & targets;
      if (pinned.test(from)) dests &= ATTACK_TABLES.ray[direction_between(ksq, from)][ksq];
      add_board_moves(moves, us, piece, from, dests);
    }
  }

  if (ksq != SQ_NONE) {
    const Piece king = make_piece(us, KING);
    const Bitboard without_king = occupied ^ Bitboard::square(ksq);
    for (Bitboard dests = king_attacks(ksq) & ~ours & no_king_capture; dests;) {
      const Square to = dests.pop_lsb();
      if (!pos.attacked(them, to, without_king)) moves.push(Move::board(ksq, to, king, false));
    }
  }

  add_drops(pos, moves, drop_targets);
}

bool has_legal_move(const Position& pos) {
  MoveList moves;
  generate_legal_moves(pos, moves);
  return !moves.empty();
}

}  // namespace shogi
