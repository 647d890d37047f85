// shogi_perft [--divide] [--bulk] SFEN DEPTH
// Prints the number of leaf positions DEPTH plies below SFEN as its last line; with --divide,
// first one "USI count" line per legal first move, sorted by USI text. Timing goes to stderr.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi/perft.h"

namespace {
// Writes to stderr so that stdout carries only counts; the help option discards the 2 and exits
// with 0.
int usage() {
  std::fprintf(stderr, "usage: shogi_perft [--divide] [--bulk] SFEN DEPTH\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  bool divide = false, bulk = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--divide") == 0) divide = true;
    else if (std::strcmp(argv[i], "--bulk") == 0) bulk = true;
    else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) return usage(), 0;
    else args.emplace_back(argv[i]);
  }
  // An SFEN contains spaces, so it must arrive quoted as one argument. A misspelt flag also lands
  // in args and is refused here by the count.
  if (args.size() != 2) return usage();
  int depth = 0;
  try {
    std::size_t used = 0;
    depth = std::stoi(args[1], &used);
    // stoi stops at the first non-digit: "3x" gives 3 with used = 1 against a size of 2. The throw
    // joins stoi's own failures in one handler.
    if (used != args[1].size() || depth < 0) throw std::invalid_argument("depth");
  } catch (const std::exception&) {
    std::fprintf(stderr, "shogi_perft: DEPTH must be a non-negative integer: %s\n", args[1].c_str());
    return 2;
  }
  shogi::Position pos;
  if (auto error = pos.set_sfen(args[0])) {
    std::fprintf(stderr, "shogi_perft: %s\n", error->c_str());
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  uint64_t total = 0;
  std::vector<shogi::MoveList> buffers;
  // Depth 0 has no first move to list, and depth - 1 would go negative, so it takes the plain
  // branch.
  if (divide && depth > 0) {
    shogi::MoveList moves;
    shogi::generate_legal_moves(pos, moves);
    std::vector<std::pair<std::string, uint64_t>> rows;
    for (shogi::Move m : moves) {
      const shogi::Undo undo = pos.make_move(m);
      const uint64_t n = shogi::perft(pos, depth - 1, bulk, buffers);
      // The moves were generated for this position, so it must be restored before the next one is
      // made.
      pos.unmake_move(m, undo);
      rows.emplace_back(shogi::to_usi(m), n);
      total += n;
    }
    // Pairs compare by text first, and digits sort before letters, so board moves such as 7g7f
    // precede drops such as P*5e.
    std::sort(rows.begin(), rows.end());
    for (const auto& [usi, n] : rows) std::printf("%s %llu\n", usi.c_str(), static_cast<unsigned long long>(n));
  } else {
    total = shogi::perft(pos, depth, bulk, buffers);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The check avoids dividing by zero when the clock shows no elapsed time.
  std::fprintf(stderr, "time %.3f s, %.0f leaves/s\n", seconds, seconds > 0 ? double(total) / seconds : 0.0);
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  return 0;
}
