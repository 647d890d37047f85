/*
 * Turns moves and positions into USI, CSA, KIF and BOD text, and reads USI moves back. The move
 * writers work from the bits a Move carries and check nothing, while the diagram writer walks the
 * board and both hands. Reading goes through the legal move list instead of building a Move from
 * the text, so a move that is accepted is legal in the position and already carries its piece.
 * Piece names come from tables indexed by kind.
 */
#include "shogi/notation.h"

#include "shogi/movegen.h"
#include "shogi/printable.h"

namespace shogi {

namespace {

// Kinds past the king have no letter and stay zero, since a USI drop names an unpromoted piece and
// board moves name none.
constexpr char USI_LETTER[KIND_NB] = {0, 'P', 'L', 'N', 'S', 'B', 'R', 'G', 'K'};
constexpr const char* CSA_NAME[KIND_NB] = {"",   "FU", "KY", "KE", "GI", "KA", "HI", "KI",
                                           "OU", "TO", "NY", "NK", "NG", "UM", "RY"};
// KIF move text names the piece before the move; both kings are 玉.
constexpr const char* KIF_NAME[KIND_NB] = {"",   "歩", "香", "桂", "銀", "角", "飛", "金",
                                           "玉", "と", "成香", "成桂", "成銀", "馬", "龍"};
// One character per piece on the diagram.
constexpr const char* BOD_NAME[KIND_NB] = {"",   "歩", "香", "桂", "銀", "角", "飛", "金",
                                           "玉", "と", "杏", "圭", "全", "馬", "龍"};
constexpr const char* FULLWIDTH_DIGIT[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
constexpr const char* KANJI_DIGIT[11] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

std::string usi_square(Square sq) {
  return std::string{char('0' + file_of(sq)), char('a' + rank_of(sq) - 1)};
}
std::string digits(Square sq) { return std::string{char('0' + file_of(sq)), char('0' + rank_of(sq))}; }

// 1..18 in kanji: 二, 十, 十八.
std::string kanji_number(int n) {
  // Above ten the tens sign is followed by the rest: 18 gives 十 and then entry 8, 八.
  if (n <= 10) return KANJI_DIGIT[n];
  return std::string(KANJI_DIGIT[10]) + KANJI_DIGIT[n - 10];
}

std::string hand_line(const Position& pos, Color c) {
  static constexpr HandKind ORDER[] = {H_ROOK, H_BISHOP, H_GOLD, H_SILVER, H_KNIGHT, H_LANCE, H_PAWN};
  std::string line = c == BLACK ? "先手の持駒：" : "後手の持駒：";
  if (pos.hand(c).empty()) return line + "なし";
  for (HandKind hk : ORDER) {
    const int n = pos.hand_count(c, hk);
    if (n == 0) continue;
    line += BOD_NAME[HAND_KIND_TO_KIND[hk]];
    // A lone piece gets no number, so one rook is 飛 and three pawns are 歩三.
    if (n > 1) line += kanji_number(n);
    line += "　";
  }
  return line;
}

}  // namespace

std::string to_usi(Move m) {
  if (m.is_drop()) return std::string{USI_LETTER[kind_of(m.piece())], '*'} + usi_square(m.to());
  return usi_square(m.from()) + usi_square(m.to()) + (m.is_promotion() ? "+" : "");
}

std::string to_csa(Move m) {
  return (m.is_drop() ? std::string("00") : digits(m.from())) + digits(m.to()) + CSA_NAME[kind_of(m.piece_after())];
}

std::string to_kif(Move m, Move previous) {
  std::string s;
  // Move::none() has destination 0, which is also a real square, so it has to be ruled out before
  // the squares are compared.
  if (!previous.is_none() && previous.to() == m.to())
    s = "同　";
  else
    s = std::string(FULLWIDTH_DIGIT[file_of(m.to())]) + KANJI_DIGIT[rank_of(m.to())];
  s += KIF_NAME[kind_of(m.piece())];
  if (m.is_drop()) return s + "打";
  if (m.is_promotion()) s += "成";
  return s + "(" + digits(m.from()) + ")";
}

std::string to_bod(const Position& pos) {
  std::string s = hand_line(pos, WHITE) + "\n";
  s += "  ９ ８ ７ ６ ５ ４ ３ ２ １\n";
  s += "+---------------------------+\n";
  for (int rank = 1; rank <= 9; ++rank) {
    s += "|";
    for (int file = 9; file >= 1; --file) {
      const Piece p = pos.piece_on(make_square(file, rank));
      if (p == EMPTY) {
        s += " ・";
        continue;
      }
      s += color_of(p) == WHITE ? "v" : " ";
      s += BOD_NAME[kind_of(p)];
    }
    s += "|";
    s += KANJI_DIGIT[rank];
    s += "\n";
  }
  s += "+---------------------------+\n";
  s += hand_line(pos, BLACK);
  if (pos.side_to_move() == WHITE) s += "\n後手番";
  return s;
}

std::optional<std::string> parse_usi_move(const Position& pos, std::string_view text, Move& move) {
  auto file_ok = [](char c) { return c >= '1' && c <= '9'; };
  auto rank_ok = [](char c) { return c >= 'a' && c <= 'i'; };
  // Valid only after file_ok and rank_ok have passed: "7g" gives file 7 and rank 'g' - 'a' + 1 =
  // 7.
  auto square_at = [&](std::size_t i) { return make_square(text[i] - '0', text[i + 1] - 'a' + 1); };
  const std::string malformed = "USI形式の指し手として読めません: " + printable_text(text);

  bool drop = false, promote = false;
  Square from = SQ_NONE, to = SQ_NONE;
  PieceKind dropped = NO_KIND;
  if (text.size() == 4 && text[1] == '*') {
    // Stopping at GOLD leaves the king out, so "K*5e" is malformed; a lower-case letter matches
    // nothing either.
    for (int k = PAWN; k <= GOLD; ++k)
      if (USI_LETTER[k] == text[0]) dropped = PieceKind(k);
    if (dropped == NO_KIND || !file_ok(text[2]) || !rank_ok(text[3])) return malformed;
    drop = true;
    to = square_at(2);
  } else if (text.size() == 4 || (text.size() == 5 && text[4] == '+')) {
    if (!file_ok(text[0]) || !rank_ok(text[1]) || !file_ok(text[2]) || !rank_ok(text[3])) return malformed;
    from = square_at(0);
    to = square_at(2);
    promote = text.size() == 5;
  } else {
    return malformed;
  }

  MoveList legal;
  generate_legal_moves(pos, legal);
  for (Move m : legal) {
    if (m.to() != to || m.is_drop() != drop) continue;
    // The promotion flag must match exactly: a black pawn going 2b2a without "+" finds only the
    // promoting move in the list and is reported as not legal.
    if (drop ? kind_of(m.piece()) == dropped : (m.from() == from && m.is_promotion() == promote)) {
      move = m;
      return std::nullopt;
    }
  }
  return "合法手ではありません: " + printable_text(text);
}

}  // namespace shogi
