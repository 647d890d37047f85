// KIF and KIFU: header lines (a handicap, or a BOD board with hands and the side to move),
// then one move line a ply; comments, bookmarks and "まで" lines are skipped, a special move
// ends the line, and 変化 branches are left out.

#include <algorithm>
#include <array>

#include "shogi/record.h"
#include "shogi/record_reading.h"

namespace shogi {

using namespace record_reading;

namespace {

// Piece names of KIF move text and of the BOD diagram; the one-character promoted forms and
// 王, 竜 are written by some programs.
struct PieceName {
  std::string_view name;
  PieceKind kind;
};
constexpr PieceName KIF_PIECES[] = {
    {"成香", PRO_LANCE}, {"成桂", PRO_KNIGHT}, {"成銀", PRO_SILVER}, {"歩", PAWN},      {"香", LANCE},
    {"桂", KNIGHT},      {"銀", SILVER},       {"金", GOLD},         {"角", BISHOP},    {"飛", ROOK},
    {"玉", KING},        {"王", KING},         {"と", PRO_PAWN},     {"杏", PRO_LANCE}, {"圭", PRO_KNIGHT},
    {"全", PRO_SILVER},  {"馬", HORSE},        {"龍", DRAGON},       {"竜", DRAGON},
};

PieceKind consume_piece(std::string_view& s) {
  for (const PieceName& p : KIF_PIECES)
    if (consume(s, p.name)) return p.kind;
  return NO_KIND;
}

// Words that end a game's line in place of a move.
constexpr std::string_view KIF_SPECIAL_MOVES[] = {
    "投了",     "中断",   "千日手", "詰み", "持将棋",   "切れ負け", "反則勝ち", "反則負け",
    "入玉勝ち", "不戦勝", "不戦敗", "不詰", "時間切れ", "宣言勝ち", "封じ手",   "詰",
};

bool is_special_move(std::string_view token) {
  return std::find(std::begin(KIF_SPECIAL_MOVES), std::end(KIF_SPECIAL_MOVES), token) != std::end(KIF_SPECIAL_MOVES);
}

// "７六歩(77)", "同　歩(23)", "２二角成(88)", "３三桂不成(45)", "５五角打". No value when the text is
// not of that shape; `previous_to` is the square a "同" stands for.
std::optional<NamedMove> parse_kif_move(std::string_view s, Square previous_to) {
  NamedMove named;
  if (consume(s, "同")) {
    if (previous_to == SQ_NONE) return std::nullopt;
    named.to = previous_to;
    while (consume(s, IDEOGRAPHIC_SPACE) || consume(s, " ")) {
    }
  } else {
    int file = consume_one_of(s, FULLWIDTH_DIGITS);
    if (file < 0 && !s.empty() && s[0] >= '1' && s[0] <= '9') file = s[0] - '0', s.remove_prefix(1);
    const int rank = consume_one_of(s, KANJI_DIGITS);
    if (file < 1 || rank < 1) return std::nullopt;
    named.to = make_square(file, rank);
  }
  named.kind = consume_piece(s);
  if (named.kind == NO_KIND) return std::nullopt;
  bool drop = false;
  if (consume(s, "不成") || consume(s, "生")) {
  } else if (consume(s, "成")) {
    named.promote = true;
  } else if (consume(s, "打")) {
    drop = true;
  }
  if (consume(s, "(")) {
    if (drop || s.size() != 3 || s[2] != ')' || s[0] < '1' || s[0] > '9' || s[1] < '1' || s[1] > '9')
      return std::nullopt;
    named.from = make_square(s[0] - '0', s[1] - '0');
    return named;
  }
  // Without a source the move is a drop, whether or not it says 打.
  if (!s.empty() || named.promote || is_promoted_kind(named.kind) || named.kind == KING) return std::nullopt;
  return named;
}

// Kanji counts of a BOD hand: 二 to 十八.
int kanji_count(std::string_view s) {
  if (s.empty()) return 1;
  int n = 0;
  if (consume(s, "十")) n = 10;
  if (!s.empty()) {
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
    const PieceKind k = consume_piece(entry);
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
  for (int file = 9; file >= 1; --file) {
    Color c = BLACK;
    if (consume(s, "v") || consume(s, "V") || consume(s, "^")) {
      c = WHITE;
    } else if (!consume(s, " ")) {
      return false;
    }
    if (consume(s, "・")) {
      if (c == WHITE) return false;
      setup.board[make_square(file, rank)] = EMPTY;
      continue;
    }
    const PieceKind k = consume_piece(s);
    if (k == NO_KIND) return false;
    setup.board[make_square(file, rank)] = make_piece(c, k);
  }
  return consume(s, "|");
}

// Handicaps that remove the upper player's pieces from the initial position; the upper player
// (後手) moves first.
struct Handicap {
  std::string_view name;
  std::string_view sfen;
};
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

// A header line "key：value" split at its first full-width (or ASCII) colon.
bool split_header(std::string_view line, std::string_view& key, std::string_view& value) {
  std::size_t at = line.find("：");
  std::size_t width = 3;
  if (at == std::string_view::npos) at = line.find(':'), width = 1;
  if (at == std::string_view::npos) return false;
  key = trim(line.substr(0, at));
  value = trim(line.substr(at + width));
  return true;
}

}  // namespace

RecordResult read_kif(std::string_view text) {
  LineBuilder line(RecordFormat::KIF);
  Setup setup = initial_setup();
  std::optional<std::string> handicap_sfen;
  bool board_seen = false;
  int ranks_read = 0;
  bool white_first = false;
  int hand_lines[COLOR_NB] = {0, 0};
  Setup bod;  // the diagram's board, hands and side

  auto begin_moves = [&]() -> std::optional<std::string> {
    if (line.started()) return std::nullopt;
    std::string sfen;
    if (board_seen) {
      if (ranks_read != 9) return std::string("局面図の盤面が9段ありません");
      bod.side = white_first ? WHITE : BLACK;
      sfen = bod.sfen();
    } else if (handicap_sfen) {
      sfen = *handicap_sfen;
    } else {
      sfen = setup.sfen();
    }
    return line.start(sfen);
  };

  for (std::string_view raw : lines_of(text)) {
    const std::string_view l = trim(raw);
    if (l.empty()) continue;
    // Comments, bookmarks, the closing "まで…" line and the file's own header line.
    if (l.starts_with("*") || l.starts_with("#") || l.starts_with("&") || l.starts_with("まで")) continue;
    if (l.starts_with("変化")) {
      // Branches follow the main line: the main line is complete here.
      if (line.started()) line.record().variations_skipped = true;
      break;
    }
    if (starts_with_digit(l)) {
      if (auto reason = begin_moves()) return error(*reason);
      std::size_t i = 0;
      std::size_t number = 0;
      while (i < l.size() && l[i] >= '0' && l[i] <= '9') {
        if (number < 100000) number = number * 10 + std::size_t(l[i] - '0');
        ++i;
      }
      std::string_view rest = trim(l.substr(i));
      std::size_t end = rest.find_first_of(" \t");
      std::string_view token = rest.substr(0, end);
      // "同 歩(23)": the same-square mark written with an ASCII blank.
      if (token == "同" && end != std::string_view::npos) {
        const std::string_view after = trim(rest.substr(end));
        const std::size_t next = after.find_first_of(" \t");
        token = std::string_view(rest.data(), std::size_t(after.data() - rest.data()) + after.substr(0, next).size());
      }
      if (!token.empty() && token.back() == '+') token.remove_suffix(1);  // the branch mark
      if (is_special_move(token)) break;
      if (line.record().moves.size() >= MAX_RECORD_MOVES) return error(too_many_moves());
      const std::size_t n = line.next_ply();
      if (number != n) return error(ply_unreadable(n, l));
      const std::optional<NamedMove> named = parse_kif_move(token, line.previous_to());
      if (!named) return error(ply_unreadable(n, token));
      if (auto reason = line.play(*named, token)) return error(*reason);
      continue;
    }
    if (line.started()) continue;  // other lines among the moves carry nothing we need
    if (l.starts_with("|")) {
      if (!board_seen) bod = Setup{}, board_seen = true;
      if (ranks_read >= 9 || !read_bod_rank(l, ranks_read + 1, bod))
        return error("局面図の" + std::to_string(ranks_read + 1) + "段目を読めません: " + printable_text(l));
      ++ranks_read;
      continue;
    }
    if (l == "後手番" || l == "上手番") {
      white_first = true;
      continue;
    }
    if (l == "先手番" || l == "下手番") {
      white_first = false;
      continue;
    }
    std::string_view key, value;
    if (!split_header(l, key, value)) continue;
    if (key == "手合割") {
      const auto* h =
          std::find_if(std::begin(HANDICAPS), std::end(HANDICAPS), [&](const Handicap& x) { return x.name == value; });
      if (h != std::end(HANDICAPS)) {
        handicap_sfen = std::string(h->sfen);
      } else if (value != "その他") {
        return error("手合割を読めません: " + printable_text(value));
      }
    } else if (key == "後手の持駒" || key == "上手の持駒" || key == "先手の持駒" || key == "下手の持駒") {
      const Color c = key == "後手の持駒" || key == "上手の持駒" ? WHITE : BLACK;
      if (!board_seen) bod = Setup{}, board_seen = true;
      if (hand_lines[c]++ > 0 || !read_bod_hand(value, bod.hands[c]))
        return error("持駒を読めません: " + printable_text(l));
    } else if (key == "手番") {
      white_first = value == "後手" || value == "上手";
    }
  }
  if (!line.started() && board_seen && ranks_read != 9) return error("局面図の盤面が9段ありません");
  if (!line.started()) return error("指し手がありません");
  return line.finish();
}

}  // namespace shogi
