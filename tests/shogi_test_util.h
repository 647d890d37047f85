#pragma once
// Helpers shared by the rules component's tests.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi/position.h"

namespace shogi::testing {

inline constexpr const char* INITIAL = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// The BOD diagram of 1n3ks1l/+S5gb1/5pnpp/p3p2s1/3p5/4PPGPP/P5S2/3K4R/LN1G3NL w RBGL4P3p: hands on
// both sides, a promoted silver, white to move.
inline constexpr const char* BOD_WHITE_TO_MOVE =
    "後手の持駒：歩三　\n"
    "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
    "+---------------------------+\n"
    "| ・v桂 ・ ・ ・v玉v銀 ・v香|一\n"
    "| 全 ・ ・ ・ ・ ・v金v角 ・|二\n"
    "| ・ ・ ・ ・ ・v歩v桂v歩v歩|三\n"
    "|v歩 ・ ・ ・v歩 ・ ・v銀 ・|四\n"
    "| ・ ・ ・v歩 ・ ・ ・ ・ ・|五\n"
    "| ・ ・ ・ ・ 歩 歩 金 歩 歩|六\n"
    "| 歩 ・ ・ ・ ・ ・ 銀 ・ ・|七\n"
    "| ・ ・ ・ 玉 ・ ・ ・ ・ 飛|八\n"
    "| 香 桂 ・ 金 ・ ・ ・ 桂 香|九\n"
    "+---------------------------+\n"
    "先手の持駒：飛　角　金　香　歩四　\n"
    "後手番\n";

inline Position position(const std::string& sfen) {
  Position pos;
  const auto error = pos.set_sfen(sfen);
  EXPECT_FALSE(error) << sfen << ": " << error.value_or("");
  return pos;
}

inline Move usi_move(const Position& pos, const std::string& usi) {
  Move m;
  const auto error = parse_usi_move(pos, usi, m);
  EXPECT_FALSE(error) << usi << ": " << error.value_or("");
  return m;
}

// The moves of a line given in USI from `start`, each read in the position it is played from.
inline std::vector<Move> moves_of(const Position& start, const std::vector<std::string>& usis) {
  Position pos = start;
  std::vector<Move> line;
  for (const std::string& usi : usis) {
    line.push_back(usi_move(pos, usi));
    pos.make_move(line.back());
  }
  return line;
}

// Plays a random legal line of `plies` moves on pos in place (fewer where it has no move).
inline void play_random(Position& pos, int plies, std::mt19937& rng) {
  for (int i = 0; i < plies; ++i) {
    MoveList moves;
    generate_legal_moves(pos, moves);
    if (moves.empty()) return;
    pos.make_move(moves[rng() % moves.size()]);
  }
}

// Plays the USI moves on pos in place.
inline void play(Position& pos, const std::vector<std::string>& usis) {
  for (const auto& usi : usis) pos.make_move(usi_move(pos, usi));
}

inline std::vector<std::string> legal_usis(const Position& pos) {
  MoveList moves;
  generate_legal_moves(pos, moves);
  std::vector<std::string> out;
  for (Move m : moves) out.push_back(to_usi(m));
  return out;
}

}  // namespace shogi::testing
