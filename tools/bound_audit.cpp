// bound_audit [GAMES] [SEED]
// Takes random legal move sequences of 1 to 16 plies as proof games (their end position as the
// target, sometimes with squares whose pieces the sequence never touches as fixed squares) and
// reports, for the default search's bounds and for the complete search's, how many of them the
// descent test (side bounds, then the hand test) would prune somewhere along the real sequence,
// with the first few cases. A bound that prunes a real sequence loses solutions.

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board_utils.h"
#include "complete_cuts.h"
#include "cost_calc.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"

namespace {

int hand_distance(const shogi::Position& pos, const shogi::Position& target, shogi::Color side) {
  int sum = 0;
  for (int k = 0; k < shogi::HAND_KIND_NB; ++k)
    sum += std::abs(pos.hand_count(side, shogi::HandKind(k)) - target.hand_count(side, shogi::HandKind(k)));
  return sum;
}

struct Audit {
  const char* name;
  quenlor::BoundRules rules;
  int pruned = 0;
  int shown = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::stoi(argv[1]) : 3000;
  std::mt19937 rng(argc > 2 ? std::stoul(argv[2]) : 1);
  const char* starts[] = {
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
      "4k4/9/9/9/9/9/9/9/4K4 b 2r2b4g4s4n4l18p 1",
  };
  Audit audits[] = {{"default", quenlor::default_bound_rules()}, {"complete", quenlor::complete_bound_rules()}};
  for (int game = 0; game < games; ++game) {
    shogi::Position start;
    start.set_sfen(starts[game % 4]);
    // Random plies first, so the starts vary.
    for (int warm = int(rng() % 40); warm > 0; --warm) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(start, moves);
      if (moves.empty()) break;
      start.make_move(moves[rng() % moves.size()]);
    }
    const int length = 1 + int(rng() % 16);
    shogi::Position pos = start;
    std::vector<shogi::Move> line;
    shogi::Bitboard touched;
    for (int i = 0; i < length; ++i) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(pos, moves);
      if (moves.empty()) break;
      line.push_back(moves[rng() % moves.size()]);
      if (!line.back().is_drop()) touched |= shogi::Bitboard::square(line.back().from());
      touched |= shogi::Bitboard::square(line.back().to());
      pos.make_move(line.back());
    }
    const shogi::Position target = pos;
    // One game in three fixes up to three squares whose pieces the sequence leaves alone.
    std::vector<int> fixed;
    if (game % 3 == 2) {
      for (shogi::Bitboard b = start.pieces() & ~touched; b && fixed.size() < 3;) {
        const int sq = b.pop_lsb();
        if (rng() % 4 == 0) fixed.push_back(quenlor::sq_to_file_rank(sq).first * 10 + quenlor::sq_to_file_rank(sq).second);
      }
    }
    for (Audit& audit : audits) {
      pos = start;
      for (std::size_t i = 0; i < line.size(); ++i) {
        pos.make_move(line[i]);
        const int remaining = int(line.size() - i - 1);
        const int64_t avail_s = quenlor::available_moves_for_side(remaining, pos.side_to_move(), 0);
        const int64_t avail_g = quenlor::available_moves_for_side(remaining, pos.side_to_move(), 1);
        const auto [need_s, need_g] =
            quenlor::corrected_need_moves_count(pos, target, avail_s, avail_g, fixed, audit.rules);
        const bool prunes = need_s > avail_s || need_g > avail_g ||
                            hand_distance(pos, target, shogi::BLACK) > avail_s ||
                            hand_distance(pos, target, shogi::WHITE) > avail_g;
        if (!prunes) continue;
        ++audit.pruned;
        if (audit.shown++ < 5) {
          std::string moves;
          for (shogi::Move m : line) moves += shogi::to_usi(m) + " ";
          std::printf("[%s]\nstart  %s\ntarget %s\nmoves  %s\npruned after move %zu: need (%d, %d), avail (%lld, %lld)\n\n",
                      audit.name, start.sfen().c_str(), target.sfen().c_str(), moves.c_str(), i + 1, need_s, need_g,
                      (long long)avail_s, (long long)avail_g);
        }
        break;
      }
    }
  }
  for (const Audit& audit : audits)
    std::printf("%s bounds: %d of %d real sequences pruned somewhere\n", audit.name, audit.pruned, games);
  return 0;
}
