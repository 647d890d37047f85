#include "shogi/ki2_notation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "shogi/kif_header.h"
#include "shogi/move_refusal.h"
#include "shogi/movegen.h"
#include "shogi/record_reading.h"

namespace shogi {

using namespace record_reading;

namespace {

// The piece before the move, as KIF names it; both kings are 玉.
constexpr const char* PIECE_NAME[KIND_NB] = {"",   "歩", "香", "桂", "銀", "角", "飛", "金",
                                             "玉", "と", "成香", "成桂", "成銀", "馬", "龍"};

std::string square_text(Square sq) {
  return std::string(FULLWIDTH_DIGITS[file_of(sq)]) + std::string(KANJI_DIGITS[rank_of(sq)]);
}

// How a board move goes, seen from its mover: forward (上), sideways (寄) or back (引).
enum class Motion { UP, SIDEWAYS, BACK };

Motion motion_of(Color mover, Square from, Square to) {
  const int forward = mover == BLACK ? rank_of(from) - rank_of(to) : rank_of(to) - rank_of(from);
  return forward > 0 ? Motion::UP : forward < 0 ? Motion::BACK : Motion::SIDEWAYS;
}

// Straight ahead on its own file (直).
bool straight_up(Color mover, Square from, Square to) {
  return file_of(from) == file_of(to) && motion_of(mover, from, to) == Motion::UP;
}

// How far to the mover's right a square lies: black looks toward rank 1, so file 1 is on its
// right; white faces the other way.
int rightness(Color mover, Square sq) { return mover == BLACK ? -file_of(sq) : file_of(sq); }

enum class Side { RIGHT, LEFT };

// The squares among `from` lying furthest to the mover's `side`.
std::vector<Square> furthest(Color mover, const std::vector<Square>& from, Side side) {
  std::vector<Square> kept;
  int best = INT32_MIN;
  for (const Square sq : from) {
    const int r = side == Side::RIGHT ? rightness(mover, sq) : -rightness(mover, sq);
    if (r > best) best = r, kept.clear();
    if (r == best) kept.push_back(sq);
  }
  return kept;
}

// The squares from which a piece of `kind` can legally go to `to`, each once.
std::vector<Square> sources(const MoveList& legal, PieceKind kind, Square to) {
  std::vector<Square> from;
  for (const Move m : legal)
    if (!m.is_drop() && m.to() == to && kind_of(m.piece()) == kind &&
        std::find(from.begin(), from.end(), m.from()) == from.end())
      from.push_back(m.from());
  return from;
}

// The squares of the mover's pieces of `kind` that reach `to` by their movement, whether or not
// the move would leave the king attacked: a reader that does not look at pins must still be
// able to tell the moved piece from a pinned one.
std::vector<Square> reaching(const Position& pos, PieceKind kind, Square to) {
  const Color c = pos.side_to_move();
  Bitboard b = pos.attackers_to(c, to) & pos.pieces(c, kind);
  std::vector<Square> from;
  while (b) from.push_back(b.pop_lsb());
  return from;
}

bool has_move(const MoveList& legal, Square from, Square to, bool promote) {
  return std::any_of(legal.begin(), legal.end(), [&](Move m) {
    return !m.is_drop() && m.from() == from && m.to() == to && m.is_promotion() == promote;
  });
}

const char* motion_word(Motion w) { return w == Motion::UP ? "上" : w == Motion::BACK ? "引" : "寄"; }

// The fewest words that tell the mover's piece from the others that can reach the square:
// first how it moves, then 直, then where it stands, then both.
std::string telling_words(Color mover, Move m, const std::vector<Square>& from) {
  if (from.size() <= 1) return "";
  const Motion w = motion_of(mover, m.from(), m.to());
  std::vector<Square> same_motion;
  for (const Square sq : from)
    if (motion_of(mover, sq, m.to()) == w) same_motion.push_back(sq);
  if (same_motion.size() == 1) return motion_word(w);
  const PieceKind kind = kind_of(m.piece());
  if (kind != DRAGON && kind != HORSE && straight_up(mover, m.from(), m.to()) &&
      std::count_if(from.begin(), from.end(), [&](Square sq) { return straight_up(mover, sq, m.to()); }) == 1)
    return "直";
  for (const auto& [side, word] : {std::pair{Side::RIGHT, "右"}, std::pair{Side::LEFT, "左"}})
    if (furthest(mover, from, side) == std::vector<Square>{m.from()}) return word;
  for (const auto& [side, word] : {std::pair{Side::RIGHT, "右"}, std::pair{Side::LEFT, "左"}})
    if (furthest(mover, same_motion, side) == std::vector<Square>{m.from()}) return word + std::string(motion_word(w));
  return motion_word(w);  // no position of pieces needs more than the above
}

}  // namespace

std::string to_ki2(const Position& pos, Move m, Move previous) {
  std::string s = !previous.is_none() && previous.to() == m.to() ? "同　" : square_text(m.to());
  const PieceKind kind = kind_of(m.piece());
  s += PIECE_NAME[kind];
  MoveList legal;
  generate_legal_moves(pos, legal);
  const std::vector<Square> from = reaching(pos, kind, m.to());
  if (m.is_drop()) return from.empty() ? s : s + "打";
  s += telling_words(pos.side_to_move(), m, from);
  if (m.is_promotion()) return s + "成";
  if (has_move(legal, m.from(), m.to(), true)) s += "不成";
  return s;
}

std::string to_ki2_line(const Position& start, std::span<const Move> moves) {
  Position pos = start;
  std::string line;
  Move previous = Move::none();
  for (const Move m : moves) {
    if (!line.empty()) line += IDEOGRAPHIC_SPACE;
    line += pos.side_to_move() == BLACK ? "▲" : "△";
    line += to_ki2(pos, m, previous);
    pos.make_move(m);
    previous = m;
  }
  return line;
}

std::string write_ki2(const Position& start, std::span<const Move> moves, std::string_view start_time) {
  std::string s = "#KI2 version=2.0 encoding=Shift_JIS\n" + record_start_lines(start, start_time);
  constexpr std::size_t MOVES_PER_LINE = 8;
  Position pos = start;
  Move previous = Move::none();
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (i % MOVES_PER_LINE != 0) s += IDEOGRAPHIC_SPACE;
    s += pos.side_to_move() == BLACK ? "▲" : "△";
    s += to_ki2(pos, moves[i], previous);
    if (i % MOVES_PER_LINE == MOVES_PER_LINE - 1 || i + 1 == moves.size()) s += "\n";
    pos.make_move(moves[i]);
    previous = moves[i];
  }
  // No closing "まで{n}手" line: KI2 readers take what follows まで as the game's end, and an
  // unfinished game's end is no special move they know.
  return s;
}

