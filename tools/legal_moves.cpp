// legal_moves START [MOVE ...]
// Plays the USI moves from START (an SFEN, or "startpos") and prints the position reached as
// "sfen ..." and then every legal move there, one a line: the move in USI, the kind of piece
// moved (its number), 1 if it takes a piece (else 0), and the square it comes from ("drop"
// for a drop). A composer's search script builds lines from these, move by move, and asks the
// program's check at each step whether the line is still the one solution.

#include <cstdio>
#include <string>

#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi/position.h"

namespace {

constexpr const char* INITIAL = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: legal_moves START [MOVE ...]\n");
    return 2;
  }
  shogi::Position pos;
  if (const auto error = pos.set_sfen(std::string(argv[1]) == "startpos" ? INITIAL : argv[1])) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    shogi::Move m;
    if (const auto error = shogi::parse_usi_move(pos, argv[i], m)) {
      std::fprintf(stderr, "move %d (%s): %s\n", i - 1, argv[i], error->c_str());
      return 1;
    }
    pos.make_move(m);
  }
  std::printf("sfen %s\n", pos.sfen().c_str());
  shogi::MoveList moves;
  shogi::generate_legal_moves(pos, moves);
  for (const shogi::Move m : moves) {
    const std::string usi = shogi::to_usi(m);
    const bool takes = !m.is_drop() && pos.piece_on(m.to()) != shogi::EMPTY;
    const int kind = m.is_drop() ? 0 : int(shogi::kind_of(pos.piece_on(m.from())));
    std::printf("%s %d %d %s\n", usi.c_str(), kind, takes ? 1 : 0, m.is_drop() ? "drop" : usi.substr(0, 2).c_str());
  }
  return 0;
}
