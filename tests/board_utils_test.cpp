/*
 * Pins down the board helpers the search builds on: piece codes, square numbering, distances,
 * piece counts and position keys. Expected values are written out as literals, apart from the
 * keys, which are compared with those of positions built from SFEN. A change to the piece codes or
 * the square order therefore shows up here first.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "board/board_utils.h"
#include "shogi_test_util.h"

namespace quenlor {
namespace {

using shogi::testing::INITIAL;
using shogi::testing::position;

// Every per-code operation against the piece table, one row per code.
TEST(BoardUtilsTest, PieceCodeTable) {
  // The rows show the code layout: promotion adds 8 and white adds 16. For 25, unpromoting gives
  // 17, changing the owner gives 9 and normalizing, which drops both, gives 1. Gold and king have
  // no promoted form, which leaves 15 and 16 without a row.
  const struct {
    int code;
    const char* name;
    std::optional<int> owner;
    bool promoted;
    int unpromoted;
    std::optional<int> other_owner;
    int normalized;
  } rows[] = {
      {0, "空き", std::nullopt, false, 0, std::nullopt, 0},
      {1, "先手歩", 0, false, 1, 17, 1},    {2, "先手香", 0, false, 2, 18, 2},
      {3, "先手桂", 0, false, 3, 19, 3},    {4, "先手銀", 0, false, 4, 20, 4},
      {5, "先手角", 0, false, 5, 21, 5},    {6, "先手飛", 0, false, 6, 22, 6},
      {7, "先手金", 0, false, 7, 23, 7},    {8, "先手玉", 0, false, 8, 24, 8},
      {9, "先手と", 0, true, 1, 25, 1},     {10, "先手杏", 0, true, 2, 26, 2},
      {11, "先手圭", 0, true, 3, 27, 3},    {12, "先手全", 0, true, 4, 28, 4},
      {13, "先手馬", 0, true, 5, 29, 5},    {14, "先手龍", 0, true, 6, 30, 6},
      {17, "後手歩", 1, false, 17, 1, 1},   {18, "後手香", 1, false, 18, 2, 2},
      {19, "後手桂", 1, false, 19, 3, 3},   {20, "後手銀", 1, false, 20, 4, 4},
      {21, "後手角", 1, false, 21, 5, 5},   {22, "後手飛", 1, false, 22, 6, 6},
      {23, "後手金", 1, false, 23, 7, 7},   {24, "後手玉", 1, false, 24, 8, 8},
      {25, "後手と", 1, true, 17, 9, 1},    {26, "後手杏", 1, true, 18, 10, 2},
      {27, "後手圭", 1, true, 19, 11, 3},   {28, "後手全", 1, true, 20, 12, 4},
      {29, "後手馬", 1, true, 21, 13, 5},   {30, "後手龍", 1, true, 22, 14, 6},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(piece_value_to_name(r.code), r.name);
    EXPECT_EQ(piece_owner(r.code), r.owner);
    EXPECT_EQ(is_promoted(r.code), r.promoted);
    EXPECT_EQ(unpromote(r.code), r.unpromoted);
    EXPECT_EQ(change_owner(r.code), r.other_owner);
    EXPECT_EQ(normalize_piece(r.code), r.normalized);
  }
  // The gaps inside the code range have a name of their own, while codes outside it are named with
  // their number.
  EXPECT_EQ(piece_value_to_name(15), "不使用");
  EXPECT_EQ(piece_value_to_name(16), "不使用");
  EXPECT_EQ(piece_value_to_name(31), "未知(31)");
  EXPECT_EQ(piece_value_to_name(-1), "未知(-1)");
  for (int code : {15, 16, 31}) EXPECT_EQ(piece_owner(code), std::nullopt);
  EXPECT_EQ(unpromote(15), 15);
  EXPECT_EQ(unpromote(16), 16);
  EXPECT_EQ(normalize_piece(16), 0);
}

TEST(BoardUtilsTest, SquaresZonesAndDistances) {
  // Squares run down each file, from file 1 on: (file - 1) * 9 + (rank - 1), so 7,6 is 6 * 9 + 5 =
  // 59.
  EXPECT_EQ(file_rank_to_sq(1, 1), 0);
  EXPECT_EQ(file_rank_to_sq(1, 9), 8);
  EXPECT_EQ(file_rank_to_sq(2, 1), 9);
  EXPECT_EQ(file_rank_to_sq(7, 6), 59);
  EXPECT_EQ(file_rank_to_sq(9, 9), 80);
  EXPECT_EQ(sq_to_file_rank(59), std::make_pair(7, 6));
  EXPECT_EQ(sq_to_file_rank(80), std::make_pair(9, 9));

  // White's pieces are seen from black's side by turning the board: square 11 is file 2, rank 3,
  // and becomes file 8, rank 7. Black's piece in the next line keeps its square.
  EXPECT_EQ(normalize(1, 20, 11), (NormalizedPiece{4, 8, 7}));
  EXPECT_EQ(normalize(0, 4, 11), (NormalizedPiece{4, 2, 3}));

  EXPECT_TRUE(in_prom_zone(0, 3));
  EXPECT_TRUE(in_prom_zone(1, 7));
  EXPECT_FALSE(in_prom_zone(0, 4));
  EXPECT_FALSE(in_prom_zone(1, 6));

  // Square 19 is file 3, rank 2, so it lies 2 files and 1 rank from square 0: the larger step is
  // 2, the sum 3.
  EXPECT_EQ(c_distance(0, 19), 2);
  EXPECT_EQ(m_distance(0, 19), 3);
  EXPECT_EQ(c_distance(40, 40), 0);
  EXPECT_EQ(m_distance(40, 40), 0);

  // The vectors differ by 1 and by 2 in two places, which sum to 3; c is one element short to
  // provoke the length error.
  const int a[7] = {1, 0, 0, 0, 0, 0, 0}, b[7] = {0, 0, 0, 0, 2, 0, 0}, c[6] = {};
  EXPECT_EQ(m_distance_vec(a, b), 3);
  try {
    m_distance_vec(a, c);
    FAIL() << "unequal lengths must fail";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Lists must have the same length");
  }
}

TEST(BoardUtilsTest, CountPiecesInFirstMetOrder) {
  const PieceCounts initial = count_pieces(position(INITIAL));
  // The order follows the square numbers: file 1 gives lance and pawn, file 2 knight, bishop and
  // rook, file 3 silver, file 4 gold and file 5 the kings.
  const std::vector<std::pair<int, int>> expected = {{2, 4}, {1, 18}, {3, 4}, {5, 2}, {6, 2}, {4, 4}, {7, 4}, {0, 2}};
  EXPECT_EQ(initial.entries(), expected);

  // A promoted silver on the board and a silver in hand share kind 4; golds in either hand
  // are kind 7; both kings kind 0. Hands come after the board, black's first.
  const PieceCounts mixed = count_pieces(position("4k4/9/9/9/9/9/9/+S8/4K4 b Gsg 1"));
  const std::vector<std::pair<int, int>> mixed_expected = {{0, 2}, {4, 2}, {7, 2}};
  EXPECT_EQ(mixed.entries(), mixed_expected);

  // Equality compares the counts and not the order in which kinds were added, as
  // validate_piece_counts needs for two positions that meet their pieces in different orders.
  PieceCounts reordered;
  reordered.add(7, 2);
  reordered.add(0, 2);
  reordered.add(4, 2);
  EXPECT_EQ(reordered, mixed);
  reordered.add(1, 1);
  EXPECT_FALSE(reordered == mixed);
}

TEST(BoardUtilsTest, KeysAlongAUsiSequence) {
  const shogi::Position start = position(INITIAL);
  // The start's own key comes first, so even an empty sequence yields one key and n legal moves
  // yield n + 1.
  EXPECT_EQ(get_boards_hash_from_usi(start, {}), std::vector<uint64_t>{start.key()});

  const auto keys = get_boards_hash_from_usi(start, {"7g7f", "3c3d", "8h2b+"});
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0], start.key());
  // The last move takes a bishop, so the key must agree with a position set up directly with that
  // bishop in black's hand and white to move.
  EXPECT_EQ(keys[3], position("lnsgkgsnl/1r5+B1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL w B 4").key());
  // The sequence is played without changing the caller's position.
  EXPECT_EQ(start.sfen(), INITIAL);

  // The list stops at a text that is not a legal move where it stands.
  EXPECT_EQ(get_boards_hash_from_usi(start, {"7g7f", "7f7e", "3c3d"}).size(), 2u);
}

}  // namespace
}  // namespace quenlor
