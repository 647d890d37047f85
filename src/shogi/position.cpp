#include "shogi/position.h"

#include <cassert>
#include <charconv>
#include <cstring>

#include "shogi/printable.h"
#include "shogi/zobrist.h"

namespace shogi {

namespace {

// SFEN letters by unpromoted kind (black's, upper case).
constexpr char KIND_LETTER[KIND_NB] = {0, 'P', 'L', 'N', 'S', 'B', 'R', 'G', 'K'};
// Japanese names by base kind, for reasons.
constexpr const char* KIND_NAME[KIND_NB] = {"", "歩", "香", "桂", "銀", "角", "飛", "金", "玉"};
constexpr const char* SIDE_NAME[COLOR_NB] = {"先手", "後手"};

PieceKind kind_from_letter(char upper) {
  for (int k = PAWN; k <= KING; ++k)
    if (KIND_LETTER[k] == upper) return PieceKind(k);
  return NO_KIND;
}

char to_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string square_text(Square sq) { return std::to_string(file_of(sq)) + std::to_string(rank_of(sq)); }

}  // namespace

Position::Position() { clear(); }

void Position::clear() {
  std::memset(board_, 0, sizeof board_);
  for (auto& b : by_color_) b = Bitboard();
  for (auto& b : by_kind_) b = Bitboard();
  hands_[BLACK] = hands_[WHITE] = Hand();
  king_sq_[BLACK] = king_sq_[WHITE] = SQ_NONE;
  side_ = BLACK;
  move_number_ = 1;
  board_key_ = hand_key_ = 0;
}

[[gnu::always_inline]] inline void Position::put_piece(Piece p, Square sq) {
  board_[sq] = uint8_t(p);
  const Bitboard b = Bitboard::square(sq);
  by_color_[color_of(p)] |= b;
  by_kind_[kind_of(p)] |= b;
  board_key_ ^= zobrist::psq(p, sq);
  if (kind_of(p) == KING) king_sq_[color_of(p)] = sq;
}

[[gnu::always_inline]] inline void Position::remove_piece(Square sq) {
  const Piece p = board_[sq];
  const Bitboard b = Bitboard::square(sq);
  by_color_[color_of(p)] ^= b;
  by_kind_[kind_of(p)] ^= b;
  board_key_ ^= zobrist::psq(p, sq);
  board_[sq] = EMPTY;
  if (kind_of(p) == KING) king_sq_[color_of(p)] = SQ_NONE;
}

void Position::set_side_to_move(Color c) {
  // The side value is toggled, so applying it without a real change would put the key out of step
  // with side_.
  if (c != side_) board_key_ ^= zobrist::side();
  side_ = c;
}

std::optional<std::string> Position::set_sfen(std::string_view sfen) {
  // Split into blank-separated fields.
  std::string_view fields[5];
  int n = 0;
  for (std::size_t i = 0; i < sfen.size();) {
    if (is_blank(sfen[i])) { ++i; continue; }
    std::size_t j = i;
    while (j < sfen.size() && !is_blank(sfen[j])) ++j;
    if (n == 5) return "SFENの項目が多すぎます: " + printable_text(sfen);
    fields[n++] = sfen.substr(i, j - i);
    i = j;
  }
  if (n == 0) return std::string("SFENが空です。");
  if (n < 3) return "SFENの項目が足りません（盤面 手番 持ち駒 [手数]）: " + printable_text(sfen);
  if (n > 4) return "SFENの項目が多すぎます: " + printable_text(sfen);

  Position pos;

  // Board: ranks 1..9 top to bottom, files 9..1 left to right.
  const std::string_view board = fields[0];
  // `file` is the next square to fill and reaches 0 when the rank is full. `promoted` marks a '+'
  // still waiting for its letter, which is why digits, '/', another '+' and the end of the field
  // all refuse it.
  int rank = 1, file = 9;
  bool promoted = false;
  for (std::size_t i = 0; i < board.size(); ++i) {
    const char ch = board[i];
    if (ch == '/') {
      if (promoted) return "盤面の'+'の後に駒がありません: " + printable_text(board);
      if (file != 0) return "盤面の" + std::to_string(rank) + "段目のマス数が9ではありません: " + printable_text(board);
      if (++rank > 9) return "盤面の段数が9を超えています: " + printable_text(board);
      file = 9;
    } else if (ch >= '1' && ch <= '9') {
      if (promoted) return "盤面の'+'の後に駒がありません: " + printable_text(board);
      file -= ch - '0';
      if (file < 0) return "盤面の" + std::to_string(rank) + "段目のマス数が9を超えています: " + printable_text(board);
    } else if (ch == '+') {
      if (promoted) return "盤面に'+'が続いています: " + printable_text(board);
      promoted = true;
    } else {
      const PieceKind k = kind_from_letter(to_upper(ch));
      if (k == NO_KIND) return "盤面に読めない文字があります: '" + printable_text(character_at(board, i)) + "'";
      if (file < 1) return "盤面の" + std::to_string(rank) + "段目のマス数が9を超えています: " + printable_text(board);
      if (promoted && !can_promote_kind(k)) return std::string("成れない駒に'+'が付いています: +") + ch;
      const Color c = is_lower(ch) ? WHITE : BLACK;
      pos.put_piece(make_piece(c, promoted ? promote_kind(k) : k), make_square(file, rank));
      promoted = false;
      --file;
    }
  }
  if (promoted) return "盤面の'+'の後に駒がありません: " + printable_text(board);
  // No '/' follows the last rank, so its width is checked here along with the number of ranks.
  if (rank != 9 || file != 0) return "盤面が9段9筋になっていません: " + printable_text(board);

  // Side to move.
  if (fields[1] == "b") pos.side_ = BLACK;
  else if (fields[1] == "w") pos.side_ = WHITE;
  else return "手番は b か w である必要があります: " + printable_text(fields[1]);
  // side_ was set directly, bypassing set_side_to_move, so the key needs its side value here; a
  // cleared position has black to move and none.
  if (pos.side_ == WHITE) pos.board_key_ ^= zobrist::side();

  // Hands: "-" or a sequence of [count]letter.
  const std::string_view hands = fields[2];
  if (hands != "-") {
    int count = 0;
    bool has_count = false;
    for (std::size_t i = 0; i < hands.size(); ++i) {
      const char ch = hands[i];
      if (is_digit(ch)) {
        if (!has_count && ch == '0') return "持ち駒の枚数が不正です: " + printable_text(hands);
        count = count * 10 + (ch - '0');
        has_count = true;
        // Testing after each digit also bounds the next multiplication, so a long run of digits
        // cannot overflow `count`.
        if (count > 18) return "持ち駒の枚数が多すぎます: " + printable_text(hands);
        continue;
      }
      const PieceKind k = kind_from_letter(to_upper(ch));
      if (k == NO_KIND) return "持ち駒に読めない文字があります: '" + printable_text(character_at(hands, i)) + "'";
      if (k == KING) return "持ち駒に玉は置けません: " + printable_text(hands);
      const Color c = is_lower(ch) ? WHITE : BLACK;
      const HandKind hk = hand_kind_of(k);
      const int add = has_count ? count : 1;
      if (pos.hands_[c].count(hk) + add > Hand::capacity(hk))
        return std::string("持ち駒の") + KIND_NAME[k] + "が多すぎます: " + printable_text(hands);
      pos.hands_[c].add(hk, add);
      // The hand key is a sum with one term per piece held, which lets a move add or subtract a
      // single term. Wraparound is harmless in unsigned arithmetic, since subtraction undoes it.
      pos.hand_key_ += zobrist::hand(c, hk) * uint64_t(add);
      count = 0;
      has_count = false;
    }
    if (has_count) return "持ち駒の枚数の後に駒がありません: " + printable_text(hands);
  }

  // Move number: optional, a positive integer.
  if (n == 4) {
    const std::string_view num = fields[3];
    int value = 0;
    const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), value);
    // The whole field must be consumed, so "12x" fails; "-3" parses and is caught by the test for
    // values below 1, and a number too large for int sets ec.
    if (ec != std::errc() || end != num.data() + num.size() || value < 1)
      return "手数は正の整数である必要があります: " + printable_text(num);
    pos.move_number_ = value;
  }

  if (auto reason = pos.check_reachable()) return reason;
  *this = pos;
  return std::nullopt;
}

