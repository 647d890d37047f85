#pragma once
// What the record readers share: text helpers over UTF-8 (cut only at ASCII bytes or at the
// start of a character they matched), the refusals' texts, the start position's checks, a
// board-and-hands builder of SFEN text, and the line of moves checked as it is read. For the
// readers' own units only.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shogi/game_record.h"
#include "shogi/move_refusal.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi/printable.h"

namespace shogi::record_reading {


inline constexpr std::string_view INITIAL_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
inline constexpr std::string_view IDEOGRAPHIC_SPACE = "\u3000";

// ---- Text helpers: the readers see UTF-8 text and only ever cut it at ASCII bytes or at the
// start of a character they matched. ----

inline bool is_blank_at(std::string_view s, std::size_t i, std::size_t& width) {
  if (s[i] == ' ' || s[i] == '\t') return width = 1, true;
  if (s.substr(i, 3) == IDEOGRAPHIC_SPACE) return width = 3, true;
  return false;
}

inline std::string_view trim(std::string_view s) {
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
inline std::vector<std::string_view> lines_of(std::string_view text) {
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

inline bool consume(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// The index of `s`'s prefix in `names`, consumed; -1 when none matches.
template <std::size_t N>
inline int consume_one_of(std::string_view& s, const std::array<std::string_view, N>& names) {
  for (std::size_t i = 0; i < N; ++i)
    if (!names[i].empty() && consume(s, names[i])) return int(i);
  return -1;
}

inline constexpr std::array<std::string_view, 10> FULLWIDTH_DIGITS = {"０", "１", "２", "３", "４",
                                                               "５", "６", "７", "８", "９"};
inline constexpr std::array<std::string_view, 10> KANJI_DIGITS = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

inline RecordError error(std::string reason) { return RecordError{std::move(reason)}; }

// `what` says which part of the text could not be read, or what shape it should have.
inline std::string ply_unreadable(std::size_t n, std::string_view text, std::string_view what) {
  return std::to_string(n) + "手目を読めません: " + printable_text(text) + "（" + std::string(what) + "）";
}
// `why` is the rule the move breaks (why_not_playable).
inline std::string ply_illegal(std::size_t n, std::string_view text, std::string_view why) {
  return std::to_string(n) + "手目 " + printable_text(text) + " は指せません（" + std::string(why) + "）";
}
inline std::string too_many_moves() { return "指し手が" + std::to_string(MAX_RECORD_MOVES) + "手を超えています"; }

// The start position as the program's problems allow it: readable SFEN, one king a side, and
// nothing that no game could reach.
inline std::optional<std::string> set_start(Position& pos, const std::string& sfen) {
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
inline bool takes_king(const Position& pos, Move m) {
  return !m.is_drop() && pos.piece_on(m.to()) != EMPTY && kind_of(pos.piece_on(m.to())) == KING;
}

inline std::optional<Move> find_legal(const Position& pos, const NamedMove& named) {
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

// The lines a written record starts with after its own first line: the start time, then
// "手合割：平手" for the initial position or else the start's BOD diagram.
inline std::string record_start_lines(const Position& start, std::string_view start_time) {
  std::string s = "開始日時：" + std::string(start_time) + "\n";
  Position initial;
  initial.set_sfen(INITIAL_SFEN);
  return s + (start.key() == initial.key() ? std::string("手合割：平手") : to_bod(start)) + "\n";
}

inline Setup initial_setup() {
  Position pos;
  pos.set_sfen(INITIAL_SFEN);
  Setup s;
  for (Square sq = 0; sq < SQ_NB; ++sq) s.board[sq] = pos.piece_on(sq);
  return s;
}

// What a trimmed line of a KIF or KI2 text is to the reader of its main line. Passed over: blank
// lines, comments ("*"), bookmarks ("&"), the file's own header line ("#"), the closing "まで…"
// line, and every line after a special move ended the main line. A "変化" line starts the
// branches, which follow the main line: the main line is complete there.
enum class KifLine { PASSED_OVER, BRANCHES, MAIN };

inline KifLine kif_line_kind(std::string_view l, bool main_line_ended) {
  if (l.starts_with("変化")) return KifLine::BRANCHES;
  if (l.empty() || main_line_ended || l.starts_with("*") || l.starts_with("#") || l.starts_with("&") ||
      l.starts_with("まで"))
    return KifLine::PASSED_OVER;
  return KifLine::MAIN;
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
    if (!m) return ply_illegal(next_ply(), text, why_not_playable(position_, named.from, named.to, named.kind, named.promote));
    position_.make_move(*m);
    record_.moves.push_back(*m);
    return std::nullopt;
  }
  // A move the reader found legal itself.
  std::optional<std::string> play_move(Move m) {
    if (record_.moves.size() >= MAX_RECORD_MOVES) return too_many_moves();
    position_.make_move(m);
    record_.moves.push_back(m);
    return std::nullopt;
  }
  // Branches follow: the moves read so far are the main line, and the record says that it had
  // branches, which were left out.
  void end_at_branches() {
    if (started_) record_.variations_skipped = true;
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


// A line of KI2 moves (or of the line as typed): it starts with a side mark, a square or 同,
// after an optional move number.
bool is_ki2_move_line(std::string_view line);

inline bool starts_with_digit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

}  // namespace shogi::record_reading
