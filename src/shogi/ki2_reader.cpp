// KI2 and the line as typed: header lines as in KIF (a handicap, or a BOD board with hands and
// the side to move), or an SFEN line; then moves in KI2 text, as many to a line as the writer
// liked. Comments, bookmarks and "まで" lines are skipped, a special move ends the line, and
// 変化 branches are left out.

#include <algorithm>
#include <vector>

#include "shogi/ki2_notation.h"
#include "shogi/kif_header.h"
#include "shogi/record.h"
#include "shogi/record_reading.h"

namespace shogi {

using namespace record_reading;

namespace {

constexpr std::array<std::string_view, 3> BLACK_MARKS = {"▲", "☗", "▼"};
constexpr std::array<std::string_view, 3> WHITE_MARKS = {"△", "☖", "▽"};
constexpr std::array<std::string_view, 3> COMMAS = {"、", "，", ","};

std::optional<Color> consume_side_mark(std::string_view& s) {
  if (consume_one_of(s, BLACK_MARKS) >= 0) return BLACK;
  if (consume_one_of(s, WHITE_MARKS) >= 0) return WHITE;
  return std::nullopt;
}

bool side_mark_at(std::string_view s, std::size_t i) {
  std::string_view rest = s.substr(i);
  return consume_side_mark(rest).has_value();
}

// Blanks and commas between moves: the width of the one at byte i, or 0.
std::size_t separator_at(std::string_view s, std::size_t i) {
  std::size_t width = 0;
  if (is_blank_at(s, i, width)) return width;
  for (const std::string_view comma : COMMAS)
    if (s.substr(i, comma.size()) == comma) return comma.size();
  return 0;
}

// A move number before a move: "1." or "1．", or digits alone. Consumed; true when the text was
// a number and nothing else.
bool strip_move_number(std::string_view& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == 0) return false;
  std::string_view rest = s.substr(i);
  if (consume(rest, ".") || consume(rest, "．")) {
    s = rest;
    return s.empty();
  }
  if (rest.empty()) {
    s = rest;
    return true;
  }
  return false;
}

// One move's text as the line holds it, and the side mark written before it.
struct MoveText {
  std::string_view written;  // as written: the mark, the move, a blank after 同
  std::string_view move;     // without number, mark and blanks
  std::optional<Color> mark;
  std::string_view mark_text;
};

std::string_view without_leading_blanks(std::string_view s) {
  while (!s.empty()) {
    const std::size_t width = separator_at(s, 0);
    if (width == 0) break;
    s.remove_prefix(width);
  }
  return s;
}

// The line cut into moves: at blanks and commas, and before each side mark. "同" with a blank
// after it stays with its piece; a mark or a move number standing alone goes with what follows.
std::vector<MoveText> split_moves(std::string_view line) {
  std::vector<std::pair<std::size_t, std::size_t>> pieces;  // [begin, end) of each cut
  std::size_t begin = 0;
  for (std::size_t i = 0; i < line.size();) {
    if (const std::size_t w = separator_at(line, i)) {
      if (i > begin) pieces.emplace_back(begin, i);
      i += w;
      begin = i;
    } else if (side_mark_at(line, i) && i > begin) {
      pieces.emplace_back(begin, i);
      begin = i;
      ++i;
    } else {
      ++i;
    }
  }
  if (begin < line.size()) pieces.emplace_back(begin, line.size());

  std::vector<MoveText> moves;
  constexpr std::size_t NONE = std::string_view::npos;
  std::size_t open_begin = NONE;  // where a mark, a number or 同 waiting for the rest began
  for (const auto& [b, e] : pieces) {
    const std::size_t from = open_begin != NONE ? open_begin : b;
    const std::string_view written = line.substr(from, e - from);
    std::string_view s = written;
    MoveText t{written, {}, std::nullopt, {}};
    if (strip_move_number(s)) {
      open_begin = NONE;  // a number alone: passed over
      continue;
    }
    s = without_leading_blanks(s);
    const std::string_view marked = s;
    t.mark = consume_side_mark(s);
    t.mark_text = marked.substr(0, marked.size() - s.size());
    s = without_leading_blanks(s);
    if (s.empty() || s == "同") {
      open_begin = from;
      continue;
    }
    open_begin = NONE;
    t.move = s;
    moves.push_back(t);
  }
  if (open_begin != NONE) {
    std::string_view s = line.substr(open_begin);
    MoveText t{s, {}, std::nullopt, {}};
    strip_move_number(s);
    s = without_leading_blanks(s);
    const std::string_view marked = s;
    t.mark = consume_side_mark(s);
    t.mark_text = marked.substr(0, marked.size() - s.size());
    t.move = without_leading_blanks(s);
    moves.push_back(t);
  }
  return moves;
}

// A line of moves starts with a side mark, a square (digits) or 同, after an optional number.
bool is_move_line(std::string_view line) {
  const std::vector<MoveText> moves = split_moves(line);
  if (moves.empty()) return false;
  if (moves.front().mark) return true;
  std::string_view s = moves.front().move;
  if (s.starts_with("同")) return true;
  const auto digit = [](std::string_view& t) {
    if (!t.empty() && t[0] >= '1' && t[0] <= '9') return t.remove_prefix(1), true;
    return consume_one_of(t, FULLWIDTH_DIGITS) >= 1;
  };
  return digit(s) && (digit(s) || consume_one_of(s, KANJI_DIGITS) >= 1);
}

// An SFEN line names the start: "sfen <board> <side> <hands> [n]" or the SFEN alone, and may go
// on with the moves ("sfen … b - 1 ▲７六歩 △３四歩"). The SFEN, and what follows it on the line.
struct SfenLine {
  std::string sfen;
  std::string_view rest;
};

std::optional<SfenLine> sfen_of_line(std::string_view line) {
  consume(line, "sfen ");
  line = trim(line);
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  for (int field = 0; field < 4; ++field) {
    while (at < line.size() && line[at] == ' ') ++at;
    const std::size_t begin = at;
    while (at < line.size() && line[at] != ' ') ++at;
    if (at == begin) break;
    const std::string_view text = line.substr(begin, at - begin);
    // The move number is digits; anything else after the hands is the first move.
    if (field == 3 && !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      at = begin;
      break;
    }
    fields.push_back(text);
  }
  if (fields.size() < 2) return std::nullopt;
  if (std::count(fields[0].begin(), fields[0].end(), '/') != 8) return std::nullopt;
  std::string sfen;
  for (const std::string_view f : fields) sfen += (sfen.empty() ? "" : " ") + std::string(f);
  return SfenLine{sfen, trim(line.substr(at))};
}

}  // namespace

