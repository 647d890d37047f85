/*
 * Names piece codes, measures and counts over integer lists and positions, and replays USI moves
 * to collect position keys. Counting folds board and hand pieces into the same kinds, so a capture
 * or promotion leaves the counts equal.
 */
#include "board/board_utils.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "shogi/notation.h"

namespace quenlor {

namespace {
constexpr const char* PIECE_CHAR[15] = {"", "歩", "香", "桂", "銀", "角", "飛", "金",
                                        "玉", "と", "杏", "圭", "全", "馬", "龍"};
}  // namespace

std::string piece_value_to_name(int v) {
  if (v == 0) return "空き";
  // Must come before the table lookup: 15 would index past its end, and 16 would find the empty
  // name.
  if (v == 15 || v == 16) return "不使用";
  // Code 25 is white's, and 25 & 15 = 9 picks "と".
  if (v >= 1 && v <= 30) return std::string(v < 16 ? "先手" : "後手") + PIECE_CHAR[v & 15];
  return "未知(" + std::to_string(v) + ")";
}

int m_distance_vec(std::span<const int> a, std::span<const int> b) {
  if (a.size() != b.size()) throw std::invalid_argument("Lists must have the same length");
  int sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum;
}

// Adding 0 for a new kind still creates an entry, which equality would notice through the list
// sizes.
void PieceCounts::add(int kind, int n) {
  for (auto& [k, c] : entries_)
    if (k == kind) {
      c += n;
      return;
    }
  entries_.emplace_back(kind, n);
}

int PieceCounts::count(int kind) const {
  for (const auto& [k, c] : entries_)
    if (k == kind) return c;
  return 0;
}

bool PieceCounts::operator==(const PieceCounts& other) const {
  if (entries_.size() != other.entries_.size()) return false;
  // One direction is enough: add keeps kinds unique and the sizes match.
  for (const auto& [k, c] : entries_)
    if (other.count(k) != c) return false;
  return true;
}

PieceCounts count_pieces(const shogi::Position& board) {
  PieceCounts counts;
  for (int sq = 0; sq < 81; ++sq) {
    const int p = board.piece_on(sq);
    // Promoted and white codes fold onto one kind: 1, 9, 17 and 25 all give 1.
    if (p != 0) counts.add(p & 7, 1);
  }
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < 7; ++k) {
      const int n = board.hand_count(shogi::Color(side), shogi::HandKind(k));
      if (n != 0) counts.add(HAND_TO_PIECE[k] & 7, n);
    }
  return counts;
}

std::vector<uint64_t> get_boards_hash_from_usi(const shogi::Position& start_board,
                                               const std::vector<std::string>& usi_strs) {
  shogi::Position board = start_board;
  std::vector<uint64_t> keys{board.key()};
  for (const std::string& usi : usi_strs) {
    shogi::Move move;
    // A true result means the text was refused; the keys gathered so far are still returned.
    if (shogi::parse_usi_move(board, usi, move)) break;
    board.make_move(move);
    keys.push_back(board.key());
  }
  return keys;
}

}  // namespace quenlor
