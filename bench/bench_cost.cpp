// Speed of the side move bounds on positions of the kind a search visits: children of the
// positions along random proof games of 8 plies, near the target and far from it.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "complete_cuts.h"
#include "cost_calc.h"
#include "shogi/movegen.h"

namespace {

struct Case {
  shogi::Position pos;
  const shogi::Position* target;
  int64_t avail_s, avail_g;
};

struct Suite {
  std::vector<shogi::Position> targets;
  std::vector<Case> near, far;
};

const Suite& suite() {
  static const Suite s = [] {
    Suite out;
    std::mt19937 rng(42);
    constexpr int GAMES = 40, PLIES = 8;
    out.targets.reserve(GAMES);
    for (int game = 0; game < GAMES; ++game) {
      shogi::Position start;
      start.set_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
      for (int warm = 0; warm < 10; ++warm) {  // vary the start: a few opening plies
        shogi::MoveList moves;
        shogi::generate_legal_moves(start, moves);
        start.make_move(moves[rng() % moves.size()]);
      }
      std::vector<shogi::Move> line;
      shogi::Position pos = start;
      for (int i = 0; i < PLIES; ++i) {
        shogi::MoveList moves;
        shogi::generate_legal_moves(pos, moves);
        line.push_back(moves[rng() % moves.size()]);
        pos.make_move(line.back());
      }
      out.targets.push_back(pos);
      pos = start;
      for (int i = 0; i < PLIES; ++i) {
        // Every child of this path position, as the search would test it after the move.
        shogi::MoveList moves;
        shogi::generate_legal_moves(pos, moves);
        const int remaining = PLIES - i - 1;
        for (shogi::Move m : moves) {
          shogi::Position child = pos;
          child.make_move(m);
          const int next = child.side_to_move();
          (remaining <= 3 ? out.near : out.far)
              .push_back({child, nullptr, quenlor::available_moves_for_side(remaining, next, 0),
                          quenlor::available_moves_for_side(remaining, next, 1)});
          (remaining <= 3 ? out.near : out.far).back().target = &out.targets.back();
        }
        pos.make_move(line[i]);
      }
    }
    return out;
  }();
  return s;
}

void run(benchmark::State& state, const std::vector<Case>& cases, const quenlor::BoundRules& rules) {
  std::size_t i = 0;
  for (auto _ : state) {
    const Case& c = cases[i];
    benchmark::DoNotOptimize(quenlor::corrected_need_moves_count(c.pos, *c.target, c.avail_s, c.avail_g, {}, rules));
    if (++i == cases.size()) i = 0;
  }
}

// The default search's formula bounds, and the complete search's proven bounds.
void BM_CorrectedNeedNearTarget(benchmark::State& state) { run(state, suite().near, quenlor::default_bound_rules()); }
void BM_CorrectedNeedFarFromTarget(benchmark::State& state) { run(state, suite().far, quenlor::default_bound_rules()); }
void BM_ProvenNeedNearTarget(benchmark::State& state) { run(state, suite().near, quenlor::complete_bound_rules()); }
void BM_ProvenNeedFarFromTarget(benchmark::State& state) { run(state, suite().far, quenlor::complete_bound_rules()); }

BENCHMARK(BM_CorrectedNeedNearTarget);
BENCHMARK(BM_CorrectedNeedFarFromTarget);
BENCHMARK(BM_ProvenNeedNearTarget);
BENCHMARK(BM_ProvenNeedFarFromTarget);

}  // namespace

BENCHMARK_MAIN();
