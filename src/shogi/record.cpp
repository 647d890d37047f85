#include "shogi/record.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi/printable.h"

namespace shogi {

namespace {

constexpr std::string_view INITIAL_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
constexpr std::string_view IDEOGRAPHIC_SPACE = "\u3000";

// ---- Text helpers: the readers see UTF-8 text and only ever cut it at ASCII bytes or at the
// start of a character they matched. ----

bool is_blank_at(std::string_view s, std::size_t i, std::size_t& width) {
  if (s[i] == ' ' || s[i] == '\t') return width = 1, true;
  if (s.substr(i, 3) == IDEOGRAPHIC_SPACE) return width = 3, true;
  return false;
}

std::string_view trim(std::string_view s) {
  std::size_t w = 0;
  while (!s.empty() && is_blank_at(s, 0, w)) s.remove_prefix(w);
  for (;;) {
    if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
      s.remove_suffix(1);
    } else if (s.size() >= 3 && s.substr(s.size() - 3) == IDEOGRAPHIC_SPACE) {
      s.remove_suffix(3);
    } else {
      return s;
    }
  }
}

// Lines at LF, CR LF or CR; a UTF-8 byte order mark before the first is dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool consume(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// The index of `s`'s prefix in `names`, consumed; -1 when none matches.
template <std::size_t N>
int consume_one_of(std::string_view& s, const std::array<std::string_view, N>& names) {
  for (std::size_t i = 0; i < N; ++i)
    if (!names[i].empty() && consume(s, names[i])) return int(i);
  return -1;
}

constexpr std::array<std::string_view, 10> FULLWIDTH_DIGITS = {"０", "１", "２", "３", "４",
                                                               "５", "６", "７", "８", "９"};
constexpr std::array<std::string_view, 10> KANJI_DIGITS = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

RecordError error(std::string reason) { return RecordError{std::move(reason)}; }

std::string ply_unreadable(std::size_t n, std::string_view text) {
  return std::to_string(n) + "手目を読めません: " + printable_text(text);
}
std::string ply_illegal(std::size_t n, std::string_view text) {
  return std::to_string(n) + "手目 " + printable_text(text) + " は指せません";
}
std::string too_many_moves() { return "指し手が" + std::to_string(MAX_RECORD_MOVES) + "手を超えています"; }

// The start position as the program's problems allow it: readable SFEN, one king a side, and
// nothing that no game could reach.
std::optional<std::string> set_start(Position& pos, const std::string& sfen) {
  int kings[2] = {0, 0};
  for (std::size_t i = 0; i < sfen.size() && sfen[i] != ' '; ++i) {
    if (sfen[i] == 'K') ++kings[BLACK];
    if (sfen[i] == 'k') ++kings[WHITE];
  }
  if (kings[BLACK] != 1 || kings[WHITE] != 1)
    return "開始局面には双方ちょうど1枚の玉が必要です（先手" + std::to_string(kings[BLACK]) + "枚、後手" +
           std::to_string(kings[WHITE]) + "枚）";
  if (auto reason = pos.set_sfen(sfen)) return "開始局面が正しくありません: " + *reason;
  return std::nullopt;
}

// What a record's move line names; the reader finds the legal move that fits it.
struct NamedMove {
  Square to = SQ_NONE;
  Square from = SQ_NONE;     // SQ_NONE for a drop
  PieceKind kind = NO_KIND;  // the piece before the move, or the piece dropped
  bool promote = false;
};

// A start where the side not to move stands in check lets the move list take a king, which no
// game can play: a record may not.
bool takes_king(const Position& pos, Move m) {
  return !m.is_drop() && pos.piece_on(m.to()) != EMPTY && kind_of(pos.piece_on(m.to())) == KING;
}

std::optional<Move> find_legal(const Position& pos, const NamedMove& named) {
  MoveList legal;
  generate_legal_moves(pos, legal);
  for (const Move m : legal) {
    if (m.to() != named.to || takes_king(pos, m)) continue;
    if (named.from == SQ_NONE) {
      if (m.is_drop() && kind_of(m.piece()) == named.kind) return m;
    } else if (!m.is_drop() && m.from() == named.from && m.is_promotion() == named.promote &&
               kind_of(m.piece()) == named.kind) {
      return m;
    }
  }
  return std::nullopt;
}

// ---- SFEN building from a board and hands ----

struct Setup {
  std::array<Piece, SQ_NB> board{};
  int hands[COLOR_NB][HAND_KIND_NB] = {};
  Color side = BLACK;

