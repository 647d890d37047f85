// random_problem START PLIES SEED [COUNT]
// Plays COUNT random legal lines of PLIES plies from START (an SFEN, or "startpos") and prints,
// for each, the problem it makes: the start, the line's end position as the target and the
// line itself, as the lines of a problem file. Candidates for the benchmark suite: whether one
// is worth keeping (how long it takes to prove) is for a run of the program to tell.
//
// Lines that wander at random rarely come back, so every other line prefers quiet moves of
// pieces that have moved before (the long detours that make a proof hard), and one in three
// prefers captures, drops and promotions.

#include <cstdio>
#include <random>
#include <string>

#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi/position.h"

namespace {

constexpr const char* INITIAL = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

bool busy(const shogi::Position& pos, shogi::Move m) {
  return m.is_drop() || m.is_promotion() || pos.piece_on(m.to()) != shogi::EMPTY;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: random_problem START PLIES SEED [COUNT]\n");
    return 2;
  }
  const std::string start_sfen = std::string(argv[1]) == "startpos" ? INITIAL : argv[1];
  const int plies = std::stoi(argv[2]);
  std::mt19937 rng(std::stoul(argv[3]));
  const int count = argc > 4 ? std::stoi(argv[4]) : 1;
  for (int n = 0; n < count; ++n) {
    shogi::Position pos;
    if (const auto error = pos.set_sfen(start_sfen)) {
      std::fprintf(stderr, "%s\n", error->c_str());
      return 2;
    }
    std::string line;
    shogi::Bitboard moved;  // squares of pieces that moved in this line
    bool complete = true;
    for (int i = 0; i < plies; ++i) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(pos, moves);
      if (moves.empty()) {
        complete = false;
        break;
      }
      shogi::Move m = moves[rng() % moves.size()];
      const int style = n % 3;
      for (int tries = 12; tries > 0; --tries) {
        const bool fits = style == 0   ? true
                          : style == 1 ? (!m.is_drop() && moved.test(m.from()) && !busy(pos, m))
                                       : busy(pos, m);
        if (fits) break;
        m = moves[rng() % moves.size()];
      }
      if (!m.is_drop()) moved &= ~shogi::Bitboard::square(m.from());
      moved |= shogi::Bitboard::square(m.to());
      line += shogi::to_usi(m) + " ";
      pos.make_move(m);
    }
    if (!complete) continue;
    line.pop_back();
    std::printf("START_SFEN = %s\nTARGET_SFEN = %s\nMAX_DEPTH = %d\nLINE = %s\n\n", start_sfen.c_str(),
                pos.sfen().c_str(), plies, line.c_str());
  }
  return 0;
}
