#include "bounds/unmade_child.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "bounds/bound_tracker.h"
#include "bounds/cost_calc.h"
#include "shogi/movegen.h"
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

// Along random lines walked down and back up, the tracker's verdict on each legal move's
// unmade child is the verdict of the corrected sums counted afresh on the made child, and the
// child it keeps, once made, has exactly the from-scratch bounds.
TEST(UnmadeChildTest, TrackerJudgesUnmadeChildrenAsMadeOnes) {
  std::mt19937 rng(2316);
  const std::vector<int> fixed_choices[] = {{}, {59, 51}};
  int64_t judged = 0, pruned = 0, kept = 0;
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
        for (const shogi::Move m : moves) {
          const bool verdict = tracker.prunes_unmade(UnmadeChild(pos, m), m, d, avail_s, avail_g);
          const shogi::Undo undo = pos.make_move(m);
          const CostPair fresh =
              corrected_need_moves_count(pos, target, avail_s, avail_g, fixed, complete_bound_rules());
          ASSERT_EQ(verdict, fresh.first > avail_s || fresh.second > avail_g) << pos.sfen() << " " << target.sfen();
          ++judged;
          if (verdict) {
            ++pruned;
          } else {
            // The kept child is made next, as the walk does: the tracker takes the state it
            // worked out unmade.
            tracker.made(pos, m, undo, d);
            ASSERT_EQ(tracker.need(pos, avail_s, avail_g), fresh);
            ASSERT_EQ(tracker.need(pos, avail_s + 1, avail_g + 1),
                      corrected_need_moves_count(pos, target, avail_s + 1, avail_g + 1, fixed, complete_bound_rules()));
            ++kept;
          }
          pos.unmake_move(m, undo);
        }
        // The line's move, its child's state now or left for the judging of its moves.
        const shogi::Move m = moves[rng() % moves.size()];
        const shogi::Undo undo = pos.make_move(m);
        tracker.made(pos, m, undo, d, rng() % 2 == 0);
        line.emplace_back(m, undo);
      }
    }
  }
  EXPECT_GE(judged, 20000);
  EXPECT_GT(pruned, judged / 10);
  EXPECT_GT(kept, judged / 20);
}

}  // namespace
}  // namespace quenlor
