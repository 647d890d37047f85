// Cross-check of the move generator against a deliberately naive one: moves found by walking
// each piece's step and slide directions on the plain board, each tried by making it and
// scanning every enemy piece for an attack on the mover's king.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <set>

#include "shogi_test_util.h"

namespace shogi::testing {
namespace {

// One direction of movement as a file and rank offset. With `slide` set the offset is repeated
// until the board edge or the first occupied square; otherwise it applies once.
struct Step {
  int df, dr;
  bool slide;
};

// Movement of a piece kind for black (forward = rank - 1); white negates dr.
std::vector<Step> steps_of(PieceKind k) {
  const std::vector<Step> gold = {{-1, -1, false}, {0, -1, false}, {1, -1, false},
                                  {-1, 0, false},  {1, 0, false},  {0, 1, false}};
  const std::vector<Step> king = {{-1, -1, false}, {0, -1, false}, {1, -1, false}, {-1, 0, false},
                                  {1, 0, false},   {-1, 1, false}, {0, 1, false},  {1, 1, false}};
  const std::vector<Step> diag = {{-1, -1, true}, {1, -1, true}, {-1, 1, true}, {1, 1, true}};
  const std::vector<Step> orth = {{0, -1, true}, {0, 1, true}, {-1, 0, true}, {1, 0, true}};
  // Takes its first list by value, so the caller's list is not changed.
  auto join = [](std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  switch (k) {
    case PAWN: return {{0, -1, false}};
    case LANCE: return {{0, -1, true}};
    case KNIGHT: return {{-1, -2, false}, {1, -2, false}};
    case SILVER: return {{-1, -1, false}, {0, -1, false}, {1, -1, false}, {-1, 1, false}, {1, 1, false}};
    case BISHOP: return diag;
    case ROOK: return orth;
    // The neighbouring diagonal squares appear in both lists, so a horse reports them twice, as a
    // dragon does for its straight neighbours. The duplicates do no harm because the final moves
    // are collected in a set.
    case HORSE: return join(diag, king);
    case DRAGON: return join(orth, king);
    case KING: return king;
    // Covers gold and the promoted pawn, lance, knight and silver, which all move alike.
    default: return gold;
  }
}

// Squares the piece on `from` attacks.
std::vector<Square> naive_attacks(const Position& pos, Square from) {
  const Piece p = pos.piece_on(from);
  // The tables are from black's view. A white pawn on rank 3 has dr -1 times sign -1, so it goes
  // to rank 4.
  const int sign = color_of(p) == BLACK ? 1 : -1;
  std::vector<Square> out;
  for (const Step& s : steps_of(kind_of(p))) {
    int f = file_of(from) + s.df, r = rank_of(from) + s.dr * sign;
    while (on_board(f, r)) {
      out.push_back(make_square(f, r));
      // The square is recorded before this test, so an occupied one is included whatever its
      // colour. Callers must sort out own pieces themselves.
      if (!s.slide || pos.piece_on(make_square(f, r)) != EMPTY) break;
      f += s.df;
      r += s.dr * sign;
    }
  }
  return out;
}

bool king_attacked(const Position& pos, Color c) {
  const Square k = pos.king_square(c);
  // Without a king nothing can be in check, so no move is rejected on that ground.
  if (k == SQ_NONE) return false;
  for (Square s = 0; s < SQ_NB; ++s) {
    const Piece p = pos.piece_on(s);
    if (p == EMPTY || color_of(p) == c) continue;
    const auto a = naive_attacks(pos, s);
    if (std::find(a.begin(), a.end(), k) != a.end()) return true;
  }
  return false;
}

// Declared ahead because the two functions call each other: the pawn-drop rule has to ask whether
// the defender has a legal reply.
std::set<std::string> naive_legal(Position pos, bool check_pawn_mate);

// Passing false ends the recursion after one level. It costs no accuracy here: a checking pawn
// stands next to the king, so no drop can block it and the replies are king moves or captures.
bool naive_has_legal(const Position& pos) { return !naive_legal(pos, false).empty(); }

// Takes the position by value, so moves can be made and unmade on a copy while the caller's stays
// untouched.
std::set<std::string> naive_legal(Position pos, bool check_pawn_mate) {
  const Color us = pos.side_to_move();
  std::vector<Move> candidates;
  for (Square from = 0; from < SQ_NB; ++from) {
    const Piece p = pos.piece_on(from);
    if (p == EMPTY || color_of(p) != us) continue;
    const PieceKind k = kind_of(p);
    for (Square to : naive_attacks(pos, from)) {
      const Piece target = pos.piece_on(to);
      // Kings are excluded as targets because the random placements can leave the side not to move
      // in check.
      if (target != EMPTY && (color_of(target) == us || kind_of(target) == KING)) continue;
      const int rel = relative_rank(us, rank_of(to));
      // A piece that could never move again may not stay unpromoted. A black knight going from
      // rank 3 to rank 1 gets only the promoting candidate.
      const bool dead = ((k == PAWN || k == LANCE) && rel == 1) || (k == KNIGHT && rel <= 2);
      // Starting or ending in the zone is enough, so a piece leaving it may promote too. The
      // unpromoted move is added separately.
      if (can_promote_kind(k) && (in_zone(us, from) || in_zone(us, to)))
        candidates.push_back(Move::board(from, to, p, true));
      if (!dead) candidates.push_back(Move::board(from, to, p, false));
    }
  }
  for (int hk = 0; hk < HAND_KIND_NB; ++hk) {
    if (pos.hand_count(us, HandKind(hk)) == 0) continue;
    const PieceKind k = HAND_KIND_TO_KIND[hk];
    for (Square to = 0; to < SQ_NB; ++to) {
      if (pos.piece_on(to) != EMPTY) continue;
      const int rel = relative_rank(us, rank_of(to));
      if (((k == PAWN || k == LANCE) && rel == 1) || (k == KNIGHT && rel <= 2)) continue;
      if (k == PAWN) {
        bool two = false;
        // Only the side's own unpromoted pawns count; a promoted pawn has a different piece code
        // and does not block the file.
        for (int r = 1; r <= 9; ++r) two |= pos.piece_on(make_square(file_of(to), r)) == make_piece(us, PAWN);
        if (two) continue;
      }
      candidates.push_back(Move::drop(to, make_piece(us, k)));
    }
  }
  std::set<std::string> legal;
  for (Move m : candidates) {
    const Undo undo = pos.make_move(m);
    // Testing the king after the move covers pins, steps into attack and checks left unanswered in
    // one go.
    bool ok = !king_attacked(pos, us);
    // A pawn drop is refused when the pawn itself checks and the defender has no answer.
    if (ok && check_pawn_mate && m.is_drop() && kind_of(m.piece()) == PAWN) {
      const auto hit = naive_attacks(pos, m.to());
      const bool checks = std::find(hit.begin(), hit.end(), pos.king_square(opposite(us))) != hit.end();
      // make_move has passed the turn, so this asks for the defender's replies.
      if (checks && !naive_has_legal(pos)) ok = false;
    }
    pos.unmake_move(m, undo);
    if (ok) legal.insert(to_usi(m));
  }
  return legal;
}

void expect_same_moves(const Position& pos) {
  const auto fast = legal_usis(pos);
  const std::set<std::string> fast_set(fast.begin(), fast.end());
  // Must come before the comparison, since the set would hide a move generated twice.
  ASSERT_EQ(fast.size(), fast_set.size()) << "duplicate moves in " << pos.sfen();
  const std::set<std::string> naive = naive_legal(pos, true);
  std::string missing, extra;
  for (const auto& m : naive)
    if (!fast_set.count(m)) missing += m + " ";
  for (const auto& m : fast_set)
    if (!naive.count(m)) extra += m + " ";
  ASSERT_TRUE(missing.empty() && extra.empty()) << pos.sfen() << "\n missing: " << missing << "\n extra: " << extra;
}

// Positions along random games: the generator must agree with the naive one at every ply.
TEST(ReferenceTest, RandomGamesAgreeWithNaiveGenerator) {
  const char* starts[] = {
      INITIAL,
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "9/9/9/3k5/9/5K3/9/9/9 b RB2G2S2N2L9Prb2g2s2n2l9p 1",
      "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
      "l7l/3s5/prnp2kp1/2p1Gppnp/1P7/PnPP1P3/3BP2PP/1S1G5/LN1K1G1+rL b SBG3ps 91",
  };
  std::mt19937 rng(2024);
  for (const char* sfen : starts) {
    for (int game = 0; game < 12; ++game) {
      Position pos = position(sfen);
      for (int ply = 0; ply < 80; ++ply) {
        expect_same_moves(pos);
        // An ASSERT inside the helper only leaves the helper, so the test has to stop itself here.
        if (HasFatalFailure()) return;
        MoveList moves;
        generate_legal_moves(pos, moves);
        if (moves.empty()) break;
        pos.make_move(moves[rng() % moves.size()]);
      }
    }
  }
}

// Random placements, many of them unreachable in a game: kings missing, the side not to move
// in check, pieces crowding the kings. The generator must still agree and never take a king.
TEST(ReferenceTest, RandomPlacementsAgreeWithNaiveGenerator) {
  std::mt19937 rng(77);
  int checked = 0;
  // Only accepted positions count towards the 3000; refused draws are repeated.
  while (checked < 3000) {
    // Draw each piece of a full set to a random square, a hand, or nowhere.
    Position pos;
    const char* set = "KkRrBbGGGGSSSSNNNNLLLLPPPPPPPPPPPPPPPPPP";
    std::string rows;
    int grid[9][9] = {};
    std::string hand_text;
    for (const char* c = set; *c; ++c) {
      // Lower-case letters are fixed to white and K to black, while the other capitals get a
      // random colour. One side can therefore hold both rooks or both bishops.
      const bool white = (*c >= 'a') || (*c != 'K' && rng() % 2);
      const char letter = white ? char(std::tolower(*c)) : char(std::toupper(*c));
      const int where = int(rng() % 100);
      // Values 0 to 44 go to the board, 45 to 69 to a hand and the rest are left out. A king drawn
      // for a hand is left out too, which is how boards without one arise.
      if (where < 45) {
        const int f = int(rng() % 9), r = int(rng() % 9);
        // A piece that hits an occupied square is dropped from the set rather than drawn again.
        if (grid[f][r]) continue;
        const bool promote = std::strchr("PLNSBRplnsbr", letter) && rng() % 4 == 0;
        // The promotion mark sits above the letter's bits: +P is stored as 256 + 80 = 336, and
        // masking with 255 gives the letter back.
        grid[f][r] = (promote ? 256 : 0) + letter;
      } else if (where < 70 && std::toupper(letter) != 'K') {
        hand_text += letter;
      }
    }
    for (int r = 0; r < 9; ++r) {
      int empty = 0;
      // Counts down because an SFEN row starts at file 9, which is index 8 here.
      for (int f = 8; f >= 0; --f) {
        if (!grid[f][r]) {
          ++empty;
          continue;
        }
        if (empty) rows += char('0' + empty);
        empty = 0;
        if (grid[f][r] & 256) rows += '+';
        rows += char(grid[f][r] & 255);
      }
      if (empty) rows += char('0' + empty);
      if (r < 8) rows += '/';
    }
    const std::string sfen = rows + (rng() % 2 ? " b " : " w ") + (hand_text.empty() ? "-" : hand_text) + " 1";
    if (pos.set_sfen(sfen)) continue;  // refused (dead piece, two pawns): draw again
    expect_same_moves(pos);
    if (HasFatalFailure()) return;
    ++checked;
  }
}

}  // namespace
}  // namespace shogi::testing
