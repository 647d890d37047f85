// KIF and KIFU: header lines (a handicap, or a BOD board with hands and the side to move),
// then one move line a ply; comments, bookmarks and "まで" lines are skipped, a special move
// ends the line, and 変化 branches are left out.

#include <algorithm>
#include <array>
#include <variant>

#include "shogi/record.h"
#include "shogi/kif_header.h"
#include "shogi/record_reading.h"

namespace shogi {

using namespace record_reading;

namespace {

// The first `n` characters of the text, for a message that quotes where reading stopped.
std::string_view character_prefix(std::string_view s, std::size_t n) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < n && end < s.size(); ++i) end += character_at(s, end).size();
  return s.substr(0, end);
}

// "７六歩(77)", "同　歩(23)", "２二角成(88)", "３三桂不成(45)", "５五角打"; `previous_to` is the
// square a "同" stands for. When the text is not of that shape: which part of it is not, to be
// shown after the text.
std::variant<NamedMove, std::string> parse_kif_move(std::string_view s, Square previous_to) {
  NamedMove named;
  if (consume(s, "同")) {
    if (previous_to == SQ_NONE) return std::string("最初の手に「同」は使えません");
    named.to = previous_to;
    while (consume(s, IDEOGRAPHIC_SPACE) || consume(s, " ")) {
    }
  } else {
    const std::string_view square = s;
    int file = consume_one_of(s, FULLWIDTH_DIGITS);
    if (file < 0 && !s.empty() && s[0] >= '1' && s[0] <= '9') file = s[0] - '0', s.remove_prefix(1);
    const int rank = consume_one_of(s, KANJI_DIGITS);
    if (file < 1 || rank < 1)
      return "移動先「" + printable_text(character_prefix(square, 2)) + "」を読めません。「７六」のように筋を数字、段を漢数字で書きます";
    named.to = make_square(file, rank);
  }
  const std::string_view piece = s;
  named.kind = consume_piece_name(s);
  if (named.kind == NO_KIND) {
    if (piece.empty()) return std::string("駒の名前がありません");
    return "駒の名前「" + printable_text(character_prefix(piece, 1)) + "」を読めません";
  }
  bool drop = false;
  if (consume(s, "不成") || consume(s, "生")) {
  } else if (consume(s, "成")) {
    named.promote = true;
  } else if (consume(s, "打")) {
    drop = true;
  }
  const std::string_view rest = s;
  if (consume(s, "(")) {
    if (drop) return std::string("「打」の手に移動元は書けません");
    if (s.size() != 3 || s[2] != ')' || s[0] < '1' || s[0] > '9' || s[1] < '1' || s[1] > '9')
      return "移動元「" + printable_text(rest) + "」を読めません。「(77)」のように半角数字2桁を括弧に入れて書きます";
    named.from = make_square(s[0] - '0', s[1] - '0');
    return named;
  }
  if (!s.empty()) return "「" + printable_text(rest) + "」を読めません。移動元は「(77)」のように書きます";
  // Without a source the move is a drop, whether or not it says 打.
  if (named.promote || is_promoted_kind(named.kind) || named.kind == KING)
    return std::string("移動元がありません。「(77)」のように書きます");
  return named;
}

}  // namespace

RecordResult read_kif(std::string_view text) {
  LineBuilder line(RecordFormat::KIF);
  KifHeader header;

  auto begin_moves = [&]() -> std::optional<std::string> {
    if (line.started()) return std::nullopt;
    std::string sfen;
    if (auto reason = header.start_sfen(sfen)) return reason;
    return line.start(sfen);
  };

  bool ended = false;  // a special move ended the main line; only its branches may follow
  for (std::string_view raw : lines_of(text)) {
    const std::string_view l = trim(raw);
    const KifLine kind = kif_line_kind(l, ended);
    if (kind == KifLine::PASSED_OVER) continue;
    if (kind == KifLine::BRANCHES) {
      line.end_at_branches();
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
      if (is_special_move(token)) {
        ended = true;
        continue;
      }
      if (line.record().moves.size() >= MAX_RECORD_MOVES) return error(too_many_moves());
      const std::size_t n = line.next_ply();
      if (number != n) return error(ply_unreadable(n, l, "手数が" + std::to_string(n) + "ではありません"));
      const auto named = parse_kif_move(token, line.previous_to());
      if (const auto* what = std::get_if<std::string>(&named)) return error(ply_unreadable(n, token, *what));
      if (auto reason = line.play(std::get<NamedMove>(named), token)) return error(*reason);
      continue;
    }
    if (line.started()) continue;  // other lines among the moves carry nothing we need
    if (auto reason = header.take(l)) return error(*reason);
  }
  if (!line.started() && header.board_incomplete()) return error("局面図の盤面が9段ありません");
  if (!line.started()) return error("指し手がありません");
  return line.finish();
}

}  // namespace shogi
