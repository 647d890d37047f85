/*
 * Checks a position's kings and a two-digit square number, throwing InputError with the offending
 * input when either is malformed.
 */
#include "validation.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "errors.h"

namespace quenlor {

void validate_sfen_has_king(std::string_view sfen) {
  // Only the first field is counted, so letters in later fields don't matter; without a separator
  // the whole text is the board.
  const std::string_view board = sfen.substr(0, sfen.find_first_of(" \t\n\r\f\v"));
  const auto black = std::count(board.begin(), board.end(), 'K');
  const auto white = std::count(board.begin(), board.end(), 'k');
  if (black == 1 && white == 1) return;
  throw InputError("双方ちょうど1枚の玉を含む必要があります。:\n先手=" + std::to_string(black) +
                   ", 後手=" + std::to_string(white) + "\nsfen=" + std::string(sfen));
}

std::pair<int, int> validate_two_digits(long long x) {
  const std::string text = std::to_string(x);
  // Length alone would let -5 through, as its text also has two characters.
  if (text.size() != 2 || !std::isdigit(static_cast<unsigned char>(text[0])) ||
      !std::isdigit(static_cast<unsigned char>(text[1])))
    throw InputError("2桁の数字ではありません: " + text);
  const int file = text[0] - '0', rank = text[1] - '0';
  // Zeros pass the digit test but name no square: 76 gives {7, 6}, 70 is refused.
  if (file < 1 || rank < 1) throw InputError("筋段が範囲外です: " + text);
  return {file, rank};
}

}  // namespace quenlor
