// Speed of the side move bounds on positions of the kind a search visits: children of the
// positions along random proof games of 8 plies, near the target and far from it. The default
// search's corrected sums, the complete search's matching bound alone, and the complete
// search's bounds as the descent test asks them (the matching only where the sums keep a move).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <span>
#include <vector>

#include "bounds/cost_calc.h"
#include "bounds/matching_bound.h"
#include "bounds/reach_tables.h"
#include "shogi/movegen.h"
#include "walk/complete_cuts.h"

namespace {

struct Case {
  shogi::Position pos;
  std::size_t game;
  int64_t avail_s, avail_g;
};

struct Suite {
  std::vector<shogi::Position> targets;
  std::vector<quenlor::MatchingBound> matching;
  std::vector<Case> near, far;
};

const Suite& suite() {
  static const Suite s = [] {
    Suite out;
    std::mt19937 rng(42);
    constexpr int GAMES = 40, PLIES = 8;
    out.targets.reserve(GAMES);
    out.matching.reserve(GAMES);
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
              .push_back({child, std::size_t(game), quenlor::available_moves_for_side(remaining, next, 0),
                          quenlor::available_moves_for_side(remaining, next, 1)});
        }
        pos.make_move(line[i]);
      }
    }
    // The targets stay where they are (reserved), so the bounds may hold them.
    for (const shogi::Position& target : out.targets) {
      out.matching.emplace_back(target, std::span<const int>(), quenlor::exact_reach_tables());
    }
    return out;
  }();
  return s;
}

enum class Bound { CORRECTED, MATCHING, PROVEN };

// The complete search's pair as its descent test asks it, with the sums counted afresh (the
// search keeps them move by move along its line).
quenlor::CostPair proven_need(const Case& c, const Suite& s) {
  quenlor::CostPair need = quenlor::corrected_need_moves_count(c.pos, s.targets[c.game], c.avail_s, c.avail_g, {},
                                                               quenlor::complete_bound_rules());
  if (need.first > c.avail_s || need.second > c.avail_g) return need;
  need.first = std::max(need.first, s.matching[c.game].need(c.pos, shogi::BLACK));
  if (need.first > c.avail_s) return need;
  need.second = std::max(need.second, s.matching[c.game].need(c.pos, shogi::WHITE));
  return need;
}

void run(benchmark::State& state, const std::vector<Case>& cases, Bound bound) {
  const Suite& s = suite();
  std::size_t i = 0;
  for (auto _ : state) {
    const Case& c = cases[i];
    switch (bound) {
      case Bound::CORRECTED:
        benchmark::DoNotOptimize(
            quenlor::corrected_need_moves_count(c.pos, s.targets[c.game], c.avail_s, c.avail_g, {}));
        break;
      case Bound::MATCHING:
        benchmark::DoNotOptimize(s.matching[c.game].need(c.pos));
        break;
      case Bound::PROVEN:
        benchmark::DoNotOptimize(proven_need(c, s));
        break;
    }
    if (++i == cases.size()) i = 0;
  }
}

void BM_CorrectedNeedNearTarget(benchmark::State& state) { run(state, suite().near, Bound::CORRECTED); }
void BM_CorrectedNeedFarFromTarget(benchmark::State& state) { run(state, suite().far, Bound::CORRECTED); }
void BM_MatchingBoundNearTarget(benchmark::State& state) { run(state, suite().near, Bound::MATCHING); }
void BM_MatchingBoundFarFromTarget(benchmark::State& state) { run(state, suite().far, Bound::MATCHING); }
void BM_ProvenBoundNearTarget(benchmark::State& state) { run(state, suite().near, Bound::PROVEN); }
void BM_ProvenBoundFarFromTarget(benchmark::State& state) { run(state, suite().far, Bound::PROVEN); }

BENCHMARK(BM_CorrectedNeedNearTarget);
BENCHMARK(BM_CorrectedNeedFarFromTarget);
BENCHMARK(BM_MatchingBoundNearTarget);
BENCHMARK(BM_MatchingBoundFarFromTarget);
BENCHMARK(BM_ProvenBoundNearTarget);
BENCHMARK(BM_ProvenBoundFarFromTarget);

}  // namespace

BENCHMARK_MAIN();
