// The order in which the complete search asks two cuts of one child changes the work only: the
// same solutions, nodes, prunes by cause and depth, moves made and kept by depth, and
// failure-table traffic whichever goes first (only how many children were judged before their
// move was made differs), and the learnt order picks the cut that saves the most.

#include "walk/cut_order.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shogi/movegen.h"
#include "shogi_test_util.h"
#include "walk/complete_cuts.h"
#include "walk/walk.h"

#ifndef QUENLOR_BENCH_PROBLEMS
#error "QUENLOR_BENCH_PROBLEMS must name the folder of the benchmark problems"
#endif

namespace quenlor {
namespace {

using shogi::testing::INITIAL;
using shogi::testing::position;
using shogi::testing::usi_move;
using Rule = CutOrder::Rule;

// After one round of 32 samples in which the cheap cut cut `cheap` children: it goes first when
// it cut at least half of them.
TEST(CutOrderTest, AsksFirstTheCutThatSavesTheMost) {
  const struct {
    int cheap;
    bool cheap_first;
  } cases[] = {{0, false}, {1, false}, {15, false}, {16, true}, {29, true}, {32, true}};
  for (const auto& c : cases) {
    CutOrder order;
    EXPECT_FALSE(order.cheap_first());  // the dear one first until a round is sampled
    int sampled = 0;
    for (int child = 0; sampled < 32; ++child)
      if (order.sample_due()) {
        EXPECT_EQ(child % 64, 63);
        order.sampled(sampled < c.cheap);
        ++sampled;
      }
    EXPECT_EQ(order.cheap_first(), c.cheap_first) << c.cheap;
  }
  CutOrder fixed;
  fixed.fix(Rule::CHEAP_FIRST);
  EXPECT_TRUE(fixed.cheap_first());
  EXPECT_FALSE(fixed.sample_due());
}

struct Problem {
  shogi::Position start, target;
  int64_t plies;
};

// A record of the long bench (`position startpos moves ...` or `position sfen ... moves ...`),
// its line cut to its first `most` plies.
Problem read_record(const std::string& name, int64_t most) {
  std::ifstream in(std::filesystem::path(QUENLOR_BENCH_PROBLEMS) / "long" / name);
  std::string word, sfen;
  std::vector<std::string> words;
  while (in >> word) words.push_back(word);
  std::size_t i = 1;
  if (words.at(i) == "startpos") {
    sfen = INITIAL;
    ++i;
  } else {
    for (++i; words.at(i) != "moves"; ++i) sfen += (sfen.empty() ? "" : " ") + words[i];
  }
  Problem p{position(sfen), position(sfen), 0};
  for (++i; i < words.size() && p.plies < most; ++i, ++p.plies) p.target.make_move(usi_move(p.target, words[i]));
  return p;
}

struct KeepingSink {
  std::vector<Solution> solutions;
  bool stopped() const { return false; }
  bool take_solution(Solution&& path) {
    solutions.push_back(std::move(path));
    return false;
  }
  void node(int64_t) const {}
  void first_move_done() const {}
};

struct Walked {
  std::vector<Solution> solutions;
  SearchStats stats;
  DepthProfile profile;
};

// The whole tree of the problem walked on one thread with the cuts asked in the given order.
Walked walk_all(const Problem& p, Rule rule) {
  SearchRequest request;
  request.max_depth = p.plies;
  request.mode = SearchMode::COMPLETE;
  ExactFailureTable table(16);
  Walked out;
  const std::vector<uint64_t> no_debug_path;
  shogi::Position pos = p.start;
  CompleteCuts cuts(pos, p.target, request, no_debug_path, table, out.stats);
  cuts.fix_cut_order(rule);
  shogi::MoveList first;
  shogi::generate_legal_moves(pos, first);
  WalkStack stack(uint64_t(1) << 26);
  stack.frames.set_root(std::span<const shogi::Move>(first.begin(), first.end()));
  const WalkProblem problem{p.plies, shogi::Bitboard(), p.target.key()};
  KeepingSink sink;
  EXPECT_EQ(walk(pos, stack, 0, problem, cuts, sink, out.stats), WalkEnd::EXHAUSTED);
  cuts.report(out.stats);
  out.solutions = sink.solutions;
  out.profile = cuts.depth_profile();
  return out;
}

// Problems where the quiet steps cut most children (tokin sweeps) and where the side bounds do
// (a random middlegame line, cooked): the learnt order and both fixed ones walk alike.
TEST(CutOrderTest, TheOrderChangesNoSolutionNodeOrCount) {
  const struct {
    const char* name;
    int64_t plies;
  } cases[] = {{"c22_startpos_tokin_sweeps.usi", 22}, {"c18_startpos_tokin_round_trips.usi", 18},
               {"r14_m36s11_s374_e1.usi", 8}};
  for (const auto& [name, plies] : cases) {
    const Problem p = read_record(name, plies);
    const Walked dear = walk_all(p, Rule::DEAR_FIRST);
    EXPECT_GT(dear.stats.pruned_need_moves, 0) << name;
    for (const Rule rule : {Rule::CHEAP_FIRST, Rule::LEARNT}) {
      const Walked other = walk_all(p, rule);
      EXPECT_EQ(other.solutions, dear.solutions) << name;
      EXPECT_EQ(other.stats, dear.stats) << name;
      EXPECT_TRUE(other.profile.same_moves(dear.profile)) << name;
    }
  }
}

}  // namespace
}  // namespace quenlor