namespace {

// What the text says beside the destination and the piece.
struct Ki2Words {
  std::optional<Motion> motion;  // 上 (行, 入), 寄, 引
  bool straight = false;         // 直
  std::optional<Side> side;      // 右, 左
  std::optional<bool> promote;   // 成: true; 不成, 生: false
  bool drop = false;             // 打
  std::string written;           // the words as written, for messages
};

// Digits of a square as people type them: full-width, ASCII or (for the rank) kanji.
int consume_digit(std::string_view& s, bool kanji_too) {
  if (!s.empty() && s[0] >= '1' && s[0] <= '9') {
    const int d = s[0] - '0';
    s.remove_prefix(1);
    return d;
  }
  const int full = consume_one_of(s, FULLWIDTH_DIGITS);
  if (full >= 1) return full;
  if (full == 0) return -1;
  if (!kanji_too) return -1;
  const int kanji = consume_one_of(s, KANJI_DIGITS);
  return kanji >= 1 ? kanji : -1;
}

// The words after the piece; why they cannot be read, when they cannot.
std::optional<std::string> read_words(std::string_view s, Ki2Words& w) {
  const std::string_view all = s;
  auto twice = [&](std::string_view word) { return "「" + std::string(word) + "」が二度あります。"; };
  while (!s.empty()) {
    const std::string_view before = s;
    if (consume(s, "右") || consume(s, "左")) {
      if (w.side) return twice(before.substr(0, 3));
      w.side = before.starts_with("右") ? Side::RIGHT : Side::LEFT;
    } else if (consume(s, "上") || consume(s, "行") || consume(s, "入") || consume(s, "寄") || consume(s, "引")) {
      if (w.motion) return twice(before.substr(0, 3));
      w.motion = before.starts_with("寄") ? Motion::SIDEWAYS : before.starts_with("引") ? Motion::BACK : Motion::UP;
    } else if (consume(s, "直")) {
      if (w.straight) return twice("直");
      w.straight = true;
    } else if (consume(s, "不成") || consume(s, "生") || consume(s, "成")) {
      if (w.promote) return std::string("「成」「不成」が二度あります。");
      w.promote = before.starts_with("成");
    } else if (consume(s, "打")) {
      if (w.drop) return twice("打");
      w.drop = true;
    } else {
      return "読めない文字「" + printable_text(character_at(s, 0)) + "」があります。";
    }
  }
  w.written = std::string(all);
  if (w.drop && (w.side || w.motion || w.straight || w.promote))
    return std::string("打つ手に動きの語や「成」は付けられません。");
  return std::nullopt;
}

// The sources left once the words are applied: how it moves first, then where it stands.
std::vector<Square> narrowed(Color mover, Square to, std::vector<Square> from, const Ki2Words& w) {
  std::erase_if(from, [&](Square sq) {
    return (w.motion && motion_of(mover, sq, to) != *w.motion) || (w.straight && !straight_up(mover, sq, to));
  });
  if (w.side) from = furthest(mover, from, *w.side);
  return from;
}

}  // namespace

