// Speed of the rules component: legal-move generation and make/unmake, in nodes per second.

#include <benchmark/benchmark.h>

#include <vector>

#include "shogi/movegen.h"
#include "shogi/perft.h"
#include "shogi/position.h"

namespace {

// Runs three kinds of benchmark on fixed positions: a full perft walk, move generation by itself,
// and make/unmake by itself. Each parses its SFEN before the timed loop, adds up its work over the
// iterations and reports the total as a rate, so positions with different move counts can be
// compared.
constexpr const char* INITIAL = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
constexpr const char* MIDDLEGAME = "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1";
constexpr const char* CROWDED_HANDS = "9/9/9/3k5/9/5K3/9/9/9 b RB2G2S2N2L9Prb2g2s2n2l9p 1";

// The result of set_sfen is dropped, so the text must be one it accepts.
shogi::Position from_sfen(const char* sfen) {
  shogi::Position pos;
  pos.set_sfen(sfen);
  return pos;
}

// Perft with every leaf made and unmade, and with the last ply counted from the list.
void BM_Perft(benchmark::State& state, const char* sfen, int depth, bool bulk) {
  shogi::Position pos = from_sfen(sfen);
  // Declared outside the timed loop so that the same buffers serve every iteration.
  std::vector<shogi::MoveList> buffers;
  uint64_t nodes = 0;
  for (auto _ : state) nodes += shogi::perft(pos, depth, bulk, buffers);
  // kIsRate divides the total by the measured time: 2,000,000 nodes in 0.5 s show as 4,000,000.
  state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}

// Legal-move generation alone.
void BM_Generate(benchmark::State& state, const char* sfen) {
  const shogi::Position pos = from_sfen(sfen);
  shogi::MoveList moves;
  uint64_t generated = 0;
  for (auto _ : state) {
    shogi::generate_legal_moves(pos, moves);
    generated += moves.size();
    // Keeps the compiler from discarding the generated list, of which only the size is otherwise
    // used.
    benchmark::DoNotOptimize(moves.begin());
  }
  state.counters["moves/s"] = benchmark::Counter(double(generated), benchmark::Counter::kIsRate);
}

// One make and unmake of every legal move of a position.
void BM_MakeUnmake(benchmark::State& state, const char* sfen) {
  shogi::Position pos = from_sfen(sfen);
  shogi::MoveList moves;
  // Generated once, untimed; the list stays valid because each move is unmade before the next is
  // made.
  shogi::generate_legal_moves(pos, moves);
  uint64_t made = 0;
  for (auto _ : state) {
    for (shogi::Move m : moves) {
      const shogi::Undo undo = pos.make_move(m);
      benchmark::DoNotOptimize(pos.key());
      pos.unmake_move(m, undo);
    }
    made += moves.size();
  }
  state.counters["moves/s"] = benchmark::Counter(double(made), benchmark::Counter::kIsRate);
}

// Differs from the next entry only in the bulk flag, so the pair shows what counting the last ply
// saves.
BENCHMARK_CAPTURE(BM_Perft, initial_5, INITIAL, 5, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Perft, initial_5_bulk, INITIAL, 5, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Perft, middlegame_3, MIDDLEGAME, 3, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Generate, initial, INITIAL);
BENCHMARK_CAPTURE(BM_Generate, middlegame, MIDDLEGAME);
BENCHMARK_CAPTURE(BM_Generate, crowded_hands, CROWDED_HANDS);
BENCHMARK_CAPTURE(BM_MakeUnmake, middlegame, MIDDLEGAME);

}  // namespace

BENCHMARK_MAIN();