// Refuses what no game can produce: too many pieces of a kind, a second king, a piece left
// where it could never move again, two unpromoted pawns of one side in a file.
std::optional<std::string> Position::check_reachable() const {
  int total[HAND_KIND_NB] = {};
  int kings[COLOR_NB] = {};
  for (Square sq = 0; sq < SQ_NB; ++sq) {
    const Piece p = board_[sq];
    if (p == EMPTY) continue;
    const PieceKind k = kind_of(p);
    const Color c = color_of(p);
    if (k == KING) {
      ++kings[c];
      continue;
    }
    ++total[hand_kind_of(k)];
    // Rank 1 here is the far edge as side c sees it, so a white pawn on rank 9 has rel 1 and is
    // refused. Promoted kinds pass.
    const int rel = relative_rank(c, rank_of(sq));
    if (((k == PAWN || k == LANCE) && rel == 1) || (k == KNIGHT && rel <= 2))
      return std::string("行き所のない駒があります: ") + SIDE_NAME[c] + KIND_NAME[k] + " " + square_text(sq);
  }
  for (int c = 0; c < COLOR_NB; ++c) {
    // Having no king is accepted; king_sq_ then stays SQ_NONE, which checkers() handles.
    if (kings[c] > 1) return std::string(SIDE_NAME[c]) + "の玉が2枚以上あります。";
    for (int k = 0; k < HAND_KIND_NB; ++k) total[k] += hands_[c].count(HandKind(k));
  }
  for (int k = 0; k < HAND_KIND_NB; ++k)
    if (total[k] > SET_COUNT[k])
      return std::string(KIND_NAME[HAND_KIND_TO_KIND[k]]) + "の枚数が多すぎます（盤上と持ち駒で" +
             std::to_string(total[k]) + "枚、上限" + std::to_string(SET_COUNT[k]) + "枚）";
  // A tokin is a different kind and does not count towards two pawns in a file.
  for (int c = 0; c < COLOR_NB; ++c)
    for (int f = 1; f <= 9; ++f)
      if ((pieces(Color(c), PAWN) & file_mask(f)).more_than_one())
        return std::string("二歩です: ") + SIDE_NAME[c] + "の歩が" + std::to_string(f) + "筋に2枚あります。";
  return std::nullopt;
}

