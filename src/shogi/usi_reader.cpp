// The USI "position" line as a record.

#include "shogi/record.h"
#include "shogi/record_reading.h"

namespace shogi {

using namespace record_reading;

namespace {

// The move's text is well formed (parse_usi_move read it); the piece it moves is the one on its
// source square.
std::string why_usi_move_fails(const Position& pos, std::string_view text) {
  const auto square_at = [&](std::size_t i) { return make_square(text[i] - '0', text[i + 1] - 'a' + 1); };
  if (text[1] == '*') {
    static constexpr std::string_view LETTERS = " PLNSBRG";
    return why_not_playable(pos, SQ_NONE, square_at(2), PieceKind(LETTERS.find(text[0])), false);
  }
  const Square from = square_at(0);
  const Piece there = pos.piece_on(from);
  return why_not_playable(pos, from, square_at(2), there == EMPTY ? NO_KIND : kind_of(there), text.size() == 5);
}

}  // namespace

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
      if (!reason->starts_with("合法手"))
        return error(ply_unreadable(n, tokens[at], "USI形式の指し手は「7g7f」「8h2b+」「P*5e」の形です"));
      return error(ply_illegal(n, tokens[at], why_usi_move_fails(line.position(), tokens[at])));
    }
    if (takes_king(line.position(), m)) return error(ply_illegal(n, tokens[at], why_usi_move_fails(line.position(), tokens[at])));
    line.position().make_move(m);
    line.record().moves.push_back(m);
  }
  return line.finish();
}

}  // namespace shogi
