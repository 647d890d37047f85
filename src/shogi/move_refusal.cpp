#include "shogi/move_refusal.h"

#include "shogi/movegen.h"

namespace shogi {

namespace {

constexpr const char* KIND_TEXT[KIND_NB] = {"",   "歩", "香", "桂", "銀", "角", "飛", "金",
                                            "玉", "と", "成香", "成桂", "成銀", "馬", "龍"};
constexpr const char* FILE_TEXT[10] = {"", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
constexpr const char* RANK_TEXT[10] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

std::string square_text(Square sq) { return std::string(FILE_TEXT[file_of(sq)]) + RANK_TEXT[rank_of(sq)]; }

// Pawns and lances on the last rank, knights on the last two, could never move again.
bool dead_end(Color c, PieceKind k, Square sq) {
  if (k == PAWN || k == LANCE) return far_ranks(c, 1).test(sq);
  if (k == KNIGHT) return far_ranks(c, 2).test(sq);
  return false;
}

// A drop or move that breaks none of the rules above leaves one's own king attacked (or walks
// it into an attack): the only reason left.
std::string king_left_attacked(const Position& pos, Square from) {
  if (from != SQ_NONE && from == pos.king_square(pos.side_to_move())) return "玉が相手の駒の利きに入ります";
  if (pos.in_check()) return "王手を受けていません";
  return "自玉が相手の駒の利きにさらされます";
}

std::string why_drop_fails(const Position& pos, Square to, PieceKind kind) {
  const Color us = pos.side_to_move();
  const std::string piece = KIND_TEXT[kind];
  if (is_promoted_kind(kind) || kind == KING) return piece + "は持駒になりません";
  if (pos.hand_count(us, hand_kind_of(kind)) == 0) return "持駒に" + piece + "がありません";
  if (pos.piece_on(to) != EMPTY) return square_text(to) + "には" + (color_of(pos.piece_on(to)) == us ? "自分の" : "相手の") + KIND_TEXT[kind_of(pos.piece_on(to))] + "があります";
  if (dead_end(us, kind, to)) return piece + "は" + square_text(to) + "に打つと動けません";
  if (kind == PAWN && (pos.pieces(us, PAWN) & file_mask(file_of(to))))
    return std::string(FILE_TEXT[file_of(to)]) + "筋に歩があるので二歩です";
  // A drop answers a check only by standing between the king and its single checker.
  const Square ksq = pos.king_square(us);
  const Bitboard checkers = pos.checkers();
  const bool answers_check =
      !checkers || (!checkers.more_than_one() && between(ksq, checkers.lsb()).test(to));
  if (!answers_check) return king_left_attacked(pos, SQ_NONE);
  // What is left for a pawn is the one drop the rules forbid although it is otherwise sound.
  if (kind == PAWN) return "打ち歩詰めです";
  return king_left_attacked(pos, SQ_NONE);
}

std::string why_board_move_fails(const Position& pos, Square from, Square to, PieceKind kind, bool promote) {
  const Color us = pos.side_to_move();
  const Piece there = pos.piece_on(from);
  const std::string piece = KIND_TEXT[kind];
  if (there == EMPTY) return square_text(from) + "に駒がありません";
  if (color_of(there) != us) return square_text(from) + "の" + KIND_TEXT[kind_of(there)] + "は相手の駒です";
  if (kind_of(there) != kind) return square_text(from) + "の駒は" + piece + "ではなく" + KIND_TEXT[kind_of(there)] + "です";
  if (from == to) return "移動元と移動先が同じです";
  const Piece target = pos.piece_on(to);
  if (target != EMPTY && color_of(target) == us) return square_text(to) + "には自分の" + KIND_TEXT[kind_of(target)] + "があります";
  if (target != EMPTY && kind_of(target) == KING) return square_text(to) + "の玉は取れません";
  if (!attacks_from(us, kind, from, pos.pieces()).test(to)) {
    if (attacks_from(us, kind, from, Bitboard()).test(to)) return square_text(from) + "から" + square_text(to) + "の間に駒があります";
    return square_text(from) + "の" + piece + "は" + square_text(to) + "へ動けません";
  }
  if (promote && !can_promote_kind(kind)) return piece + "は成れません";
  if (promote && !zone(us).test(from) && !zone(us).test(to))
    return square_text(from) + "から" + square_text(to) + "へは敵陣の外の手なので成れません";
  if (!promote && dead_end(us, kind, to)) return piece + "は" + square_text(to) + "で成らなければなりません";
  return king_left_attacked(pos, from);
}

}  // namespace

std::string why_not_playable(const Position& pos, Square from, Square to, PieceKind kind, bool promote) {
  return from == SQ_NONE ? why_drop_fails(pos, to, kind) : why_board_move_fails(pos, from, to, kind, promote);
}

}  // namespace shogi
