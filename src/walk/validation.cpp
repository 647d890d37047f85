/*
 * Rejects unusable problem values by throwing InputError with a message for the user, and answers
 * whether a move touches a fixed square. Only the turn adjustment repairs its input instead of
 * refusing it: it changes the target position in place and reports that.
 */
#include "walk/validation.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "board/board_utils.h"
#include "support/errors.h"
#include "support/text_utils.h"

namespace quenlor {

void validate_sfen_has_king(std::string_view sfen) {
  // Only the board field is counted, so letters in later fields cannot pass for kings. Without any
  // whitespace find_first_of gives npos, and the whole text is taken.
  const std::string_view board = sfen.substr(0, sfen.find_first_of(" \t\n\r\f\v"));
  const auto black = std::count(board.begin(), board.end(), 'K');
  const auto white = std::count(board.begin(), board.end(), 'k');
  if (black == 1 && white == 1) return;
  throw InputError("双方ちょうど1枚の玉を含む必要があります。:\n先手=" + std::to_string(black) +
                   ", 後手=" + std::to_string(white) + "\nsfen=" + printable_text(sfen));
}

std::pair<int, int> validate_two_digits(long long x) {
  const std::string text = std::to_string(x);
  // The length alone is not enough: -5 is also two characters long, and its sign fails the digit
  // test.
  if (text.size() != 2 || !std::isdigit(static_cast<unsigned char>(text[0])) ||
      !std::isdigit(static_cast<unsigned char>(text[1])))
    throw InputError("2桁の数字ではありません: " + text);
  const int file = text[0] - '0', rank = text[1] - '0';
  // Zero is a digit but no file or rank, so 50 gets this far and is refused here.
  if (file < 1 || rank < 1) throw InputError("筋段が範囲外です: " + text);
  return {file, rank};
}

void adjust_target_turn(const shogi::Position& start_board, shogi::Position& target_board, int64_t max_depth,
                        SearchReporter& reporter) {
  const shogi::Color start_side = start_board.side_to_move();
  // Sides alternate, so an even number of plies returns the move to the starting side; 3 plies
  // from black leave white to move.
  const shogi::Color side_after = max_depth % 2 == 0 ? start_side : shogi::opposite(start_side);
  if (target_board.side_to_move() == side_after) return;
  target_board.set_side_to_move(side_after);
  reporter.line("手数に合わせて指定局面の手番を変更しました", 2, false, true);
}

namespace {
std::string count_map_text(const PieceCounts& counts) {
  std::string text = "{";
  for (const auto& [kind, n] : counts.entries()) {
    // The text is longer than its opening brace once an entry has been written.
    if (text.size() > 1) text += ", ";
    text += std::to_string(kind) + ": " + std::to_string(n);
  }
  return text + "}";
}
}  // namespace

void validate_piece_counts(const shogi::Position& start_board, const shogi::Position& target_board) {
  const PieceCounts start = count_pieces(start_board), target = count_pieces(target_board);
  if (start == target) return;
  throw InputError("開始局面と指定局面で各駒種の枚数が一致しません:\nstart : " + count_map_text(start) +
                   "\ntarget: " + count_map_text(target));
}

bool is_move_touching_fixed_piece(shogi::Move mv, std::span<const int> fixed_set) {
  const int to = shogi::file_of(mv.to()) * 10 + shogi::rank_of(mv.to());
  // A drop has no origin square; -1 stands in for it because it equals no file-rank number.
  const int from = mv.is_drop() ? -1 : shogi::file_of(mv.from()) * 10 + shogi::rank_of(mv.from());
  for (const int rf : fixed_set)
    if (rf == from || rf == to) return true;
  return false;
}

}  // namespace quenlor