std::string Position::sfen() const {
  std::string s;
  for (int rank = 1; rank <= 9; ++rank) {
    int empties = 0;
    for (int file = 9; file >= 1; --file) {
      const Piece p = board_[make_square(file, rank)];
      if (p == EMPTY) {
        ++empties;
        continue;
      }
      // Empty squares are written as one digit when a piece or the rank's end is reached: a white
      // rook on file 8 and a white bishop on file 2 give "1r5b1".
      if (empties) s += char('0' + empties);
      empties = 0;
      const PieceKind k = kind_of(p);
      if (is_promoted_kind(k)) s += '+';
      const char letter = KIND_LETTER[base_kind(k)];
      s += color_of(p) == WHITE ? char(letter - 'A' + 'a') : letter;
    }
    if (empties) s += char('0' + empties);
    if (rank < 9) s += '/';
  }
  s += side_ == BLACK ? " b " : " w ";
  static constexpr HandKind ORDER[] = {H_ROOK, H_BISHOP, H_GOLD, H_SILVER, H_KNIGHT, H_LANCE, H_PAWN};
  const std::size_t before = s.size();
  for (int c = 0; c < COLOR_NB; ++c)
    for (HandKind hk : ORDER) {
      const int n = hands_[c].count(hk);
      if (n == 0) continue;
      if (n > 1) s += std::to_string(n);
      const char letter = KIND_LETTER[HAND_KIND_TO_KIND[hk]];
      s += c == WHITE ? char(letter - 'A' + 'a') : letter;
    }
  if (s.size() == before) s += '-';
  s += ' ';
  s += std::to_string(move_number_);
  return s;
}