  std::string sfen() const {
    static constexpr char LETTER[KIND_NB] = {0, 'P', 'L', 'N', 'S', 'B', 'R', 'G', 'K', 'P', 'L', 'N', 'S', 'B', 'R'};
    std::string s;
    for (int rank = 1; rank <= 9; ++rank) {
      int empty = 0;
      for (int file = 9; file >= 1; --file) {
        const Piece p = board[make_square(file, rank)];
        if (p == EMPTY) {
          ++empty;
          continue;
        }
        if (empty) s += char('0' + empty), empty = 0;
        if (is_promoted_kind(kind_of(p))) s += '+';
        const char c = LETTER[kind_of(p)];
        s += color_of(p) == WHITE ? char(c - 'A' + 'a') : c;
      }
      if (empty) s += char('0' + empty);
      if (rank < 9) s += '/';
    }
    s += side == BLACK ? " b " : " w ";
    static constexpr HandKind ORDER[] = {H_ROOK, H_BISHOP, H_GOLD, H_SILVER, H_KNIGHT, H_LANCE, H_PAWN};
    std::string hand;
    for (const Color c : {BLACK, WHITE}) {
      for (const HandKind k : ORDER) {
        const int n = hands[c][k];
        if (n <= 0) continue;
        if (n > 1) hand += std::to_string(n);
        const char letter = LETTER[HAND_KIND_TO_KIND[k]];
        hand += c == WHITE ? char(letter - 'A' + 'a') : letter;
      }
    }
    return s + (hand.empty() ? "-" : hand) + " 1";
  }
};

Setup initial_setup() {
  Position pos;
  pos.set_sfen(INITIAL_SFEN);
  Setup s;
  for (Square sq = 0; sq < SQ_NB; ++sq) s.board[sq] = pos.piece_on(sq);
  return s;
}

// ---- KIF ----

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

// Plays the moves as they are read: every move is checked in the position it is played from.
class LineBuilder {
 public:
  explicit LineBuilder(RecordFormat format) { record_.format = format; }
  GameRecord& record() { return record_; }
  Position& position() { return position_; }
  std::optional<std::string> start(const std::string& sfen) {
    if (auto reason = set_start(record_.start, sfen)) return reason;
    position_ = record_.start;
    started_ = true;
    return std::nullopt;
  }
  bool started() const { return started_; }
  std::size_t next_ply() const { return record_.moves.size() + 1; }
  Square previous_to() const { return record_.moves.empty() ? SQ_NONE : record_.moves.back().to(); }
  std::optional<std::string> play(const NamedMove& named, std::string_view text) {
    if (record_.moves.size() >= MAX_RECORD_MOVES) return too_many_moves();
    const std::optional<Move> m = find_legal(position_, named);
    if (!m) return ply_illegal(next_ply(), text);
    position_.make_move(*m);
    record_.moves.push_back(*m);
    return std::nullopt;
  }
  RecordResult finish() {
    if (record_.moves.empty()) return error("指し手がありません");
    return std::move(record_);
  }

