// bound_audit [GAMES] [SEED]
// Takes random legal move sequences of 5 to 10 plies as proof games (their end position as the
// target) and reports how many of them the side move bounds would prune somewhere along the
// real sequence, with the first few cases. A bound that prunes a real sequence loses solutions.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cost_calc.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::stoi(argv[1]) : 3000;
  std::mt19937 rng(argc > 2 ? std::stoul(argv[2]) : 1);
  const char* starts[] = {
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
  };
  int pruned = 0, shown = 0;
  for (int game = 0; game < games; ++game) {
    shogi::Position start;
    start.set_sfen(starts[game % 3]);
    // A few random plies first, so the starts vary.
    for (int warm = int(rng() % 20); warm > 0; --warm) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(start, moves);
      if (moves.empty()) break;
      start.make_move(moves[rng() % moves.size()]);
    }
    const int length = 5 + int(rng() % 6);
    shogi::Position pos = start;
    std::vector<shogi::Move> line;
    for (int i = 0; i < length; ++i) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(pos, moves);
      if (moves.empty()) break;
      line.push_back(moves[rng() % moves.size()]);
      pos.make_move(line.back());
    }
    const shogi::Position target = pos;
    pos = start;
    for (std::size_t i = 0; i < line.size(); ++i) {
      pos.make_move(line[i]);
      const int remaining = int(line.size() - i - 1);
      const int64_t avail_s = quenlor::available_moves_for_side(remaining, pos.side_to_move(), 0);
      const int64_t avail_g = quenlor::available_moves_for_side(remaining, pos.side_to_move(), 1);
      const auto [need_s, need_g] = quenlor::corrected_need_moves_count(pos, target, avail_s, avail_g, {});
      if (need_s <= avail_s && need_g <= avail_g) continue;
      ++pruned;
      if (shown++ < 5) {
        std::string moves;
        for (shogi::Move m : line) moves += shogi::to_usi(m) + " ";
        std::printf("start  %s\ntarget %s\nmoves  %s\npruned after move %zu: need (%d, %d), avail (%lld, %lld)\n\n",
                    start.sfen().c_str(), target.sfen().c_str(), moves.c_str(), i + 1, need_s, need_g, (long long)avail_s,
                    (long long)avail_g);
      }
      break;
    }
  }
  std::printf("%d of %d real sequences pruned somewhere\n", pruned, games);
  return 0;
}