std::variant<Move, std::string> read_ki2_move(const Position& pos, std::string_view text, Square previous_to) {
  std::string_view s = text;
  Square to = SQ_NONE;
  if (consume(s, "同")) {
    if (previous_to == SQ_NONE) return std::string("最初の手に「同」は使えません。");
    to = previous_to;
    while (consume(s, IDEOGRAPHIC_SPACE) || consume(s, " ")) {
    }
  } else {
    const int file = consume_digit(s, false);
    const int rank = file < 1 ? -1 : consume_digit(s, true);
    if (file < 1 || rank < 1) return std::string("移動先のマスを読めません。");
    to = make_square(file, rank);
    if (consume(s, "同")) {
      // "２四同歩": the square and 同 both, as some write it; they must agree.
      if (to != previous_to) return std::string("「同」が前の手の移動先と違います。");
    }
  }
  const PieceKind kind = consume_piece_name(s);
  if (kind == NO_KIND) {
    if (s.empty()) return std::string("駒の名前がありません。");
    return "読めない文字「" + printable_text(character_at(s, 0)) + "」があります。";
  }
  Ki2Words w;
  if (auto reason = read_words(s, w)) return *reason;

  MoveList legal;
  generate_legal_moves(pos, legal);
  // A start where the side not to move stands in check lets the move list take a king.
  if (pos.piece_on(to) != EMPTY && kind_of(pos.piece_on(to)) == KING) return square_text(to) + "の玉は取れません。";
  const std::string piece = PIECE_NAME[kind];
  const auto drop = std::find_if(legal.begin(), legal.end(),
                                 [&](Move m) { return m.is_drop() && m.to() == to && kind_of(m.piece()) == kind; });
  const std::vector<Square> all_from = sources(legal, kind, to);
  if (w.drop) {
    if (drop == legal.end())
      return piece + "を" + square_text(to) + "に打てません（" + why_not_playable(pos, SQ_NONE, to, kind, false) + "）。";
    return *drop;
  }
  // Without 打 a drop is meant only where no piece on the board can make the move.
  const bool plain = !w.side && !w.motion && !w.straight && !w.promote;
  if (all_from.empty() && drop != legal.end() && plain) return *drop;
  if (all_from.empty()) {
    // A piece of the kind that reaches the square but may not go there: say what stops it.
    const Color us = pos.side_to_move();
    for (Bitboard b = pos.pieces(us, kind); b;) {
      const Square from = b.pop_lsb();
      if (attacks_from(us, kind, from, pos.pieces()).test(to))
        return square_text(to) + "に動ける" + piece + "がありません（" + square_text(from) + "の" + piece + "：" +
               why_not_playable(pos, from, to, kind, w.promote.value_or(false)) + "）。";
    }
    const bool droppable = !is_promoted_kind(kind) && kind != KING;
    if (drop == legal.end() && plain && droppable && pos.hand_count(us, hand_kind_of(kind)) > 0)
      return square_text(to) + "に動ける" + piece + "がなく、打つこともできません（" +
             why_not_playable(pos, SQ_NONE, to, kind, false) + "）。";
    return square_text(to) + "に動ける" + piece + "がありません。";
  }
  const std::vector<Square> from = narrowed(pos.side_to_move(), to, all_from, w);
  const std::string named = square_text(to) + "に動ける" + piece;
  if (from.empty()) return named + "のうち「" + printable_text(w.written) + "」に当たるものがありません。";
  if (from.size() > 1) {
    if (!w.side && !w.motion && !w.straight)
      return named + "が" + std::to_string(from.size()) + "枚あります。右・左などを付けてください。";
    return "「" + printable_text(w.written) + "」では" + named + "を1枚に決められません。";
  }
  const Square source = from.front();
  const bool can_promote = has_move(legal, source, to, true);
  const bool can_stay = has_move(legal, source, to, false);
  if (w.promote == true && !can_promote) return "この" + piece + "は" + square_text(to) + "で成れません。";
  if (w.promote == false && !can_promote)
    return "この" + piece + "は" + square_text(to) + "で成れないので「不成」は付けません。";
  if (w.promote == false && !can_stay)
    return "この" + piece + "は" + square_text(to) + "で成らなければなりません。「成」を付けてください。";
  if (!w.promote && can_promote && can_stay)
    return std::string("成るか成らないかが書かれていません。「成」か「不成」を付けてください。");
  if (!w.promote && !can_stay)
    return "この" + piece + "は" + square_text(to) + "で成らなければなりません。「成」を付けてください。";
  const bool promote = w.promote.value_or(!can_stay);
  return *std::find_if(legal.begin(), legal.end(), [&](Move m) {
    return !m.is_drop() && m.from() == source && m.to() == to && m.is_promotion() == promote;
  });
}

}  // namespace shogi