Bitboard Position::attackers_to(Color c, Square sq, Bitboard occupied) const {
  // A piece of colour c on s attacks sq exactly when a piece of the other colour on sq
  // would attack s with the same step pattern. A slider's attack lies on its empty-board
  // lines: the blockers are looked at only when a slider of c stands on them.
  const Color them = opposite(c);
  const Bitboard mine = by_color_[c];
  const Bitboard kings_like = by_kind_[KING] | by_kind_[HORSE] | by_kind_[DRAGON];
  Bitboard attackers = (((step_attacks(them, PAWN, sq) & by_kind_[PAWN]) |
                         (step_attacks(them, KNIGHT, sq) & by_kind_[KNIGHT]) |
                         (step_attacks(them, SILVER, sq) & by_kind_[SILVER]) | (king_attacks(sq) & kings_like)) &
                        mine) |
                       (step_attacks(them, GOLD, sq) & gold_movers(c));
  const Bitboard lances = by_kind_[LANCE] & mine;
  if (lance_ray(them, sq) & lances) attackers |= lance_attacks(them, sq, occupied) & lances;
  const Bitboard bishops = (by_kind_[BISHOP] | by_kind_[HORSE]) & mine;
  if (bishop_rays(sq) & bishops) attackers |= bishop_attacks(sq, occupied) & bishops;
  const Bitboard rooks = (by_kind_[ROOK] | by_kind_[DRAGON]) & mine;
  if (rook_rays(sq) & rooks) attackers |= rook_attacks(sq, occupied) & rooks;
  return attackers;
}

bool Position::attacked(Color c, Square sq, Bitboard occupied) const {
  // attackers_to(c, sq, occupied) is not empty: the cheap steps first, then each slider.
  const Color them = opposite(c);
  const Bitboard mine = by_color_[c];
  if (((step_attacks(them, PAWN, sq) & by_kind_[PAWN]) | (step_attacks(them, KNIGHT, sq) & by_kind_[KNIGHT]) |
       (step_attacks(them, SILVER, sq) & by_kind_[SILVER]) |
       (king_attacks(sq) & (by_kind_[KING] | by_kind_[HORSE] | by_kind_[DRAGON]))) &
      mine)
    return true;
  if (step_attacks(them, GOLD, sq) & gold_movers(c)) return true;
  const Bitboard lances = by_kind_[LANCE] & mine;
  if ((lance_ray(them, sq) & lances) && (lance_attacks(them, sq, occupied) & lances)) return true;
  const Bitboard bishops = (by_kind_[BISHOP] | by_kind_[HORSE]) & mine;
  if ((bishop_rays(sq) & bishops) && (bishop_attacks(sq, occupied) & bishops)) return true;
  const Bitboard rooks = (by_kind_[ROOK] | by_kind_[DRAGON]) & mine;
  return (rook_rays(sq) & rooks) && (rook_attacks(sq, occupied) & rooks);
}

Bitboard Position::checkers() const {
  const Square ksq = king_sq_[side_];
  return ksq == SQ_NONE ? Bitboard() : attackers_to(opposite(side_), ksq);
}