bool record_reading::is_ki2_move_line(std::string_view line) { return is_move_line(line); }

namespace {

std::string in_ply(std::size_t n, std::string_view written, const std::string& reason) {
  return std::to_string(n) + "手目「" + printable_text(trim(written)) + "」：" + reason;
}

}  // namespace

RecordResult read_ki2(std::string_view text) {
  LineBuilder line(RecordFormat::KI2);
  KifHeader header;
  std::optional<std::string> sfen_line;

  auto begin_moves = [&]() -> std::optional<std::string> {
    if (line.started()) return std::nullopt;
    if (sfen_line) return line.start(*sfen_line);
    std::string sfen;
    if (auto reason = header.start_sfen(sfen)) return reason;
    return line.start(sfen);
  };

  bool ended = false;  // a special move ended the main line; only its branches may follow
  for (std::string_view raw : lines_of(text)) {
    std::string_view l = trim(raw);
    const KifLine kind = kif_line_kind(l, ended);
    if (kind == KifLine::PASSED_OVER) continue;
    if (kind == KifLine::BRANCHES) {
      line.end_at_branches();
      break;
    }
    if (!line.started()) {
      if (auto sfen = sfen_of_line(l)) {
        if (sfen_line) return error("開始局面の SFEN が二度あります");
        sfen_line = std::move(sfen->sfen);
        if (sfen->rest.empty()) continue;
        l = sfen->rest;  // the moves on the SFEN's own line
        if (!is_move_line(l))
          return error(ply_unreadable(1, l, "SFEN の後ろには「▲７六歩」「76歩」のような指し手を書きます"));
      }
    }
    if (!is_move_line(l)) {
      if (!line.started()) {
        if (auto reason = header.take(l)) return error(*reason);
        continue;
      }
      std::string_view key, value;
      if (split_header(l, key, value)) continue;  // a header line after the moves
      return error(ply_unreadable(line.next_ply(), l, "指し手は「▲７六歩」「76歩」「同歩」のようにマスか「同」で始まります"));
    }
    if (auto reason = begin_moves()) return error(*reason);
    for (const MoveText& t : split_moves(l)) {
      if (is_special_move(t.move) || t.move.starts_with("まで")) {
        ended = true;
        break;
      }
      const std::size_t n = line.next_ply();
      if (n > MAX_RECORD_MOVES) return error(too_many_moves());
      const Color turn = line.position().side_to_move();
      if (t.mark && *t.mark != turn) {
        return error(in_ply(n, t.written, std::string(turn == BLACK ? "先手" : "後手") + "の手番に「" +
                                              printable_text(t.mark_text) + "」が付いています。"));
      }
      const auto read = read_ki2_move(line.position(), t.move, line.previous_to());
      if (const auto* reason = std::get_if<std::string>(&read)) return error(in_ply(n, t.written, *reason));
      if (auto reason = line.play_move(std::get<Move>(read))) return error(*reason);
    }
  }
  if (!line.started() && header.board_incomplete()) return error("局面図の盤面が9段ありません");
  if (!line.started()) return error("指し手がありません");
  return line.finish();
}

}  // namespace shogi
