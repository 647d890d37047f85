// bound_audit [GAMES] [SEED]
// Takes random legal move sequences of 1 to 16 plies as proof games (their end position as the
// target, sometimes with squares whose pieces the sequence never touches as fixed squares) and
// reports, for the default search's bounds, for the complete search's corrected sums alone, for
// the matching bound alone and for the complete search's bounds (the larger of the two), how many of them the descent
// test (side bounds, then the hand test) would prune somewhere along the real sequence, with the
// first few cases. A bound that prunes a real sequence loses solutions. The complete bounds
// also judge each move's child before the move is made, as the complete search does; and for
// them it reports how far the bounds fall short of the moves the sequence really makes. The
// bound on both sides' plies together (QuietStepBound) is audited alone and with the complete
// bounds, as the complete search asks it. So is the cut on where a forced capture happens
// (CaptureMeeting), with its too strong form.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board/board_utils.h"
#include "bounds/capture_meeting.h"
#include "bounds/cost_calc.h"
#include "bounds/matching_bound.h"
#include "bounds/quiet_step_bound.h"
#include "bounds/reach_tables.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "walk/complete_cuts.h"

namespace {

int hand_distance(const shogi::Position& pos, const shogi::Position& target, shogi::Color side) {
  int sum = 0;
  for (int k = 0; k < shogi::HAND_KIND_NB; ++k)
    sum += std::abs(pos.hand_count(side, shogi::HandKind(k)) - target.hand_count(side, shogi::HandKind(k)));
  return sum;
}

bool busy(const shogi::Position& pos, shogi::Move m) {
  return m.is_drop() || m.is_promotion() || pos.piece_on(m.to()) != shogi::EMPTY;
}

enum class Bounds {
  DEFAULT,
  EXACT_SUMS,
  MATCHING,
  COMPLETE,
  QUIET_STEPS,
  COMPLETE_AND_QUIET_STEPS,
  UNFED_QUIET_STEPS,
  MEETING,
  COMPLETE_AND_MEETING,
  STILL_MEETING
};

// Whether the cut on where a forced capture happens prunes `pos`, the line's last made(), with
// the spares of the line's matching bounds.
bool meeting_prunes(const quenlor::CaptureMeeting& meeting, quenlor::ProvenBound& proven, const shogi::Position& pos,
                    int64_t avail_s, int64_t avail_g) {
  constexpr int cap = quenlor::CaptureMeeting::MAX_SPARE;
  const std::array<int, shogi::COLOR_NB> spare = {proven.spare(pos, shogi::BLACK, avail_s, cap),
                                                  proven.spare(pos, shogi::WHITE, avail_g, cap)};
  return meeting.prunes(pos, spare);
}

struct Audit {
  const char* name;
  Bounds bounds;
  int pruned = 0;
  int shown = 0;
  int64_t need_sum = 0;  // over every position of every sequence, both sides
  int64_t avail_sum = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::stoi(argv[1]) : 3000;
  std::mt19937 rng(argc > 2 ? std::stoul(argv[2]) : 1);
  const char* starts[] = {
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
      "4k4/9/9/9/9/9/9/9/4K4 b 2r2b4g4s4n4l18p 1",
  };
  Audit audits[] = {{"default", Bounds::DEFAULT},
                    {"corrected sums (complete rules)", Bounds::EXACT_SUMS},
                    {"matching", Bounds::MATCHING},
                    {"complete (both)", Bounds::COMPLETE},
                    {"quiet steps (both sides' plies)", Bounds::QUIET_STEPS},
                    {"complete and quiet steps", Bounds::COMPLETE_AND_QUIET_STEPS},
                    // Too strong on purpose: the audit must find it pruning real sequences.
                    {"quiet steps unfed (too strong)", Bounds::UNFED_QUIET_STEPS},
                    {"capture meeting", Bounds::MEETING},
                    {"complete and capture meeting", Bounds::COMPLETE_AND_MEETING},
                    // Too strong on purpose, as above.
                    {"capture meeting still (too strong)", Bounds::STILL_MEETING}};
  for (int game = 0; game < games; ++game) {
    shogi::Position start;
    start.set_sfen(starts[game % 4]);
    // Random plies first, so the starts vary.
    for (int warm = int(rng() % 40); warm > 0; --warm) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(start, moves);
      if (moves.empty()) break;
      start.make_move(moves[rng() % moves.size()]);
    }
    const int length = 1 + int(rng() % 16);
    shogi::Position pos = start;
    std::vector<shogi::Move> line;
    shogi::Bitboard touched;
    for (int i = 0; i < length; ++i) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(pos, moves);
      if (moves.empty()) break;
      // Every other game prefers captures, drops and promotions, for busier hands and more
      // promoted pieces.
      shogi::Move m = moves[rng() % moves.size()];
      for (int tries = game % 2 ? 8 : 0; tries > 0 && !busy(pos, m); --tries) m = moves[rng() % moves.size()];
      line.push_back(m);
      if (!line.back().is_drop()) touched |= shogi::Bitboard::square(line.back().from());
      touched |= shogi::Bitboard::square(line.back().to());
      pos.make_move(line.back());
    }
    const shogi::Position target = pos;
    // One game in three fixes up to three squares whose pieces the sequence leaves alone.
    std::vector<int> fixed;
    if (game % 3 == 2) {
      for (shogi::Bitboard b = start.pieces() & ~touched; b && fixed.size() < 3;) {
        const int sq = b.pop_lsb();
        if (rng() % 4 == 0)
          fixed.push_back(quenlor::sq_to_file_rank(sq).first * 10 + quenlor::sq_to_file_rank(sq).second);
      }
    }
    const quenlor::MatchingBound matching(target, fixed, quenlor::exact_reach_tables());
    const quenlor::QuietStepBound proven_quiet_steps(target);
    const quenlor::QuietStepBound unfed_quiet_steps(target, quenlor::QuietStepBound::Rules::UNFED);
    const quenlor::CaptureMeeting proven_meeting(target, quenlor::exact_reach_tables());
    const quenlor::CaptureMeeting still_meeting(target, quenlor::exact_reach_tables(),
                                                quenlor::CaptureMeeting::Rules::STILL);
    for (Audit& audit : audits) {
      pos = start;
      // The complete search's bound follows the line move by move, as in the search.
      quenlor::ProvenBound proven(start, target, fixed);
      for (std::size_t i = 0; i < line.size(); ++i) {
        const int remaining = int(line.size() - i - 1);
        const int next = shogi::opposite(pos.side_to_move());
        const int64_t avail_s = quenlor::available_moves_for_side(remaining, next, 0);
        const int64_t avail_g = quenlor::available_moves_for_side(remaining, next, 1);
        // As the search does, the complete bounds judge the move's child before it is made.
        const bool complete = audit.bounds == Bounds::COMPLETE || audit.bounds == Bounds::COMPLETE_AND_QUIET_STEPS ||
                              audit.bounds == Bounds::COMPLETE_AND_MEETING;
        const bool pruned_unmade =
            complete &&
            proven.prunes_unmade(quenlor::UnmadeChild(pos, line[i]), line[i], int64_t(i), avail_s, avail_g);
        const shogi::Undo undo = pos.make_move(line[i]);
        proven.made(pos, line[i], undo, int64_t(i));
        const quenlor::QuietStepBound& quiet_steps =
            audit.bounds == Bounds::UNFED_QUIET_STEPS ? unfed_quiet_steps : proven_quiet_steps;
        const bool quiet_steps_prune = (audit.bounds == Bounds::QUIET_STEPS || audit.bounds == Bounds::UNFED_QUIET_STEPS ||
                                        audit.bounds == Bounds::COMPLETE_AND_QUIET_STEPS) &&
                                       quiet_steps.need(pos) > remaining;
        if (audit.bounds == Bounds::MEETING || audit.bounds == Bounds::STILL_MEETING) {
          const quenlor::CaptureMeeting& meeting =
              audit.bounds == Bounds::MEETING ? proven_meeting : still_meeting;
          if (!meeting_prunes(meeting, proven, pos, avail_s, avail_g)) continue;
          ++audit.pruned;
          if (audit.shown++ < 5) {
            std::string moves;
            for (shogi::Move m : line) moves += shogi::to_usi(m) + " ";
            std::printf("[%s]\nstart  %s\ntarget %s\nmoves  %s\npruned after move %zu: avail (%lld, %lld)\n\n",
                        audit.name, start.sfen().c_str(), target.sfen().c_str(), moves.c_str(), i + 1,
                        (long long)avail_s, (long long)avail_g);
          }
          break;
        }
        if (audit.bounds == Bounds::QUIET_STEPS || audit.bounds == Bounds::UNFED_QUIET_STEPS) {
          audit.need_sum += std::min(quiet_steps.need(pos), remaining + 1);
          audit.avail_sum += remaining;
          if (!quiet_steps_prune) continue;
          ++audit.pruned;
          if (audit.shown++ < 5) {
            std::string moves;
            for (shogi::Move m : line) moves += shogi::to_usi(m) + " ";
            std::printf("[%s]\nstart  %s\ntarget %s\nmoves  %s\npruned after move %zu: need %d, plies left %d\n\n",
                        audit.name, start.sfen().c_str(), target.sfen().c_str(), moves.c_str(), i + 1,
                        quiet_steps.need(pos), remaining);
          }
          break;
        }
        const auto [need_s, need_g] = audit.bounds == Bounds::DEFAULT
                                          ? quenlor::corrected_need_moves_count(pos, target, avail_s, avail_g, fixed)
                                      : audit.bounds == Bounds::EXACT_SUMS
                                          ? quenlor::corrected_need_moves_count(pos, target, avail_s, avail_g, fixed,
                                                                                quenlor::complete_bound_rules())
                                      : complete ? proven.need(pos, avail_s, avail_g)
                                                                         : matching.need(pos);
        audit.need_sum += std::min(need_s, int(avail_s) + 1) + std::min(need_g, int(avail_g) + 1);
        audit.avail_sum += avail_s + avail_g;
        const bool meeting_prune = audit.bounds == Bounds::COMPLETE_AND_MEETING && need_s <= avail_s &&
                                   need_g <= avail_g && meeting_prunes(proven_meeting, proven, pos, avail_s, avail_g);
        const bool prunes = pruned_unmade || quiet_steps_prune || meeting_prune || need_s > avail_s || need_g > avail_g ||
                            hand_distance(pos, target, shogi::BLACK) > avail_s ||
                            hand_distance(pos, target, shogi::WHITE) > avail_g;
        if (!prunes) continue;
        ++audit.pruned;
        if (audit.shown++ < 5) {
          std::string moves;
          for (shogi::Move m : line) moves += shogi::to_usi(m) + " ";
          std::printf(
              "[%s]\nstart  %s\ntarget %s\nmoves  %s\npruned after move %zu: need (%d, %d), avail (%lld, %lld)\n\n",
              audit.name, start.sfen().c_str(), target.sfen().c_str(), moves.c_str(), i + 1, need_s, need_g,
              (long long)avail_s, (long long)avail_g);
        }
        break;
      }
    }
  }
  for (const Audit& audit : audits) {
    std::printf("%s bounds: %d of %d real sequences pruned somewhere", audit.name, audit.pruned, games);
    // The capture meeting is a cut, not a count of moves.
    if (audit.avail_sum > 0)
      std::printf("; bounds sum to %.1f%% of the moves left", 100.0 * double(audit.need_sum) / double(audit.avail_sum));
    std::printf("\n");
  }
  return 0;
}