Undo Position::make_move(Move m) {
  Undo undo;
  const Color us = side_;
  const Square to = m.to();
  if (m.is_drop()) {
    const HandKind hk = hand_kind_of(kind_of(m.piece()));
    hands_[us].remove(hk);
    hand_key_ -= zobrist::hand(us, hk);
    put_piece(m.piece(), to);
  } else {
    // remove_piece(to) for a capture, remove_piece(from), put_piece(arrived, to), with the
    // moved piece's two squares changed together.
    const Square from = m.from();
    const Piece moved = board_[from];
    const Piece captured = board_[to];
    const Piece arrived = m.is_promotion() ? moved + PROMOTE_OFFSET : moved;
    const Bitboard from_bb = Bitboard::square(from), to_bb = Bitboard::square(to);
    if (captured != EMPTY) {
      assert(kind_of(captured) != KING);
      const HandKind hk = hand_kind_of(kind_of(captured));
      by_color_[color_of(captured)] ^= to_bb;
      by_kind_[kind_of(captured)] ^= to_bb;
      board_key_ ^= zobrist::psq(captured, to);
      hands_[us].add(hk);
      hand_key_ += zobrist::hand(us, hk);
      undo.captured = captured;
    }
    by_color_[color_of(moved)] ^= from_bb;
    by_kind_[kind_of(moved)] ^= from_bb;
    by_color_[color_of(arrived)] |= to_bb;
    by_kind_[kind_of(arrived)] |= to_bb;
    board_key_ ^= zobrist::psq(moved, from) ^ zobrist::psq(arrived, to);
    board_[from] = EMPTY;
    board_[to] = uint8_t(arrived);
    if (kind_of(moved) == KING) king_sq_[color_of(moved)] = to;
  }
  side_ = opposite(us);
  board_key_ ^= zobrist::side();
  ++move_number_;
  return undo;
}

void Position::unmake_move(Move m, Undo undo) {
  const Color us = opposite(side_);
  side_ = us;
  board_key_ ^= zobrist::side();
  --move_number_;
  const Square to = m.to();
  if (m.is_drop()) {
    const HandKind hk = hand_kind_of(kind_of(m.piece()));
    remove_piece(to);
    hands_[us].add(hk);
    hand_key_ += zobrist::hand(us, hk);
  } else {
    // remove_piece(to), put_piece(moved, from), and put_piece(captured, to) for a capture.
    const Square from = m.from();
    const Piece arrived = board_[to];
    const Piece moved = m.piece();
    const Bitboard from_bb = Bitboard::square(from), to_bb = Bitboard::square(to);
    by_color_[color_of(arrived)] ^= to_bb;
    by_kind_[kind_of(arrived)] ^= to_bb;
    by_color_[color_of(moved)] |= from_bb;
    by_kind_[kind_of(moved)] |= from_bb;
    board_key_ ^= zobrist::psq(arrived, to) ^ zobrist::psq(moved, from);
    board_[from] = uint8_t(moved);
    board_[to] = EMPTY;
    if (kind_of(moved) == KING) king_sq_[color_of(moved)] = from;
    if (undo.captured != EMPTY) {
      const HandKind hk = hand_kind_of(kind_of(undo.captured));
      hands_[us].remove(hk);
      hand_key_ -= zobrist::hand(us, hk);
      put_piece(undo.captured, to);
    }
  }
}

bool Position::is_consistent() const {
  Position rebuilt;
  // board_ and hands_ are taken as given; the bitboards, king squares and keys rebuilt from them
  // must equal the stored ones. The move number is not compared.
  for (Square sq = 0; sq < SQ_NB; ++sq)
    if (board_[sq] != EMPTY) rebuilt.put_piece(board_[sq], sq);
  for (int c = 0; c < COLOR_NB; ++c)
    for (int k = 0; k < HAND_KIND_NB; ++k)
      rebuilt.hand_key_ += zobrist::hand(Color(c), HandKind(k)) * uint64_t(hands_[c].count(HandKind(k)));
  if (side_ == WHITE) rebuilt.board_key_ ^= zobrist::side();
  for (int c = 0; c < COLOR_NB; ++c)
    if (rebuilt.by_color_[c] != by_color_[c] || rebuilt.king_sq_[c] != king_sq_[c]) return false;
  for (int k = 0; k < KIND_NB; ++k)
    if (rebuilt.by_kind_[k] != by_kind_[k]) return false;
  return rebuilt.board_key_ == board_key_ && rebuilt.hand_key_ == hand_key_;
}

}  // namespace shogi
