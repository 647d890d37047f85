#include "bounds/unmade_child.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bounds/bound_tracker.h"
#include "bounds/cost_calc.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi_test_util.h"
#include "walk/complete_cuts.h"

namespace quenlor {
namespace {

using shogi::testing::play_random;
using shogi::testing::position;

// Pieces in hand, promoted pieces and open kings: random lines capture, drop and promote.
const char* const STARTS[] = {
    shogi::testing::INITIAL,
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
    "4k4/9/1+P1+P3+P1/p3p3p/9/P3P3P/1+p3+p1+p1/9/4K4 b Pp 1",
};

// For every legal move of positions along random lines, the view of the unmade child answers
// every question as the made child does.
TEST(UnmadeChildTest, AnswersAsTheMadeChild) {
  std::mt19937 rng(23);
  int64_t moves_seen = 0, captures = 0, drops = 0;
  for (const char* sfen : STARTS) {
    for (int game = 0; game < 24; ++game) {
      shogi::Position pos = position(sfen);
      play_random(pos, int(rng() % 30), rng);
      shogi::MoveList moves;
      shogi::generate_legal_moves(pos, moves);
      for (const shogi::Move m : moves) {
        const UnmadeChild view(pos, m);
        shogi::Position child = pos;
        const shogi::Undo undo = child.make_move(m);
        ++moves_seen;
        captures += undo.captured != shogi::EMPTY;
        drops += m.is_drop();
        ASSERT_EQ(view.captured(), undo.captured);
        ASSERT_EQ(view.side_to_move(), child.side_to_move());
        for (int sq = 0; sq < shogi::SQ_NB; ++sq) ASSERT_EQ(view.piece_on(sq), child.piece_on(sq)) << sq;
        const shogi::Bitboard untakeable = shogi::Bitboard::square(m.to()) | shogi::Bitboard::square(40);
        for (int c = 0; c < shogi::COLOR_NB; ++c) {
          const shogi::Color color = shogi::Color(c);
          ASSERT_EQ(view.pieces(color), child.pieces(color));
          for (int k = shogi::PAWN; k < shogi::KIND_NB; ++k)
            ASSERT_EQ(view.pieces(color, shogi::PieceKind(k)), child.pieces(color, shogi::PieceKind(k)));
          for (int hk = 0; hk < shogi::HAND_KIND_NB; ++hk)
            ASSERT_EQ(view.hand_count(color, shogi::HandKind(hk)), child.hand_count(color, shogi::HandKind(hk)));
          ASSERT_EQ(view.hand(color), child.hand(color));
          for (const shogi::Bitboard squares : {shogi::Bitboard(), untakeable}) {
            // Kinds are found by kind bitboards; the plain reading looks at every piece.
            KindSet piece_by_piece = 0;
            for (shogi::Bitboard b = child.pieces(color) & ~squares; b;)
              piece_by_piece |= kind_bit(normalize_piece(child.piece_on(b.pop_lsb())));
            ASSERT_EQ(takeable_kinds(child, c, squares), piece_by_piece);
            ASSERT_EQ(takeable_kinds(view, c, squares), piece_by_piece);
            const KindSet wanted = KindSet(rng()) & ALL_KINDS;
            ASSERT_EQ(takeable_kinds(child, c, squares, wanted), piece_by_piece & wanted);
            ASSERT_EQ(takeable_kinds(view, c, squares, wanted), piece_by_piece & wanted);
          }
          KindSet held = 0;
          for (int hk = 0; hk < shogi::HAND_KIND_NB; ++hk)
            if (child.hand_count(color, shogi::HandKind(hk)) > 0) held |= kind_bit(HAND_TO_PIECE[hk]);
          const KindSet wanted = KindSet(rng()) & ALL_KINDS;
          ASSERT_EQ(held_kinds(child.hand(color)), held);
          ASSERT_EQ(held_kinds(child.hand(color), wanted), held & wanted);
        }
      }
    }
  }
  EXPECT_GE(moves_seen, 4000);
  EXPECT_GT(captures, 0);
  EXPECT_GT(drops, 0);
}

// Each legal move of `pos`, the line's position of depth d, judged unmade by the tracker: the
// verdict is that of the corrected sums counted afresh on the made child, and a child it keeps,
// once made, has exactly the from-scratch bounds.
struct JudgedCounts {
  int64_t judged = 0, pruned = 0, kept = 0;
};
void judge_every_move(BoundTracker& tracker, shogi::Position& pos, const shogi::MoveList& moves,
                      const shogi::Position& target, const std::vector<int>& fixed, int64_t d, int64_t avail_s,
                      int64_t avail_g, JudgedCounts& counts) {
  for (const shogi::Move m : moves) {
    const bool verdict = tracker.prunes_unmade(UnmadeChild(pos, m), m, d, avail_s, avail_g);
    const shogi::Undo undo = pos.make_move(m);
    const CostPair fresh = corrected_need_moves_count(pos, target, avail_s, avail_g, fixed, complete_bound_rules());
    ASSERT_EQ(verdict, fresh.first > avail_s || fresh.second > avail_g)
        << pos.sfen() << " " << target.sfen() << " " << shogi::to_usi(m);
    ++counts.judged;
    if (verdict) {
      ++counts.pruned;
    } else {
      // The kept child is made next, as the walk does: the tracker takes the state it worked
      // out unmade.
      tracker.made(pos, m, undo, d);
      ASSERT_EQ(tracker.need(pos, avail_s, avail_g), fresh);
      ASSERT_EQ(tracker.need(pos, avail_s + 1, avail_g + 1),
                corrected_need_moves_count(pos, target, avail_s + 1, avail_g + 1, fixed, complete_bound_rules()));
      ++counts.kept;
    }
    pos.unmake_move(m, undo);
  }
}

// Along random lines walked down and back up, the tracker's verdict on each legal move's
// unmade child is the verdict of the corrected sums counted afresh on the made child, and the
// child it keeps, once made, has exactly the from-scratch bounds.
TEST(UnmadeChildTest, TrackerJudgesUnmadeChildrenAsMadeOnes) {
  std::mt19937 rng(2316);
  const std::vector<int> fixed_choices[] = {{}, {59, 51}};
  JudgedCounts counts;
  for (const char* sfen : STARTS) {
    for (int game = 0; game < 8; ++game) {
      const shogi::Position start = position(sfen);
      shogi::Position target = start;
      const int plies = 4 + int(rng() % 10);
      play_random(target, plies, rng);
      const std::vector<int>& fixed = fixed_choices[game % 2];
      shogi::Position pos = start;
      BoundTracker tracker(pos, target, fixed, complete_bound_rules());
      std::vector<std::pair<shogi::Move, shogi::Undo>> line;
      for (int step = 0; step < 40; ++step) {
        if (!line.empty() && rng() % 4 == 0) {
          pos.unmake_move(line.back().first, line.back().second);
          line.pop_back();
        }
        const int64_t d = int64_t(line.size());
        // Budgets as a search of `plies` plies has them, and a looser one.
        const int64_t remain = std::max<int64_t>(0, plies - d - 1) + (game % 4 == 3 ? 2 : 0);
        const int next = shogi::opposite(pos.side_to_move());
        const int64_t avail_s = available_moves_for_side(remain, next, 0);
        const int64_t avail_g = available_moves_for_side(remain, next, 1);
        shogi::MoveList moves;
        shogi::generate_legal_moves(pos, moves);
        if (moves.empty()) break;
        ASSERT_NO_FATAL_FAILURE(judge_every_move(tracker, pos, moves, target, fixed, d, avail_s, avail_g, counts));
        // The line's move, its child's state now or left for the judging of its moves.
        const shogi::Move m = moves[rng() % moves.size()];
        const shogi::Undo undo = pos.make_move(m);
        tracker.made(pos, m, undo, d, rng() % 2 == 0);
        line.emplace_back(m, undo);
      }
    }
  }
  EXPECT_GE(counts.judged, 20000);
  EXPECT_GT(counts.pruned, counts.judged / 10);
  EXPECT_GT(counts.kept, counts.judged / 20);
}

// Composed lines leave neither side a move to spare: on them and a ply or two off them, the
// mover's sum often uses every move left and the two-pawn penalty of a promoted-pawn target
// (its side's pawns at home, in place) decides, judged before the move is made.
TEST(UnmadeChildTest, TrackerJudgesChildrenOfLinesWithNoMoveToSpareAsMadeOnes) {
  struct Line {
    const char* target;
    std::vector<std::string> moves;
  };
  const Line lines[] = {
      {"2+Pgkgsnl/7b1/6ppp/9/9/9/PPPP5/1B7/LNSG1K3 w RSNL6Prgsnl4p 26",
       {"5g5f", "4c4d", "5f5e", "4d4e", "5e5d", "4e4f", "5d5c+", "4f4g+", "5c6c", "4g3g", "6c7c", "3g2g", "7c8c",
        "2g1g", "8c9c", "1g2h", "9c8b", "2h1i", "8b9a", "1i2i", "9a8a", "2i3i", "8a7a", "3i4i", "5i4i"}},
      {"lns2gsnl/1r3k+pb1/pppp2p1p/7p1/9/9/PPPP+R1PPP/1B1+PpS3/LNSGKG1NL b GP 29",
       {"5g5f", "4c4d", "5f5e", "4d4e", "5e5d", "4e4f", "5d5c+", "4f4g+", "5c5d", "4g4f", "5d5e", "4f4e", "5e5f",
        "4e4d", "5f5g", "4d4c", "5g5h", "4c4b", "5h6h", "4b3b", "2h5h", "5a4b", "3i4h", "6a5a", "5h5a", "2c2d",
        "5a5g+", "P*5h"}},
  };
  std::mt19937 rng(37);
  JudgedCounts counts;
  for (const Line& line : lines) {
    const shogi::Position target = position(line.target);
    const int64_t plies = int64_t(line.moves.size());
    for (int64_t prefix = 0; prefix < plies; ++prefix) {
      for (int off = 0; off < 3; ++off) {
        shogi::Position pos = position(shogi::testing::INITIAL);
        BoundTracker tracker(pos, target, {}, complete_bound_rules());
        // The line's first moves, then `off` random ones, made one by one as the walk makes them.
        int64_t d = 0;
        auto play = [&](shogi::Move m) {
          const shogi::Undo undo = pos.make_move(m);
          tracker.made(pos, m, undo, d++, rng() % 2 == 0);
        };
        for (int64_t i = 0; i < prefix; ++i) play(shogi::testing::usi_move(pos, line.moves[std::size_t(i)]));
        bool stuck = false;
        for (int i = 0; i < off && !stuck; ++i) {
          shogi::MoveList moves;
          shogi::generate_legal_moves(pos, moves);
          if (moves.empty()) stuck = true;
          else play(moves[rng() % moves.size()]);
        }
        if (stuck || d >= plies) continue;
        const int next = shogi::opposite(pos.side_to_move());
        const int64_t remain = plies - d - 1;
        shogi::MoveList moves;
        shogi::generate_legal_moves(pos, moves);
        ASSERT_NO_FATAL_FAILURE(judge_every_move(tracker, pos, moves, target, {}, d,
                                                 available_moves_for_side(remain, next, 0),
                                                 available_moves_for_side(remain, next, 1), counts));
      }
    }
  }
  EXPECT_GE(counts.judged, 3000);
  EXPECT_GT(counts.pruned, counts.judged / 2);
  EXPECT_GT(counts.kept, 50);
}

// Small positions where a promoted-pawn target in the file of a pawn at home costs less by a
// drop, judged at every budget near their bounds: a tokin that walks towards the target square
// (and brings it within its drop cost), the home pawn that leaves its square, a pawn dropped
// into another file, a tokin that fills the target square.
TEST(UnmadeChildTest, TrackerJudgesTheTwoPawnPenaltyBeforeTheMoveAsOnTheMadeChild) {
  struct Case {
    const char* start;
    const char* target;
  };
  const Case cases[] = {
      {"4k4/9/6+P2/9/9/9/3P5/9/4K4 b - 1", "4k4/9/3+P5/9/9/9/3P5/9/4K4 b - 1"},
      {"4k4/9/5+P3/9/9/9/3P5/9/4K4 b - 1", "4k4/9/3+P5/9/9/9/3P5/9/4K4 b - 1"},
      {"4k4/9/9/9/9/3P5/9/9/4K4 b P 1", "4k4/9/3+P5/9/9/9/3P5/9/4K4 b - 1"},
      {"4k4/9/9/9/9/9/3P5/9/4K4 b P 1", "4k4/9/3+P5/9/9/9/3P1P3/9/4K4 b - 1"},
      {"4k4/9/4+P4/9/9/9/3P5/9/4K4 b - 1", "4k4/9/3+P5/9/9/9/3P5/9/4K4 b - 1"},
      {"4k4/9/3+P5/9/9/9/3P5/9/4K4 w p 1", "4k4/9/3+P5/9/9/9/3P5/8p/4K4 b - 1"},
  };
  JudgedCounts counts;
  for (const Case& c : cases) {
    shogi::Position pos = position(c.start);
    const shogi::Position target = position(c.target);
    shogi::MoveList moves;
    shogi::generate_legal_moves(pos, moves);
    for (int64_t avail_s = 0; avail_s <= 5; ++avail_s)
      for (int64_t avail_g = 0; avail_g <= 3; ++avail_g) {
        BoundTracker tracker(pos, target, {}, complete_bound_rules());
        ASSERT_NO_FATAL_FAILURE(judge_every_move(tracker, pos, moves, target, {}, 0, avail_s, avail_g, counts));
      }
  }
  EXPECT_GT(counts.pruned, 0);
  EXPECT_GT(counts.kept, 0);
}

}  // namespace
}  // namespace quenlor