 private:
  GameRecord record_;
  Position position_;
  bool started_ = false;
};

bool starts_with_digit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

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

// ---- CSA ----

namespace {

constexpr std::array<std::string_view, KIND_NB> CSA_PIECES = {"",   "FU", "KY", "KE", "GI", "KA", "HI", "KI",
                                                              "OU", "TO", "NY", "NK", "NG", "UM", "RY"};

PieceKind csa_kind(std::string_view s) {
  for (int k = PAWN; k < KIND_NB; ++k)
    if (CSA_PIECES[k] == s) return PieceKind(k);
  return NO_KIND;
}

bool digit_1_9(char c) { return c >= '1' && c <= '9'; }

// One "P+" or "P-" line: "00FU" in hand, "55KA" on the board, "00AL" every piece not yet placed.
bool read_csa_pieces(std::string_view s, Color c, Setup& setup, bool& all_rest) {
  if (s.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < s.size(); i += 4) {
    const std::string_view item = s.substr(i, 4);
    if (item == "00AL") {
      all_rest = true;
      int placed[HAND_KIND_NB] = {};
      for (Square sq = 0; sq < SQ_NB; ++sq)
        if (setup.board[sq] != EMPTY && kind_of(setup.board[sq]) != KING)
          ++placed[hand_kind_of(kind_of(setup.board[sq]))];
      for (int k = 0; k < HAND_KIND_NB; ++k) {
        const int rest = SET_COUNT[k] - placed[k] - setup.hands[BLACK][k] - setup.hands[WHITE][k];
        if (rest > 0) setup.hands[c][k] += rest;
      }
      continue;
    }
    const PieceKind k = csa_kind(item.substr(2));
    if (k == NO_KIND) return false;
    if (item.substr(0, 2) == "00") {
      if (is_promoted_kind(k) || k == KING) return false;
      ++setup.hands[c][hand_kind_of(k)];
    } else if (digit_1_9(item[0]) && digit_1_9(item[1])) {
      setup.board[make_square(item[0] - '0', item[1] - '0')] = make_piece(c, k);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

RecordResult read_csa(std::string_view text) {
  LineBuilder line(RecordFormat::CSA);
  Setup setup;  // an empty board: "PI" or "P1".."P9" fill it
  bool position_given = false;
  bool ended = false;
  for (std::string_view raw : lines_of(text)) {
    if (ended) break;
    std::string_view l = trim(raw);
    if (l.empty() || l.starts_with("'")) continue;
    // Several statements may share a line, separated by commas.
    while (!l.empty() && !ended) {
      const std::size_t comma = l.find(',');
      const std::string_view st = trim(l.substr(0, comma));
      l = comma == std::string_view::npos ? std::string_view() : l.substr(comma + 1);
      if (st.empty() || st[0] == 'V' || st[0] == 'N' || st[0] == '$' || st[0] == 'T') continue;
      if (st[0] == '%') {
        ended = true;
        break;
      }
      const auto bad_position = [&] { return error("開始局面を読めません: " + printable_text(st)); };
      if (st[0] == 'P') {
        if (line.started()) return bad_position();
        position_given = true;
        if (st.starts_with("PI")) {
          setup = initial_setup();
          for (std::size_t i = 2; i < st.size(); i += 4) {
            const std::string_view item = st.substr(i, 4);
            if (item.size() != 4 || !digit_1_9(item[0]) || !digit_1_9(item[1])) return bad_position();
            const Square sq = make_square(item[0] - '0', item[1] - '0');
            const PieceKind k = csa_kind(item.substr(2));
            if (k == NO_KIND || setup.board[sq] == EMPTY || kind_of(setup.board[sq]) != k) return bad_position();
            setup.board[sq] = EMPTY;
          }
        } else if (st.size() >= 2 && digit_1_9(st[1])) {
          const int rank = st[1] - '0';
          std::string cells(st.substr(2));
          if (cells.size() > 27) return bad_position();
          cells.resize(27, ' ');
          for (int f = 0; f < 9; ++f) {
            const std::string_view cell = std::string_view(cells).substr(std::size_t(f) * 3, 3);
            const Square sq = make_square(9 - f, rank);
            if (cell == " * " || cell == "   ") {
              setup.board[sq] = EMPTY;
              continue;
            }
            const PieceKind k = csa_kind(cell.substr(1));
            if ((cell[0] != '+' && cell[0] != '-') || k == NO_KIND) return bad_position();
            setup.board[sq] = make_piece(cell[0] == '+' ? BLACK : WHITE, k);
          }
        } else if (st.size() >= 2 && (st[1] == '+' || st[1] == '-')) {
          bool all_rest = false;
          if (!read_csa_pieces(st.substr(2), st[1] == '+' ? BLACK : WHITE, setup, all_rest)) return bad_position();
        } else {
          return bad_position();
        }
        continue;
      }
      if (st == "+" || st == "-") {
        if (line.started()) return error(ply_unreadable(line.next_ply(), st));
        if (!position_given) setup = initial_setup();
        setup.side = st == "+" ? BLACK : WHITE;
        position_given = true;
        if (auto reason = line.start(setup.sfen())) return error(*reason);
        continue;
      }
      if (st[0] == '+' || st[0] == '-') {
        if (!line.started()) {
          // Moves without a side-to-move line: the position given, or the initial one.
          if (!position_given) setup = initial_setup();
          setup.side = st[0] == '+' ? BLACK : WHITE;
          if (auto reason = line.start(setup.sfen())) return error(*reason);
        }
        if (line.record().moves.size() >= MAX_RECORD_MOVES) return error(too_many_moves());
        const std::size_t n = line.next_ply();
        const PieceKind after = st.size() == 7 ? csa_kind(st.substr(5)) : NO_KIND;
        if (after == NO_KIND || !digit_1_9(st[3]) || !digit_1_9(st[4]) ||
            !((st[1] == '0' && st[2] == '0') || (digit_1_9(st[1]) && digit_1_9(st[2]))))
          return error(ply_unreadable(n, st));
        const Color mover = st[0] == '+' ? BLACK : WHITE;
        if (mover != line.position().side_to_move()) return error(ply_illegal(n, st));
        NamedMove named;
        named.to = make_square(st[3] - '0', st[4] - '0');
        if (st[1] == '0') {
          named.kind = after;
        } else {
          named.from = make_square(st[1] - '0', st[2] - '0');
          const Piece moving = line.position().piece_on(named.from);
          // The piece is named as it stands after the move: a change of kind is a promotion.
          named.promote = moving != EMPTY && kind_of(moving) != after;
          named.kind = named.promote ? base_kind(after) : after;
          if (named.promote && (is_promoted_kind(kind_of(moving)) || promote_kind(kind_of(moving)) != after))
            return error(ply_illegal(n, st));
        }
        if (auto reason = line.play(named, st)) return error(*reason);
        continue;
      }
      if (line.started()) return error(ply_unreadable(line.next_ply(), st));
      return error("CSA形式として読めない行があります: " + printable_text(st));
    }
  }
  if (!line.started()) return error("指し手がありません");
  return line.finish();
}

// ---- USI ----

RecordResult read_usi_record(std::string_view text) {
  std::string_view found;
  for (std::string_view raw : lines_of(text)) {
    const std::string_view l = trim(raw);
    if (l.empty()) continue;
    if (!found.empty()) return error("USI形式の棋譜は1行です: " + printable_text(l));
    found = l;
  }
  std::vector<std::string_view> tokens;
  for (std::size_t i = 0; i < found.size();) {
    while (i < found.size() && (found[i] == ' ' || found[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < found.size() && found[i] != ' ' && found[i] != '\t') ++i;
    if (i > start) tokens.push_back(found.substr(start, i - start));
  }
  std::size_t at = 0;
  if (at < tokens.size() && tokens[at] == "position") ++at;
  std::string sfen;
  if (at < tokens.size() && tokens[at] == "startpos") {
    sfen = INITIAL_SFEN;
    ++at;
  } else if (at < tokens.size() && tokens[at] == "sfen") {
    ++at;
    for (int field = 0; field < 4 && at < tokens.size() && tokens[at] != "moves"; ++field, ++at)
      sfen += (sfen.empty() ? "" : " ") + std::string(tokens[at]);
  } else {
    return error("USI形式の局面として読めません: " + printable_text(found));
  }
  if (at < tokens.size() && tokens[at] != "moves")
    return error("USI形式の局面として読めません: " + printable_text(found));
  LineBuilder line(RecordFormat::USI);
  if (auto reason = line.start(sfen)) return error(*reason);
  for (++at; at < tokens.size(); ++at) {
    if (line.record().moves.size() >= MAX_RECORD_MOVES) return error(too_many_moves());
    const std::size_t n = line.next_ply();
    Move m;
    if (auto reason = parse_usi_move(line.position(), tokens[at], m)) {
      // Text of a move that is not legal here, or text of no move at all.
      return error(reason->starts_with("合法手") ? ply_illegal(n, tokens[at]) : ply_unreadable(n, tokens[at]));
    }
    if (takes_king(line.position(), m)) return error(ply_illegal(n, tokens[at]));
    line.position().make_move(m);
    line.record().moves.push_back(m);
  }
  return line.finish();
}

// ---- Detection ----

namespace {

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool looks_like_kif(const std::vector<std::string_view>& lines) {
  for (std::string_view raw : lines) {
    const std::string_view l = trim(raw);
    if (l.starts_with("手合割") || l.starts_with("手数----") || l.starts_with("先手の持駒") ||
        l.starts_with("後手の持駒") || l.starts_with("開始日時") || l.starts_with("先手：") || l.starts_with("後手："))
      return true;
    if (starts_with_digit(l)) {
      std::size_t i = 0;
      while (i < l.size() && l[i] >= '0' && l[i] <= '9') ++i;
      std::string_view rest = trim(l.substr(i));
      if (rest.size() < l.size() - i && (consume_one_of(rest, FULLWIDTH_DIGITS) >= 0 || rest.starts_with("同")))
        return true;
    }
  }
  return false;
}

bool looks_like_csa(const std::vector<std::string_view>& lines) {
  for (std::string_view raw : lines) {
    const std::string_view l = trim(raw);
    if (l.empty() || l.starts_with("'")) continue;
    // The first statement decides.
    if (l.starts_with("V2") || l.starts_with("V1") || l.starts_with("N+") || l.starts_with("N-") ||
        l.starts_with("PI") || l.starts_with("P1") || l.starts_with("P+") || l.starts_with("P-") ||
        l.starts_with("$") || l == "+" || l == "-")
      return true;
    return (l[0] == '+' || l[0] == '-') && l.size() >= 7 && l[1] >= '0' && l[1] <= '9';
  }
  return false;
}

bool looks_like_usi(const std::vector<std::string_view>& lines) {
  for (std::string_view raw : lines) {
    const std::string_view l = trim(raw);
    if (l.empty()) continue;
    return l.starts_with("position ") || l.starts_with("startpos") || l.starts_with("sfen ") || l == "position";
  }
  return false;
}

}  // namespace

std::optional<RecordFormat> detect_record_format(std::string_view text, std::string_view extension) {
  const std::vector<std::string_view> lines = lines_of(text);
  std::vector<RecordFormat> fits;
  if (looks_like_usi(lines)) fits.push_back(RecordFormat::USI);
  if (looks_like_csa(lines)) fits.push_back(RecordFormat::CSA);
  if (looks_like_kif(lines)) fits.push_back(RecordFormat::KIF);
  if (fits.empty()) return std::nullopt;
  const std::string ext = lower_ascii(extension);
  std::optional<RecordFormat> hinted;
  if (ext == ".kif" || ext == ".kifu") hinted = RecordFormat::KIF;
  if (ext == ".csa") hinted = RecordFormat::CSA;
  if (ext == ".usi" || ext == ".sfen") hinted = RecordFormat::USI;
  if (hinted && std::find(fits.begin(), fits.end(), *hinted) != fits.end()) return hinted;
  return fits.front();
}

RecordResult read_record(std::string_view text, std::string_view extension) {
  const std::optional<RecordFormat> format = detect_record_format(text, extension);
  if (!format) return error("棋譜の形式（KIF、CSA、USI）が分かりません");
  switch (*format) {
    case RecordFormat::KIF:
      return read_kif(text);
    case RecordFormat::CSA:
      return read_csa(text);
    case RecordFormat::USI:
      return read_usi_record(text);
  }
  return error("棋譜の形式（KIF、CSA、USI）が分かりません");
}

// ---- KIF writer ----

namespace {

// Display columns: ASCII one, every other character two.
int columns(std::string_view s) {
  int n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) n += static_cast<unsigned char>(c) < 0x80 ? 1 : 2;
  return n;
}

}  // namespace

std::string write_kif(const Position& start, std::span<const Move> moves, std::string_view start_time) {
  std::string s = "#KIF version=2.0 encoding=Shift_JIS\n";
  s += "開始日時：" + std::string(start_time) + "\n";
  Position initial;
  initial.set_sfen(INITIAL_SFEN);
  if (start.key() == initial.key())
    s += "手合割：平手\n";
  else
    s += to_bod(start) + "\n";
  s += "手数----指手---------消費時間--\n";
  Move previous = Move::none();
  int n = 0;
  for (const Move m : moves) {
    // A declined promotion is written as a plain move, as common programs read it.
    const std::string text = to_kif(m, previous);
    char number[16];
    std::snprintf(number, sizeof number, "%4d ", ++n);
    s += number + text + std::string(std::size_t(std::max(1, 13 - columns(text))), ' ') + "( 0:00/00:00:00)\n";
    previous = m;
  }
  s += "まで" + std::to_string(moves.size()) + "手\n";
  return s;
}

}  // namespace shogi
