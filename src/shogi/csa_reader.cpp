// CSA (V2.2 and older): "PI" with removals or "P1".."P9" with "P+"/"P-" hands, the side to
// move, then "+7776FU" moves with optional times; a "%" line ends the line.

#include <array>

#include "shogi/record.h"
#include "shogi/record_reading.h"

namespace shogi {

using namespace record_reading;

namespace {

// Indexed by PieceKind, so the order must follow the enum: csa_kind turns the index of a match
// straight into a kind.
constexpr std::array<std::string_view, KIND_NB> CSA_PIECES = {"",   "FU", "KY", "KE", "GI", "KA", "HI", "KI",
                                                              "OU", "TO", "NY", "NK", "NG", "UM", "RY"};

// Matches exactly, case included; NO_KIND tells the caller that the text names no piece.
PieceKind csa_kind(std::string_view s) {
  for (int k = PAWN; k < KIND_NB; ++k)
    if (CSA_PIECES[k] == s) return PieceKind(k);
  return NO_KIND;
}

// Zero is left out on purpose: "00" stands for the hand and is tested apart, so digits accepted
// here are valid files and ranks for make_square.
bool digit_1_9(char c) { return c >= '1' && c <= '9'; }

std::string square_name(Square sq) {
  return std::string(FULLWIDTH_DIGITS[file_of(sq)]) + std::string(KANJI_DIGITS[rank_of(sq)]);
}

// One "P+" or "P-" line: "00FU" in hand, "55KA" on the board, "00AL" every piece not yet placed.
bool read_csa_pieces(std::string_view s, Color c, Setup& setup, bool& all_rest) {
  // Each item is two digits and two letters, so "55KA00FU" holds two.
  if (s.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < s.size(); i += 4) {
    const std::string_view item = s.substr(i, 4);
    if (item == "00AL") {
      all_rest = true;
      // Counts what has been read up to this item, so "00AL" belongs after the statements that
      // place the other pieces. Kings are passed over, as they cannot be in hand.
      int placed[HAND_KIND_NB] = {};
      for (Square sq = 0; sq < SQ_NB; ++sq)
        if (setup.board[sq] != EMPTY && kind_of(setup.board[sq]) != KING)
          ++placed[hand_kind_of(kind_of(setup.board[sq]))];
      for (int k = 0; k < HAND_KIND_NB; ++k) {
        // With 18 pawns in a set, 7 on the board, 2 in black's hand and 1 in white's, 8 are left
        // for colour c.
        const int rest = SET_COUNT[k] - placed[k] - setup.hands[BLACK][k] - setup.hands[WHITE][k];
        // A negative rest means more pieces were placed than a set holds; the hand then stays as
        // it is.
        if (rest > 0) setup.hands[c][k] += rest;
      }
      continue;
    }
    const PieceKind k = csa_kind(item.substr(2));
    if (k == NO_KIND) return false;
    if (item.substr(0, 2) == "00") {
      // Captured pieces lose their promotion and kings are not captured, so neither can be in
      // hand.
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
        if (line.started()) return error(ply_unreadable(line.next_ply(), st, "手番の行は指し手の前にだけ書けます"));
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
        if (st.size() != 7) return error(ply_unreadable(n, st, "指し手は「+7776FU」のように7文字で書きます"));
        const PieceKind after = csa_kind(st.substr(5));
        if (after == NO_KIND) return error(ply_unreadable(n, st, "駒の名前「" + printable_text(st.substr(5)) + "」を読めません"));
        if (!((st[1] == '0' && st[2] == '0') || (digit_1_9(st[1]) && digit_1_9(st[2]))))
          return error(ply_unreadable(n, st, "移動元「" + printable_text(st.substr(1, 2)) + "」を読めません"));
        if (!digit_1_9(st[3]) || !digit_1_9(st[4]))
          return error(ply_unreadable(n, st, "移動先「" + printable_text(st.substr(3, 2)) + "」を読めません"));
        const Color mover = st[0] == '+' ? BLACK : WHITE;
        if (mover != line.position().side_to_move())
          return error(ply_illegal(n, st, std::string(mover == BLACK ? "後手" : "先手") + "の手番です"));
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
          if (named.promote && (is_promoted_kind(kind_of(moving)) || !can_promote_kind(kind_of(moving)) ||
                                promote_kind(kind_of(moving)) != after))
            return error(ply_illegal(n, st, square_name(named.from) + "の駒は" + std::string(CSA_PIECES[kind_of(moving)]) +
                                                "で、動いて" + printable_text(st.substr(5)) + "にはなりません"));
        }
        if (auto reason = line.play(named, st)) return error(*reason);
        continue;
      }
      if (line.started()) return error(ply_unreadable(line.next_ply(), st, "指し手は「+」か「-」で始まります"));
      return error("CSA形式として読めない行があります: " + printable_text(st));
    }
  }
  if (!line.started()) return error("指し手がありません");
  return line.finish();
}

}  // namespace shogi
