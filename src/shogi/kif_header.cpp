/*
 * Gathers the lines that precede the moves, one call of take() per line, and turns them into a
 * single start SFEN when start_sfen() is called after the last one. The small readers eat what
 * they recognise off the front of a string_view, so each continues where the one before stopped.
 * An optional string carries a message for the user, and nullopt means the line was accepted or
 * passed over.
 */
#include "shogi/kif_header.h"

#include <algorithm>

namespace shogi::record_reading {

namespace {

struct PieceName {
  std::string_view name;
  PieceKind kind;
};
// The first name that matches wins, so a name that begins another must stand after it.
constexpr PieceName PIECE_NAMES[] = {
    {"成香", PRO_LANCE}, {"成桂", PRO_KNIGHT}, {"成銀", PRO_SILVER}, {"歩", PAWN},      {"香", LANCE},
    {"桂", KNIGHT},      {"銀", SILVER},       {"金", GOLD},         {"角", BISHOP},    {"飛", ROOK},
    {"玉", KING},        {"王", KING},         {"と", PRO_PAWN},     {"杏", PRO_LANCE}, {"圭", PRO_KNIGHT},
    {"全", PRO_SILVER},  {"馬", HORSE},        {"龍", DRAGON},       {"竜", DRAGON},
};

constexpr std::string_view SPECIAL_MOVES[] = {
    "投了",     "中断",   "千日手", "詰み", "持将棋",   "切れ負け", "反則勝ち", "反則負け",
    "入玉勝ち", "不戦勝", "不戦敗", "不詰", "時間切れ", "宣言勝ち", "封じ手",   "詰",
};

// Kanji counts of a BOD hand: 二 to 十八.
int kanji_count(std::string_view s) {
  // A bare piece name means one piece.
  if (s.empty()) return 1;
  int n = 0;
  if (consume(s, "十")) n = 10;
  if (!s.empty()) {
    // "十八" gives 10 + 8 = 18 and "十" alone stays 10; "二十" fails because text is left after 二.
    const int d = consume_one_of(s, KANJI_DIGITS);
    if (d < 1 || !s.empty()) return -1;
    n += d;
  }
  return n;
}

// "飛　角　歩四　" or "なし": adds to the side's hand; false when an entry cannot be read.
bool read_bod_hand(std::string_view s, int hand[HAND_KIND_NB]) {
  s = trim(s);
  if (s == "なし" || s.empty()) return true;
  while (!s.empty()) {
    std::size_t end = 0;
    std::size_t w = 0;
    while (end < s.size() && !is_blank_at(s, end, w)) ++end;
    std::string_view entry = s.substr(0, end);
    s = trim(s.substr(end));
    const PieceKind k = consume_piece_name(entry);
    // A hand holds only unpromoted pieces and no king.
    if (k == NO_KIND || is_promoted_kind(k) || k == KING) return false;
    const int n = kanji_count(entry);
    if (n < 0) return false;
    hand[hand_kind_of(k)] += n;
  }
  return true;
}

// "| ・v飛 ・ ・ ・ ・ ・v角 ・|二": nine cells of a side mark and a piece (or ・).
bool read_bod_rank(std::string_view s, int rank, Setup& setup) {
  if (!consume(s, "|")) return false;
  // The diagram runs from file 9 on the left to file 1 on the right.
  for (int file = 9; file >= 1; --file) {
    Color c = BLACK;
    if (consume(s, "v") || consume(s, "V") || consume(s, "^")) {
      c = WHITE;
    } else if (!consume(s, " ")) {
      return false;
    }
    if (consume(s, "・")) {
      // A side mark belongs to a piece, so a marked empty cell makes the rank unreadable.
      if (c == WHITE) return false;
      setup.board[make_square(file, rank)] = EMPTY;
      continue;
    }
    const PieceKind k = consume_piece_name(s);
    if (k == NO_KIND) return false;
    setup.board[make_square(file, rank)] = make_piece(c, k);
  }
  // The rank's label after the closing bar is not looked at.
  return consume(s, "|");
}

// Handicaps that remove the upper player's pieces from the initial position; the upper player
// (後手) moves first.
struct Handicap {
  std::string_view name;
  std::string_view sfen;
};
// SFEN lists files 9 to 1, so 香落ち, ending in "n1", lacks the lance on file 1, and 右香落ち the one on
// file 9, the upper player's right.
constexpr Handicap HANDICAPS[] = {
    {"平手", INITIAL_SFEN},
    {"香落ち", "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {"右香落ち", "1nsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {"角落ち", "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {"飛車落ち", "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {"飛香落ち", "lnsgkgsn1/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {"二枚落ち", "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {"三枚落ち", "lnsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {"四枚落ち", "1nsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {"五枚落ち", "2sgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {"左五枚落ち", "1nsgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {"六枚落ち", "2sgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {"八枚落ち", "3gkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {"十枚落ち", "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
};

}  // namespace

PieceKind consume_piece_name(std::string_view& s) {
  for (const PieceName& p : PIECE_NAMES)
    if (consume(s, p.name)) return p.kind;
  return NO_KIND;
}

bool is_special_move(std::string_view token) {
  return std::find(std::begin(SPECIAL_MOVES), std::end(SPECIAL_MOVES), token) != std::end(SPECIAL_MOVES);
}

bool split_header(std::string_view line, std::string_view& key, std::string_view& value) {
  // The full-width colon, three bytes in UTF-8, is sought first, so an ASCII colon inside a value
  // such as a clock time does not split the line.
  std::size_t at = line.find("：");
  std::size_t width = 3;
  if (at == std::string_view::npos) at = line.find(':'), width = 1;
  if (at == std::string_view::npos) return false;
  key = trim(line.substr(0, at));
  value = trim(line.substr(at + width));
  return true;
}

std::optional<std::string> KifHeader::take(std::string_view l) {
  if (l.starts_with("|")) {
    if (!board_seen_) bod_ = Setup{}, board_seen_ = true;
    // The count is tested before the rank is read, so a tenth row is refused without touching the
    // board.
    if (ranks_read_ >= 9 || !read_bod_rank(l, ranks_read_ + 1, bod_))
      return "局面図の" + std::to_string(ranks_read_ + 1) + "段目を読めません: " + printable_text(l);
    ++ranks_read_;
    return std::nullopt;
  }
  if (l == "後手番" || l == "上手番") {
    white_first_ = true;
    return std::nullopt;
  }
  if (l == "先手番" || l == "下手番") {
    white_first_ = false;
    return std::nullopt;
  }
  std::string_view key, value;
  // Lines without a colon, such as the diagram's border, end here.
  if (!split_header(l, key, value)) return std::nullopt;
  if (key == "手合割") {
    const auto* h =
        std::find_if(std::begin(HANDICAPS), std::end(HANDICAPS), [&](const Handicap& x) { return x.name == value; });
    if (h != std::end(HANDICAPS)) {
      handicap_sfen_ = std::string(h->sfen);
    } else if (value != "その他") {
      return "手合割を読めません: " + printable_text(value);
    }
  } else if (key == "後手の持駒" || key == "上手の持駒" || key == "先手の持駒" || key == "下手の持駒") {
    const Color c = key == "後手の持駒" || key == "上手の持駒" ? WHITE : BLACK;
    // Hands may come before or after the board; whichever is met first resets the setup, and the
    // shared flag keeps the other from wiping it.
    if (!board_seen_) bod_ = Setup{}, board_seen_ = true;
    // 後手 and 上手 share one counter, as do 先手 and 下手, so a second hand line for a side is an error.
    if (hand_lines_[c]++ > 0 || !read_bod_hand(value, bod_.hands[c])) return "持駒を読めません: " + printable_text(l);
  } else if (key == "手番") {
    white_first_ = value == "後手" || value == "上手";
  }
  return std::nullopt;
}

std::optional<std::string> KifHeader::start_sfen(std::string& sfen) {
  // A diagram outranks a named handicap. The side to move is filled in only now, because its line
  // may come before the one that resets the setup; handicap SFENs carry their own side.
  if (board_seen_) {
    if (ranks_read_ != 9) return std::string("局面図の盤面が9段ありません");
    bod_.side = white_first_ ? WHITE : BLACK;
    sfen = bod_.sfen();
  } else if (handicap_sfen_) {
    sfen = *handicap_sfen_;
  } else {
    sfen = initial_setup().sfen();
  }
  return std::nullopt;
}

}  // namespace shogi::record_reading
