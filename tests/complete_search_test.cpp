#include <gtest/gtest.h>

#include <array>
#include <queue>
#include <set>

#include "bounds/reach_tables.h"
#include "search/search.h"
#include "shogi_test_util.h"
#include "solution_sets.h"
#include "walk/exact_failure_table.h"

namespace quenlor {
namespace {

using shogi::testing::INITIAL;
using shogi::testing::play;
using shogi::testing::position;
using testing::enumerated_solutions;
using testing::usi_set;
using testing::UsiLines;

// ---- Exact reach tables against the rules component's own moves ----

// A position holding one piece and nothing else, its owner to move: the move generator then
// lists exactly the piece's moves on an empty board, with the real promotion rules.
std::string lone_piece_sfen(int code, int sq, bool in_hand) {
  const shogi::Color c = shogi::color_of(code);
  // Indexed by base kind, so 1 is P and 8 is K; the question mark only fills index 0.
  const std::string letters = "?PLNSBRGK";
  std::string board;
  for (int rank = 1; rank <= 9; ++rank) {
    int empty = 0;
    // SFEN lists a rank from file 9 down to file 1. A black pawn on 5e gives "4P4" for rank 5 and
    // "9" for each other rank.
    for (int file = 9; file >= 1; --file) {
      if (!in_hand && shogi::make_square(file, rank) == sq) {
        if (empty) board += std::to_string(empty);
        empty = 0;
        const shogi::PieceKind k = shogi::kind_of(code);
        std::string letter(1, letters[shogi::base_kind(k)]);
        if (c == shogi::WHITE) letter[0] = char(std::tolower(letter[0]));
        board += (shogi::is_promoted_kind(k) ? "+" : "") + letter;
      } else {
        ++empty;
      }
    }
    if (empty) board += std::to_string(empty);
    if (rank < 9) board += '/';
  }
  std::string hand = "-";
  if (in_hand) {
    // Here the square is ignored and the board stays empty. The code must be an unpromoted one,
    // since its kind indexes the letters without being reduced to a base kind.
    hand = std::string(1, letters[shogi::kind_of(code)]);
    if (c == shogi::WHITE) hand[0] = char(std::tolower(hand[0]));
  }
  return board + (c == shogi::BLACK ? " b " : " w ") + hand + " 1";
}

// States are square * 2 + promoted. Successors come from generated legal moves.
// A state the piece can never stand in (a pawn on its last rank, say) has none.
std::vector<int> successors(int code, int state) {
  // Adding 8 to a code gives its promoted form: state 13 is square 6, promoted, and is set up with
  // code + 8.
  const int piece = (state % 2) ? code + 8 : code;
  shogi::Position pos;
  std::vector<int> next;
  if (pos.set_sfen(lone_piece_sfen(piece, state / 2, false))) return next;
  shogi::MoveList moves;
  shogi::generate_legal_moves(pos, moves);
  // Promotion is never undone: a promoted state leads only to odd states, while an unpromoted one
  // leads to an odd state just when the move promotes. A promoting move to square 6 gives 13.
  for (shogi::Move m : moves) next.push_back(m.to() * 2 + ((state % 2) || m.is_promotion() ? 1 : 0));
  return next;
}

// Counts the fewest moves from the nearest seed to each state. The value 100 means both not yet
// visited and unreachable, the same mark the reach tables are compared on.
std::array<int, 162> slow_bfs(const std::vector<std::vector<int>>& graph, const std::vector<int>& seeds) {
  std::array<int, 162> dist;
  dist.fill(100);
  std::queue<int> q;
  for (int s : seeds) dist[s] = 0, q.push(s);
  while (!q.empty()) {
    const int s = q.front();
    q.pop();
    for (int n : graph[std::size_t(s)])
      if (dist[std::size_t(n)] == 100) dist[std::size_t(n)] = dist[std::size_t(s)] + 1, q.push(n);
  }
  return dist;
}

TEST(ExactReachTest, TablesEqualASlowSearchOverGeneratedMoves) {
  const ReachTables& t = exact_reach_tables();
  for (int code = 1; code < shogi::PIECE_NB; ++code) {
    const shogi::PieceKind k = shogi::kind_of(code);
    // Promoted codes are skipped here because they are covered below as code + 8, sharing the
    // graph of their base piece.
    if (k == shogi::NO_KIND || k >= shogi::KIND_NB || shogi::is_promoted_kind(k)) continue;
    const bool promotable = shogi::can_promote_kind(k);
    std::vector<std::vector<int>> graph(162);
    // Gold and king have no promoted form, so their odd states keep empty successor lists.
    for (int s = 0; s < 162; ++s)
      if (s % 2 == 0 || promotable) graph[std::size_t(s)] = successors(code, s);
    const bool minor = k == shogi::PAWN || k == shogi::LANCE || k == shogi::KNIGHT || k == shogi::SILVER;
    for (int src = 0; src < 81; ++src) {
      for (const bool promoted : {false, true}) {
        if (promoted && !promotable) continue;
        const int piece = promoted ? code + 8 : code;
        // One search from the source serves both comparisons below: even states give the distance
        // while staying unpromoted, odd states the distance to arrive promoted.
        const auto dist = slow_bfs(graph, {src * 2 + (promoted ? 1 : 0)});
        for (int dst = 0; dst < 81; ++dst) {
          if (!promoted) {
            ASSERT_EQ(t.unprom[piece][dst][src], dist[std::size_t(dst * 2)]) << code << " " << src << " " << dst;
          }
          // A promoted source starts on an odd state, so this comparison also checks the plain
          // walking distance of the promoted piece. The tables are indexed by destination first,
          // then source.
          if (promotable) {
            const auto& table = minor ? t.minor : t.major;
            ASSERT_EQ(table[piece][dst][src], dist[std::size_t(dst * 2 + 1)]) << piece << " " << src << " " << dst;
          }
        }
      }
    }
    // From the hand: the drops the generator offers, then the moves.
    if (k == shogi::KING) continue;
    // The square argument is unused for a piece in hand, so 0 is just a filler.
    const shogi::Position holder = position(lone_piece_sfen(code, 0, true));
    shogi::MoveList drops;
    shogi::generate_legal_moves(holder, drops);
    for (int dst = 0; dst < 81; ++dst) {
      if (!promotable) {
        // An unpromoted gold is made by a single drop on the destination itself, so no search is
        // needed.
        EXPECT_EQ(t.make[code][dst], 1);
        continue;
      }
      std::vector<int> all, off;
      for (shogi::Move m : drops) {
        all.push_back(m.to() * 2);
        // The second seed list leaves out drops in the destination's own file, which is what
        // make_off_file is compared with.
        if (shogi::file_of(m.to()) != shogi::file_of(dst)) off.push_back(m.to() * 2);
      }
      // The added 1 is the drop itself. An unreachable target would then come to 101, so the
      // minimum brings it back to 100.
      ASSERT_EQ(t.make[code + 8][dst], std::min(100, slow_bfs(graph, all)[std::size_t(dst * 2 + 1)] + 1)) << code << " " << dst;
      ASSERT_EQ(t.make_off_file[code + 8][dst], std::min(100, slow_bfs(graph, off)[std::size_t(dst * 2 + 1)] + 1));
    }
  }
}

// The formulas overcount these; the true counts do not.
TEST(ExactReachTest, PatternsTheFormulasOvercount) {
  const ReachTables& exact = exact_reach_tables();
  const ReachTables& formula = formula_reach_tables();
  const struct {
    int piece;
    const char* from;
    const char* to;
    int moves;
  } cases[] = {
      {3, "9e", "7a", 2},   // knight 9e8c, then 8c7a promoting
      {21, "6f", "6g", 2},  // white bishop 6f7g promoting, then a horse step
      {5, "3a", "3b", 2},   // bishop 3a4b promoting, then a sideways horse step
  };
  // Turns a USI square into file and rank: "9e" gives file 9 and rank 5.
  auto sq = [](const char* usi) { return shogi::make_square(usi[0] - '0', usi[1] - 'a' + 1); };
  for (const auto& c : cases) {
    // Pawn, lance, knight and silver have their counts in the minor table, bishop and rook in the
    // major one. Code 21 is a white bishop, 5 + 16, and so reads from major.
    const bool minor = shogi::base_kind(shogi::kind_of(c.piece)) <= shogi::SILVER;
    const auto& e = minor ? exact.minor : exact.major;
    const auto& f = minor ? formula.minor : formula.major;
    EXPECT_EQ(e[c.piece][sq(c.to)][sq(c.from)], c.moves) << c.from << c.to;
    // The formula has to be strictly higher, so this also fails if the formula tables become exact
    // for one of these patterns.
    EXPECT_GT(f[c.piece][sq(c.to)][sq(c.from)], c.moves) << c.from << c.to;
  }
}

// ---- The exact-depth failure table ----

TEST(ExactFailureTableTest, CutsOnlyAtTheExactRemainingDepth) {
  ExactFailureTable table(1);
  TableCounters counters;
  const uint64_t key = 0x9e3779b97f4a7c15ULL;
  table.record(key, 6, counters);
  EXPECT_TRUE(table.failed(key, 6, counters));
  EXPECT_FALSE(table.failed(key, 4, counters));
  EXPECT_FALSE(table.failed(key, 2, counters));
  EXPECT_FALSE(table.failed(key, 8, counters));
  // A second depth for the same key joins the existing entry instead of replacing it: 2 and 6 both
  // report failure afterwards, while 4 and 8 never did.
  table.record(key, 2, counters);
  EXPECT_TRUE(table.failed(key, 2, counters));
  EXPECT_TRUE(table.failed(key, 6, counters));
  EXPECT_FALSE(table.failed(key ^ 1, 6, counters)) << "another key in the same bucket";
  // Two records of one key count as one store and one update. The three hits are the lookups that
  // returned true; lookups that miss do not count.
  EXPECT_EQ(counters.tt_stores, 1);
  EXPECT_EQ(counters.tt_store_updates, 1);
  EXPECT_EQ(counters.tt_hits, 3);
}

TEST(ExactFailureTableTest, FullBucketGivesUpItsShallowestEntry) {
  ExactFailureTable table(1);
  TableCounters counters;
  // Keys that differ only above the bucket index share one bucket of four.
  auto key = [](uint64_t n) { return n << 40 | 5; };
  // The four keys fill the bucket with depths 12, 14, 16 and 18, so the fifth record has to push
  // out the entry with depth 12.
  for (uint64_t n = 1; n <= 4; ++n) table.record(key(n), int64_t(2 * n + 10), counters);
  table.record(key(9), 30, counters);
  EXPECT_EQ(counters.tt_evictions, 1);
  EXPECT_FALSE(table.failed(key(1), 12, counters)) << "the shallowest failure goes";
  for (uint64_t n = 2; n <= 4; ++n) EXPECT_TRUE(table.failed(key(n), int64_t(2 * n + 10), counters));
  EXPECT_TRUE(table.failed(key(9), 30, counters));
}

// With a budget of zero, recording and looking up must still be valid calls: the record is dropped
// and the lookup reports no failure.
TEST(ExactFailureTableTest, NoBudgetKeepsNothing) {
  ExactFailureTable table(0);
  TableCounters counters;
  table.record(42, 4, counters);
  EXPECT_FALSE(table.failed(42, 4, counters));
  EXPECT_EQ(table.capacity(), 0);
}

// ---- The complete search ----

class CompleteSearchTest : public ::testing::Test {
 protected:

  // Takes both positions by value, so repeated calls from one test each start from fresh copies.
  static SearchResult complete(shogi::Position start, shogi::Position target, int64_t depth, int64_t limit = 10,
                               int64_t mb = 1) {
    SearchRequest request;
    request.max_depth = depth;
    request.limit = limit;
    request.tt_memory_mb = mb;
    request.mode = SearchMode::COMPLETE;
    return find_all_paths_to_target(start, target, request);
  }
};

// Short problems where the default search loses solutions (the target met early, pieces whose
// formula counts are too high): the complete search finds exactly what enumeration finds. The
// search tests' brute-force table covers the complete search on the other small problems.
TEST_F(CompleteSearchTest, EqualsBruteForce) {
  const struct {
    const char* start;
    std::vector<std::string> line;
  } cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b 2P 1", {"P*5e", "5a5b", "5e5d", "5b4b"}},
      {"4k4/9/9/9/N8/9/9/9/4K4 b - 1", {"9e8c", "5a5b", "8c7a+", "5b5a"}},
      {"4k4/9/9/9/9/3b5/9/9/8K w - 1", {"6f7g+", "1i1h", "7g6g", "1h1i"}},
  };
  for (const auto& c : cases) {
    shogi::Position start = position(c.start), target = position(c.start);
    play(target, c.line);
    const UsiLines expected = enumerated_solutions(start, target.key(), int(c.line.size()));
    for (const int64_t mb : {0, 1}) {
      const SearchResult r = complete(start, target, int64_t(c.line.size()), 10, mb);
      EXPECT_EQ(usi_set(r.solutions), expected) << c.start << " + " << c.line.size() << " plies, " << mb << " MB";
    }
    EXPECT_TRUE(expected.count(c.line));
  }
}

// Problems too deep to enumerate, where the default search loses solutions: the target met
// early and failed there, and a bishop that promotes on a diagonal step and then steps sideways.
TEST_F(CompleteSearchTest, FindsWhatTheDefaultSearchLoses) {
  const struct {
    const char* start;
    const char* target;
    // The depth matches the difference of the SFEN move numbers: 1 to 9 gives 8 plies, 107 to 112
    // gives 5.
    int64_t depth;
    std::size_t solutions;
    std::vector<std::string> line;
  } cases[] = {
      {"kl6l/pp7/9/9/9/9/9/7PP/L6LK b - 1", "kl7/pp7/9/9/L7l/9/9/7PP/7LK b - 9", 8, 1,
       {"9i9h", "1a1b", "9h9g", "1b1c", "9g9f", "1c1d", "9f9e", "1d1e"}},
      {"2+S3Bn1/+L5n2/P+L1pPpgpl/5k1bp/2P1p1p2/5P2P/NP1P1KPP1/1RG2GS2/2S2GSNL b R3P 107",
       "2+S4n1/+L3+P1+B2/P+L1p1p1pl/5k1bp/2P1p1pg1/5P2P/NP1P1KPP1/1RG2GS2/2S2GSNL w RN3P 112", 5, 3,
       {"5c5b+", "3c3d", "3a4b+", "3d2e", "4b3b"}},
  };
  for (const auto& c : cases) {
    const SearchResult r = complete(position(c.start), position(c.target), c.depth, 10, 16);
    EXPECT_EQ(r.solutions.size(), c.solutions) << c.start;
    EXPECT_TRUE(usi_set(r.solutions).count(c.line)) << c.start;
  }
}

TEST_F(CompleteSearchTest, LimitStopsWithTheFirstSolutionsInOrder) {
  shogi::Position start = position(INITIAL), target = position(INITIAL);
  play(target, {"7g7f", "3c3d", "2g2f", "8c8d"});
  const SearchResult all = complete(start, target, 4);
  // Black's two moves can be swapped and so can White's, which gives 2 x 2 = 4 orders.
  ASSERT_EQ(all.solutions.size(), 4u);
  for (const int64_t limit : {1, 3}) {
    const SearchResult r = complete(start, target, 4, limit);
    ASSERT_EQ(r.solutions.size(), std::size_t(limit));
    // A limited run must return a prefix of the full list, in the same order, not just some of its
    // solutions.
    EXPECT_TRUE(std::equal(r.solutions.begin(), r.solutions.end(), all.solutions.begin()));
  }
}

}  // namespace
}  // namespace quenlor
