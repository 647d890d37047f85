// ki2_tool: the KI2 writer and reader on many games at once, for the round trips against an
// independent implementation (tests/e2e/test_ki2_interop.py).
//   ki2_tool random COUNT SEED   plays COUNT random legal games and prints one JSON object a
//                                line: {"sfen": start, "usi": [moves], "record": KI2 text}
//   ki2_tool read                reads one JSON string a line (a KI2 record's text) and prints
//                                {"sfen": start, "usi": [moves]} or {"error": reason} for each
//
// Games start from the initial position or from a position some random plies into a game, and
// one move in two is chosen among those another piece of the kind could also have made, so that
// the words that tell pieces apart (右 左 直 上 寄 引) and 打 come often.

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "shogi/ki2_notation.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi/record.h"

namespace {

using Json = nlohmann::json;
constexpr const char* INITIAL = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// Another legal move of a piece of the same kind reaches the same square (or the kind could be
// dropped there as well as moved).
bool shared_square(const shogi::MoveList& legal, shogi::Move m) {
  for (const shogi::Move other : legal)
    if (other.to() == m.to() && shogi::kind_of(other.piece()) == shogi::kind_of(m.piece()) &&
        (other.is_drop() != m.is_drop() || (!m.is_drop() && other.from() != m.from())))
      return true;
  return false;
}

shogi::Move pick(const shogi::MoveList& legal, std::mt19937& rng) {
  if (rng() % 2 == 0) {
    std::vector<shogi::Move> shared;
    for (const shogi::Move m : legal)
      if (shared_square(legal, m)) shared.push_back(m);
    if (!shared.empty()) return shared[rng() % shared.size()];
  }
  return legal[rng() % legal.size()];
}

int random_games(int count, unsigned seed) {
  std::mt19937 rng(seed);
  for (int n = 0; n < count; ++n) {
    shogi::Position pos;
    pos.set_sfen(INITIAL);
    // Every other game starts some way into a game, with pieces in hand on both sides.
    const int lead_in = n % 2 == 0 ? 0 : 20 + int(rng() % 60);
    for (int i = 0; i < lead_in; ++i) {
      shogi::MoveList legal;
      shogi::generate_legal_moves(pos, legal);
      if (legal.empty()) break;
      pos.make_move(pick(legal, rng));
    }
    const shogi::Position start = pos;
    std::vector<shogi::Move> moves;
    const int plies = 30 + int(rng() % 120);
    for (int i = 0; i < plies; ++i) {
      shogi::MoveList legal;
      shogi::generate_legal_moves(pos, legal);
      if (legal.empty()) break;
      const shogi::Move m = pick(legal, rng);
      moves.push_back(m);
      pos.make_move(m);
    }
    if (moves.empty()) continue;
    Json usi = Json::array();
    for (const shogi::Move m : moves) usi.push_back(shogi::to_usi(m));
    const Json line{{"sfen", start.sfen()},
                    {"usi", usi},
                    {"record", shogi::write_ki2(start, moves, "2026/12/17 10:00:00")}};
    std::cout << line.dump() << "\n";
  }
  return 0;
}

int read_records() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::string text = Json::parse(line).get<std::string>();
    const shogi::RecordResult result = shogi::read_ki2(text);
    if (const auto* refused = std::get_if<shogi::RecordError>(&result)) {
      std::cout << Json{{"error", refused->reason}}.dump() << "\n";
      continue;
    }
    const shogi::GameRecord& record = std::get<shogi::GameRecord>(result);
    Json usi = Json::array();
    for (const shogi::Move m : record.moves) usi.push_back(shogi::to_usi(m));
    std::cout << Json{{"sfen", record.start.sfen()}, {"usi", usi}}.dump() << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "random" && argc == 4) return random_games(std::stoi(argv[2]), unsigned(std::stoul(argv[3])));
  if (command == "read" && argc == 2) return read_records();
  std::fprintf(stderr, "usage: ki2_tool random COUNT SEED | ki2_tool read\n");
  return 2;
}
