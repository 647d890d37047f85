// complete_cuts_audit MODE ...
// Audits the complete search's cuts as the search asks them: through CompleteCuts itself, so
// that every cut hooked in there is audited, whatever it is. A cut that prunes a position of a
// real line (with the line's end as the target and the line's length as the plies) loses a
// solution.
//
//   lines FILE...                   each FILE a record line ("position startpos moves ..." or
//                                   "position sfen SFEN moves ..."): every start along it with the
//                                   line's end as the target, and every stretch of it as a problem.
//   games SEED COUNT [LENGTH]       random games of up to LENGTH plies (40 unless given) whose moves
//                                   favour what cuts get wrong: captures (pawns', the king's),
//                                   drops onto a pawn's way, promotions and refusals, pieces
//                                   stepping back where they came from (lost tempi), king walks.
//                                   Each game's end, and two positions inside it, are targets for
//                                   every earlier position of the game.
//   brute SEED COUNT DEPTH [EXTRA]  small problems: the complete search (one and two threads) must
//                                   find exactly the sequences that enumeration finds. The target
//                                   is the end of a random line of DEPTH - EXTRA plies (EXTRA 0
//                                   unless given; DEPTH itself for round trips back to the start),
//                                   so that with EXTRA > 0 a solution must lose tempi.
//   problems SEED COUNT DEPTH DIR [SLACK [FIRST]]
//                                   problem files from random favoured lines, for comparing whole
//                                   searches of two builds (SLACK: only problems whose start the
//                                   quiet-step bound leaves at most SLACK plies of slack, -1 for
//                                   all; FIRST: only the game starts from that one on).
//   stretches FILE PLIES DIR        every stretch of PLIES plies of the record line FILE as a
//                                   problem file in DIR, for the same comparison on the tight
//                                   budgets of composed lines.
//   solve LIMIT FILE...             each problem file searched completely (THREADS threads, one
//                                   unless set): its solution count, whether it is whole, its
//                                   nodes and a digest of its sorted solutions (each solution too
//                                   when SOLUTIONS is set).
//
// Along a line, as the walk does: before each move of the line the cuts first walk a few random
// sidelines below the same position (so that what they keep by depth is overwritten and must be
// set again), then judge the line's move before it is made (prunes_unmade) and its child once
// made (prunes). Every other problem also plays a first few moves as a work unit's prefix is
// played (made() only), on a cuts object reused from the problem before, as a walker reuses its
// own. Exit status 1 when a real line was pruned or a search's solutions differ.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_utils.h"
#include "bounds/quiet_step_bound.h"
#include "search/search.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi/position.h"
#include "walk/complete_cuts.h"
#include "walk/exact_failure_table.h"
#include "walk/walk.h"

namespace {

using shogi::Move;
using shogi::Position;

constexpr const char* INITIAL = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// Starts for the games: the initial position and bishops in hand (either side to move),
// middlegames with promoted pieces and hands, everything in hand, pawn walls, tokins, kings
// boxed in by pieces that keep a parity (pawns, silvers, knights) with pieces in hand that lose
// a tempo.
const char* GAME_STARTS[] = {
    INITIAL,
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/7R1/LNSGKGSNL b Bb 1",
    "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/7R1/LNSGKGSNL w Bb 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
    "4k4/9/9/9/9/9/9/9/4K4 b 2r2b4g4s4n4l18p 1",
    "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/9/4K4 b 2r2b4g4s4n4l 1",
    "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/9/4K4 w 2R2B4G4S4N4L 1",
    "k8/9/1+P+P+P+P+P3/9/9/9/3+p+p+p+p+p1/9/8K b RrSsp 1",
    "4k4/p1p1p1p1p/9/1P1P1P1P1/9/1p1p1p1p1/9/P1P1P1P1P/4K4 b Ss 1",
    "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/9/LNSGKGSNL b RBrb 1",
    "7nk/7ps/6p2/9/9/9/2P6/SP7/KN7 b GSgs 1",
    "ln5nl/1s5s1/ppppppppp/9/4k4/9/PPPPPPPPP/1S5S1/LN2K2NL b RBGrbg 1",
    // A rook raid's middle (both tokins home, a pawn in each hand), and pawn rows with gaps that
    // sliders may go round or through once a pawn has left: pawns that seem to stay on their
    // squares, and files opened later.
    "lnsgkgsnl/1r3+p1b1/pppp2ppp/9/9/9/PPPP2PPP/1B2+P2R1/LNSGKGSNL b Pp 1",
    "l3k3l/1r7/p1ppppp1p/9/9/9/P1PPPPP1P/7R1/L3K3L b GPgp 1",
    "ln2k2nl/1r5b1/p1ppppp1p/9/9/9/P1PPPPP1P/1B5R1/LN2K2NL w Pp 1",
    // Golds and kings with rooks in hand: captures that the hands require, made by the king, by
    // a dropped piece, or of a piece moved where it can be taken.
    "3gkg3/9/9/9/9/9/9/9/3GKG3 b Rr 1",
    // Empty hands and few pieces, far apart: lines where no capture may happen and each side's
    // parity of moves is fixed until a king, gold or promoted piece loses a tempo.
    "4k4/9/9/9/9/9/9/9/4K4 b - 1",
    "3gk4/9/2s6/9/9/9/6S2/9/4KG3 b - 1",
    "k8/1s7/2p6/9/9/9/6P2/7S1/8K w - 1",
    "4k4/1n5n1/9/9/9/9/9/1N5N1/4K4 b - 1",
    "lnsgkgsnl/9/9/9/9/9/9/9/LNSGKGSNL b - 1",
    "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/9/4K4 w - 1",
};

// Small positions for enumeration: few pieces on the board, pieces in hand, kings boxed in by
// their own pawn, silver and knight.
const char* SMALL_STARTS[] = {
    "4k4/9/4p4/9/9/9/4P4/9/4K4 b Gg 1",
    "4k4/9/3pp4/9/9/9/4PP3/9/4K4 b Ss 1",
    "4k4/9/9/4p4/9/4P4/9/9/4K4 b Pp 1",
    "4k4/4p4/9/9/9/9/9/4P4/4K4 w Gp 1",
    "8k/9/9/9/9/P8/9/9/K8 b Ss 1",
    "8k/8p/9/9/9/9/9/P8/K8 b Nn 1",
    "k8/9/9/1P7/9/7p1/9/9/8K b Bp 1",
    "k8/9/9/9/9/2P6/1P7/9/8K w Gs 1",
    "4k4/9/9/9/9/9/P8/9/4K4 b P 1",
    "k8/9/2+p6/9/9/9/6P2/9/8K b Gg 1",
    "k8/9/9/9/9/4P4/9/9/8K w Ll 1",
    "7nk/7ps/9/9/9/9/9/PS7/KN7 b - 1",
    "7nk/7ps/9/9/9/9/9/PS7/KN7 w P 1",
    "7nk/7ps/9/9/9/9/9/PS7/KN7 w G 1",
    "7nk/7ps/9/2S6/9/9/9/PS7/KN7 b - 1",
    "7nk/7ps/9/9/4s4/9/2N6/PS7/KN7 b p 1",
    "4k4/9/9/9/9/9/9/9/4K4 b Rr 1",
    "4k4/9/9/9/4n4/9/4N4/9/4K4 b - 1",
    "k8/1s7/9/9/9/9/9/7S1/8K b Bb 1",
    "3k5/9/9/9/9/9/9/9/5K3 b Nn 1",
    // Knights and lances on the board with the other side's pieces in hand to feed onto their way.
    "4k4/9/9/9/9/9/9/9/LN2K4 b Sp 1",
    "l3k4/9/9/9/9/9/9/9/1N2K2NL w Gp 1",
    "4k2nl/9/9/9/9/9/9/9/LN2K4 b Pp 1",
    "4k4/9/9/9/9/9/2p6/9/1N2K3L w Ss 1",
    "4k4/9/9/9/9/2N6/9/9/L3K4 w Nl 1",
    // Sliders behind pawn rows that cannot leave their squares for long, the other side's pawn
    // in hand to drop onto their way; a victim fed to a rook (or dropped to be taken), taken by
    // the king, by a dropped bishop, on a square where its capturer promotes, or by a capturer
    // that is taken in turn.
    "4k4/9/9/9/9/9/PPP6/1R7/4K4 b p 1",
    "4k4/1r7/9/9/9/9/PPP6/9/4K4 w p 1",
    "l3k4/p8/9/9/9/9/P8/9/L3K4 b - 1",
    "4k4/9/9/9/9/2p6/1P7/1R7/4K4 b - 1",
    "4k4/9/9/4g4/9/9/9/4R4/4K4 w - 1",
    "4k4/9/9/9/9/9/9/3g5/4K4 w - 1",
    "4k4/9/9/9/4p4/9/9/9/4K4 b B 1",
    "4k4/9/2g6/9/9/9/9/9/2R1K4 b - 1",
    "4k4/9/9/9/9/9/9/9/4K4 w G 1",
    "4k4/9/9/3g5/9/5S3/9/9/4K4 b - 1",
    "4k4/9/4s4/9/9/9/9/4R4/4K4 b g 1",
    // Empty hands: each side's parity of moves fixed unless its king, gold, rook or promoted
    // piece loses a tempo, or a capture and a drop change it.
    "4k4/9/9/9/9/9/9/9/4K4 b - 1",
    "k8/9/2s6/9/9/9/6S2/9/8K b - 1",
    "k8/9/9/1p7/9/7P1/9/9/8K w - 1",
    "8k/9/9/9/9/9/1N7/9/K8 b - 1",
    "k8/9/9/9/9/9/9/7R1/8K b - 1",
    "4k4/9/4p4/9/9/9/4P4/9/4K4 b - 1",
    "k8/9/9/9/4g4/9/9/9/6G1K w - 1",
    "k1n6/9/9/9/9/9/6S2/9/8K w - 1",
};

int64_t failures = 0, checked = 0;

std::string usi_line(const std::vector<Move>& moves, std::size_t from = 0, std::size_t to = std::string::npos) {
  std::string text;
  for (std::size_t i = from; i < moves.size() && i < to; ++i) text += shogi::to_usi(moves[i]) + " ";
  return text;
}

// The square a side's pawn on sq steps onto, or -1.
int ahead(shogi::Color c, int sq) {
  const int rank = shogi::rank_of(sq);
  if (c == shogi::BLACK) return rank > 1 ? sq - 1 : -1;
  return rank < 9 ? sq + 1 : -1;
}

// What a side's earlier moves left behind, for the moves style 3 favours: the squares its pawns
// stood on and left (by a step or by being taken), the square of its last drop, and where the
// other side's last move landed.
struct Memory {
  shogi::Bitboard pawn_left[shogi::COLOR_NB];
  int dropped_at[shogi::COLOR_NB] = {-1, -1};
  int last_to = -1;
};

// How much a move is favoured: style 0 plays uniformly; 1 favours captures, drops onto a pawn's
// way and promotions; 2 also quiet moves onto a pawn's next square, steps back to where a piece
// stood one or two moves of its side before (`back`: the from-squares of the mover's last two
// moves, or -1; a step back or a triangle loses a tempo) and king walks; 3, on top of 1, what
// cuts on pieces that seem to stay and on captures that must meet get wrong: a pawn dropped back
// where a pawn of its side stood (the square looks never left), pawns taken, a piece moved where
// the other side can take it and taken there, a capture by the piece its side just dropped,
// captures that promote, and sliders' long moves (round a pawn row, through a file opened later).
int weight(const Position& pos, Move m, int style, const int back[2], const Memory& memory) {
  if (style == 0) return 1;
  const shogi::Color us = pos.side_to_move(), them = shogi::opposite(us);
  const shogi::PieceKind kind = shogi::kind_of(m.piece());
  const bool capture = !m.is_drop() && pos.piece_on(m.to()) != shogi::EMPTY;
  int w = 1;
  if (capture) w += kind == shogi::PAWN ? 25 : kind == shogi::KING ? 15 : 8;
  if (m.is_promotion()) w += 4;
  if (!m.is_drop() && !m.is_promotion() && shogi::can_promote_kind(kind) && shogi::in_zone(us, m.to())) w += 2;
  if (kind == shogi::PAWN && !m.is_drop()) w += 5;
  if (m.is_drop()) {
    w += 2;
    for (shogi::Bitboard b = pos.pieces(them, shogi::PAWN); b;) {
      const int sq = b.pop_lsb();
      if (shogi::file_of(sq) != shogi::file_of(m.to())) continue;
      const bool on_way = them == shogi::BLACK ? m.to() < sq : m.to() > sq;
      if (on_way) w += ahead(them, sq) == m.to() ? 20 : 6;
    }
  } else if (style == 2) {
    if (!capture) {
      for (shogi::Bitboard b = pos.pieces(them, shogi::PAWN); b;)
        if (ahead(them, b.pop_lsb()) == m.to()) w += 10;
    }
    if (m.to() == back[0] || m.to() == back[1]) w += 12;
    if (kind == shogi::KING) w += 4;
  }
  if (style != 3) return w;
  if (m.is_drop()) {
    if (kind == shogi::PAWN && (memory.pawn_left[us] & shogi::Bitboard::square(m.to()))) w += 40;
    return w;
  }
  if (capture) {
    if (shogi::kind_of(pos.piece_on(m.to())) == shogi::PAWN) w += 10;
    if (m.to() == memory.last_to) w += 15;
    if (m.from() == memory.dropped_at[us]) w += 20;
    if (m.is_promotion()) w += 10;
  } else if (pos.attackers_to(them, m.to())) {
    w += 6;
  }
  const shogi::PieceKind base = shogi::base_kind(kind);
  const bool slider = base == shogi::LANCE || base == shogi::BISHOP || base == shogi::ROOK;
  if (slider && std::max(std::abs(shogi::file_of(m.from()) - shogi::file_of(m.to())),
                         std::abs(shogi::rank_of(m.from()) - shogi::rank_of(m.to()))) >= 3)
    w += 5;
  return w;
}

struct Picker {
  Picker(std::mt19937& r, int s) : rng(r), style(s) {}
  std::mt19937& rng;
  int style;
  int back[shogi::COLOR_NB][2] = {{-1, -1}, {-1, -1}};  // each side's last two from-squares
  Memory memory;

  Move pick(const Position& pos, const shogi::MoveList& moves) {
    int64_t total = 0;
    std::vector<int> w(moves.size());
    const int* b = back[pos.side_to_move()];
    for (std::size_t i = 0; i < moves.size(); ++i) total += w[i] = weight(pos, moves[i], style, b, memory);
    int64_t r = int64_t(rng() % uint64_t(total));
    for (std::size_t i = 0; i < moves.size(); ++i)
      if ((r -= w[i]) < 0) return played(pos, moves[i]);
    return played(pos, moves[0]);
  }
  Move played(const Position& pos, Move m) {
    const shogi::Color us = pos.side_to_move(), them = shogi::opposite(us);
    int* b = back[us];
    b[1] = b[0];
    b[0] = m.is_drop() ? -1 : m.from();
    if (!m.is_drop() && shogi::kind_of(m.piece()) == shogi::PAWN) memory.pawn_left[us] |= shogi::Bitboard::square(m.from());
    if (!m.is_drop() && pos.piece_on(m.to()) != shogi::EMPTY && shogi::kind_of(pos.piece_on(m.to())) == shogi::PAWN)
      memory.pawn_left[them] |= shogi::Bitboard::square(m.to());
    memory.dropped_at[us] = m.is_drop() ? m.to() : -1;
    memory.last_to = m.to();
    return m;
  }
};

// One problem's cuts, as a walker holds them.
struct Problem {
  Position start, target;
  quenlor::SearchRequest request;
  quenlor::SearchStats stats;
  std::vector<uint64_t> no_debug_path;
  shogi::Bitboard fixed;
};

// Random sidelines below `pos` (the line's position of depth d): each child is judged and made
// as the walk would, and the walk goes on below it only if the cuts keep it.
void wander(quenlor::CompleteCuts& cuts, Position& pos, int64_t d, int64_t max_depth, shogi::Bitboard fixed, int plies,
            std::mt19937& rng) {
  if (plies == 0 || d >= max_depth) return;
  shogi::MoveList moves;
  shogi::generate_legal_moves(pos, moves);
  if (moves.empty()) return;
  const Move m = moves[rng() % moves.size()];
  if (quenlor::touches_fixed_square(m, fixed)) return;
  const uint64_t k = pos.key();
  if (cuts.prunes_unmade(pos, m, d, k)) return;
  const shogi::Undo undo = pos.make_move(m);
  cuts.made(pos, m, undo, d);
  if (!cuts.prunes(pos, d, k)) wander(cuts, pos, d + 1, max_depth, fixed, plies - 1, rng);
  pos.unmake_move(m, undo);
}

void report(const char* what, const Position& start, const Position& target, const std::vector<Move>& line,
            std::size_t at, int64_t prefix) {
  ++failures;
  if (failures > 10) return;
  std::printf("%s\nstart  %s\ntarget %s\nplies  %zu\nmoves  %s\npruned at move %zu (%s), prefix played %lld\n\n", what,
              start.sfen().c_str(), target.sfen().c_str(), line.size(), usi_line(line).c_str(), at + 1,
              shogi::to_usi(line[at]).c_str(), (long long)prefix);
  std::fflush(stdout);
}

// Drives `cuts` (of the problem from `start` to `target` in line.size() plies) along the line:
// the first `prefix` moves as a unit's prefix, then each move judged as the walk judges it.
bool follow(quenlor::CompleteCuts& cuts, const Problem& p, const std::vector<Move>& line, int64_t prefix,
            int sidelines, std::mt19937& rng) {
  Position pos = p.start;
  const auto depth = int64_t(line.size());
  for (int64_t d = 0; d < prefix; ++d) {
    const shogi::Undo undo = pos.make_move(line[std::size_t(d)]);
    cuts.made(pos, line[std::size_t(d)], undo, d);
  }
  for (int64_t d = prefix; d < depth; ++d) {
    for (int n = sidelines ? int(rng() % unsigned(sidelines + 1)) : 0; n > 0; --n)
      wander(cuts, pos, d, depth, p.fixed, 1 + int(rng() % 4), rng);
    const Move m = line[std::size_t(d)];
    const uint64_t k = pos.key();
    ++checked;
    if (cuts.prunes_unmade(pos, m, d, k)) {
      report("PRUNED BEFORE THE MOVE", p.start, p.target, line, std::size_t(d), prefix);
      return false;
    }
    const shogi::Undo undo = pos.make_move(m);
    cuts.made(pos, m, undo, d);
    if (cuts.prunes(pos, d, k)) {
      report("PRUNED AFTER THE MOVE", p.start, p.target, line, std::size_t(d), prefix);
      return false;
    }
  }
  return true;
}

// A walker's other unit of the same problem, walked before: a random prefix of fewer than
// `plies` moves (made() only), and random sidelines below it.
void other_unit(quenlor::CompleteCuts& cuts, const Problem& p, int64_t plies, std::mt19937& rng) {
  Position pos = p.start;
  const int64_t v = int64_t(rng() % uint64_t(plies));
  for (int64_t d = 0; d < v; ++d) {
    shogi::MoveList moves;
    shogi::generate_legal_moves(pos, moves);
    if (moves.empty()) return;
    const Move m = moves[rng() % moves.size()];
    if (quenlor::touches_fixed_square(m, p.fixed)) return;
    const shogi::Undo undo = pos.make_move(m);
    cuts.made(pos, m, undo, d);
  }
  for (int n = 0; n < 4; ++n) wander(cuts, pos, v, p.request.max_depth, p.fixed, 1 + int(rng() % 4), rng);
}

// The problem from line[from] to line[to] (positions along a played line): its cuts followed
// along the real stretch, then again from a unit's prefix on the same cuts object.
void audit_stretch(const std::vector<Position>& at, const std::vector<Move>& played, std::size_t from, std::size_t to,
                   const std::vector<int>& fixed_rfs, quenlor::ExactFailureTable& table, std::mt19937& rng) {
  Problem p;
  p.start = at[from];
  p.target = at[to];
  p.request.max_depth = int64_t(to - from);
  p.request.limit = 10;
  p.request.fixed_rfs = fixed_rfs;
  p.request.mode = quenlor::SearchMode::COMPLETE;
  p.fixed = quenlor::fixed_squares(fixed_rfs);
  const std::vector<Move> line(played.begin() + long(from), played.begin() + long(to));
  quenlor::CompleteCuts cuts(p.start, p.target, p.request, p.no_debug_path, table, p.stats);
  if (!follow(cuts, p, line, 0, 2, rng)) return;
  if (line.size() > 1 && rng() % 2) {
    const int64_t prefix = 1 + int64_t(rng() % std::min<std::size_t>(4, line.size() - 1));
    other_unit(cuts, p, prefix + 1, rng);
    follow(cuts, p, line, prefix, 2, rng);
  }
}

std::optional<std::vector<Move>> read_record_line(const std::string& path, Position& start) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::string startpos = "position startpos";
  if (text.rfind(startpos, 0) == 0) text = std::string("position sfen ") + INITIAL + text.substr(startpos.size());
  const std::string head = "position sfen ";
  const std::size_t at = text.find(" moves ");
  if (text.rfind(head, 0) != 0 || at == std::string::npos) return std::nullopt;
  if (start.set_sfen(text.substr(head.size(), at - head.size()))) return std::nullopt;
  std::vector<Move> moves;
  Position pos = start;
  std::istringstream words(text.substr(at + 7));
  for (std::string usi; words >> usi;) {
    Move m;
    if (shogi::parse_usi_move(pos, usi, m)) return std::nullopt;
    moves.push_back(m);
    pos.make_move(m);
  }
  return moves;
}

int lines(int argc, char** argv, quenlor::ExactFailureTable& table) {
  std::mt19937 rng(1);
  for (int a = 2; a < argc; ++a) {
    Position start;
    const auto moves = read_record_line(argv[a], start);
    if (!moves) {
      std::fprintf(stderr, "%s: not a record line of legal moves\n", argv[a]);
      return 2;
    }
    std::vector<Position> at{start};
    for (Move m : *moves) {
      at.push_back(at.back());
      at.back().make_move(m);
    }
    const int64_t before = failures;
    for (std::size_t to = 1; to < at.size(); ++to)
      for (std::size_t from = 0; from < to; ++from) audit_stretch(at, *moves, from, to, {}, table, rng);
    std::printf("%s: %zu plies, %s\n", argv[a], moves->size(), failures == before ? "no stretch pruned" : "PRUNED");
    std::fflush(stdout);
  }
  std::printf("lines: %lld moves judged, %lld real lines pruned\n", (long long)checked, (long long)failures);
  return failures ? 1 : 0;
}

int games(unsigned seed, int count, int length, quenlor::ExactFailureTable& table) {
  std::mt19937 rng(seed);
  const int starts = int(sizeof GAME_STARTS / sizeof GAME_STARTS[0]);
  for (int game = 0; game < count; ++game) {
    Position start;
    start.set_sfen(GAME_STARTS[rng() % unsigned(starts)]);
    Picker picker{rng, int(rng() % 4)};
    for (int warm = int(rng() % 30); warm > 0; --warm) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(start, moves);
      if (moves.empty()) break;
      start.make_move(picker.pick(start, moves));
    }
    std::vector<Position> at{start};
    std::vector<Move> played;
    shogi::Bitboard touched;
    for (int n = 1 + int(rng() % unsigned(length)); n > 0; --n) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(at.back(), moves);
      if (moves.empty()) break;
      played.push_back(picker.pick(at.back(), moves));
      if (!played.back().is_drop()) touched |= shogi::Bitboard::square(played.back().from());
      touched |= shogi::Bitboard::square(played.back().to());
      at.push_back(at.back());
      at.back().make_move(played.back());
    }
    if (played.empty()) continue;
    // One game in three fixes up to three squares whose pieces the game leaves alone.
    std::vector<int> fixed;
    if (game % 3 == 2)
      for (shogi::Bitboard b = start.pieces() & ~touched; b && fixed.size() < 3;) {
        const int sq = b.pop_lsb();
        if (rng() % 4 == 0) fixed.push_back(quenlor::sq_to_file_rank(sq).first * 10 + quenlor::sq_to_file_rank(sq).second);
      }
    std::set<std::size_t> targets{played.size(), 1 + rng() % played.size(), 1 + rng() % played.size()};
    for (const std::size_t to : targets)
      for (std::size_t from = 0; from < to; ++from) audit_stretch(at, played, from, to, fixed, table, rng);
  }
  std::printf("games seed %u: %d games, %lld moves judged, %lld real lines pruned\n", seed, count, (long long)checked,
              (long long)failures);
  return failures ? 1 : 0;
}

// Enumeration of every legal sequence of `depth` plies from pos to the target, cut only where
// plainly no sequence can arrive: a ply changes at most two squares and one hand by one piece.
struct Enumeration {
  const Position& target;
  std::set<std::vector<std::string>> found;
  std::vector<std::string> line;

  int squares_apart(const Position& pos) const {
    int n = 0;
    for (int sq = 0; sq < shogi::SQ_NB; ++sq) n += pos.piece_on(sq) != target.piece_on(sq);
    return n;
  }
  int hand_apart(const Position& pos, shogi::Color c) const {
    int n = 0;
    for (int k = 0; k < shogi::HAND_KIND_NB; ++k)
      n += std::abs(pos.hand_count(c, shogi::HandKind(k)) - target.hand_count(c, shogi::HandKind(k)));
    return n;
  }
  void walk(Position& pos, int depth) {
    if (depth == 0) {
      if (pos.key() == target.key()) found.insert(line);
      return;
    }
    if (squares_apart(pos) > 2 * depth) return;
    const int mine = (depth + 1) / 2, theirs = depth / 2;  // plies left of the side to move, and of the other
    if (hand_apart(pos, pos.side_to_move()) > mine || hand_apart(pos, shogi::opposite(pos.side_to_move())) > theirs)
      return;
    shogi::MoveList moves;
    shogi::generate_legal_moves(pos, moves);
    for (Move m : moves) {
      const shogi::Undo undo = pos.make_move(m);
      line.push_back(shogi::to_usi(m));
      walk(pos, depth - 1);
      line.pop_back();
      pos.unmake_move(m, undo);
    }
  }
};

std::set<std::vector<std::string>> complete_solutions(const Position& start, const Position& target, int depth,
                                                      int64_t threads, int64_t limit, int64_t* nodes = nullptr) {
  quenlor::SearchRequest request;
  request.max_depth = depth;
  request.limit = limit;
  request.tt_memory_mb = 1;
  request.mode = quenlor::SearchMode::COMPLETE;
  request.threads = threads;
  Position s = start, t = target;
  const quenlor::SearchResult r = quenlor::find_all_paths_to_target(s, t, request);
  if (nodes) *nodes = r.stats.total_nodes;
  std::set<std::vector<std::string>> got;
  for (const auto& sol : r.solutions) {
    std::vector<std::string> u;
    for (Move m : sol) u.push_back(shogi::to_usi(m));
    got.insert(u);
  }
  return got;
}

int brute(unsigned seed, int count, int depth, int extra) {
  std::mt19937 rng(seed);
  quenlor::prepare_search(quenlor::SearchMode::COMPLETE);
  const int starts = int(sizeof SMALL_STARTS / sizeof SMALL_STARTS[0]);
  int problems = 0, mismatches = 0;
  int64_t solutions = 0;
  for (int n = 0; n < count; ++n) {
    Position start;
    start.set_sfen(SMALL_STARTS[n % starts]);
    Picker picker{rng, 1 + int(rng() % 3)};
    for (int warm = int(rng() % 6); warm > 0; --warm) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(start, moves);
      if (moves.empty()) break;
      start.make_move(picker.pick(start, moves));
    }
    Position target = start;
    std::vector<Move> real;
    for (int i = 0; i < depth - extra; ++i) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(target, moves);
      if (moves.empty()) break;
      real.push_back(picker.pick(target, moves));
      target.make_move(real.back());
    }
    if (int(real.size()) < depth - extra) continue;
    if (extra % 2) {
      // The side to move after DEPTH plies, with the line's board and hands.
      std::string sfen = target.sfen();
      const std::size_t side = sfen.find(' ') + 1;
      sfen[side] = sfen[side] == 'b' ? 'w' : 'b';
      target.set_sfen(sfen);
    }
    Enumeration e{target, {}, {}};
    Position walker = start;
    e.walk(walker, depth);
    ++problems;
    solutions += int64_t(e.found.size());
    for (const int64_t threads : {1, 2}) {
      const auto got = complete_solutions(start, target, depth, threads, 1000000);
      if (got == e.found) continue;
      ++mismatches;
      if (mismatches > 10) continue;
      std::printf("MISMATCH (%lld threads)\nstart  %s\ntarget %s\nline   %s\nfound %zu, enumeration %zu\n",
                  (long long)threads, start.sfen().c_str(), target.sfen().c_str(), usi_line(real).c_str(), got.size(),
                  e.found.size());
      for (const auto& lost : e.found)
        if (!got.count(lost)) {
          std::string text;
          for (const auto& u : lost) text += u + " ";
          std::printf("lost   %s\n", text.c_str());
          break;
        }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  std::printf("brute seed %u depth %d (line %d): %d problems, %lld solutions by enumeration, %d mismatches\n", seed,
              depth, depth - extra, problems, (long long)solutions, mismatches);
  return mismatches ? 1 : 0;
}

int problems(unsigned seed, int count, int depth, const std::string& dir, int slack, int first) {
  std::mt19937 rng(seed);
  const int starts = int(sizeof GAME_STARTS / sizeof GAME_STARTS[0]);
  first = std::clamp(first, 0, starts - 1);
  for (int n = 0, tries = 0; n < count && tries < 1000 * count; ++tries) {
    Position start;
    start.set_sfen(GAME_STARTS[first + int(rng() % unsigned(starts - first))]);
    Picker picker{rng, 1 + int(rng() % 3)};
    for (int warm = int(rng() % 20); warm > 0; --warm) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(start, moves);
      if (moves.empty()) break;
      start.make_move(picker.pick(start, moves));
    }
    Position target = start;
    std::vector<Move> line;
    for (int i = 0; i < depth; ++i) {
      shogi::MoveList moves;
      shogi::generate_legal_moves(target, moves);
      if (moves.empty()) break;
      line.push_back(picker.pick(target, moves));
      target.make_move(line.back());
    }
    if (int(line.size()) < depth) continue;
    if (slack >= 0 && quenlor::QuietStepBound(target).need(start) < depth - slack) continue;
    const std::string path = dir + "/x" + std::to_string(seed) + "_" + std::to_string(n++) + ".txt";
    std::ofstream out(path);
    out << "# line: " << usi_line(line) << "\nSTART_SFEN = " << start.sfen() << "\nTARGET_SFEN = " << target.sfen()
        << "\nMAX_DEPTH = " << depth << "\nLIMIT = 10\nMARGIN = 0\n";
  }
  return 0;
}

// Every stretch of `plies` plies of a record line as a problem file (its first position the
// start, its last the target): composed lines' stretches are where the budgets are tight.
int stretches(const std::string& record, int plies, const std::string& dir) {
  Position start;
  const auto moves = read_record_line(record, start);
  if (!moves || plies <= 0) {
    std::fprintf(stderr, "%s: not a record line of legal moves\n", record.c_str());
    return 2;
  }
  std::vector<Position> at{start};
  for (Move m : *moves) {
    at.push_back(at.back());
    at.back().make_move(m);
  }
  const std::string name = record.substr(record.find_last_of('/') + 1);
  for (std::size_t from = 0; from + std::size_t(plies) < at.size(); ++from) {
    const std::size_t to = from + std::size_t(plies);
    std::ofstream out(dir + "/" + name + "_" + std::to_string(from) + "_" + std::to_string(to) + ".txt");
    out << "# line: " << usi_line(*moves, from, to) << "\nSTART_SFEN = " << at[from].sfen()
        << "\nTARGET_SFEN = " << at[to].sfen() << "\nMAX_DEPTH = " << plies << "\nLIMIT = 10\nMARGIN = 0\n";
  }
  return 0;
}

int solve(int64_t limit, int argc, char** argv) {
  quenlor::prepare_search(quenlor::SearchMode::COMPLETE);
  const int64_t threads = std::getenv("THREADS") ? std::stoll(std::getenv("THREADS")) : 1;
  for (int a = 3; a < argc; ++a) {
    std::ifstream in(argv[a]);
    std::string start_sfen, target_sfen;
    int depth = 0;
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("START_SFEN = ", 0) == 0) start_sfen = l.substr(13);
      if (l.rfind("TARGET_SFEN = ", 0) == 0) target_sfen = l.substr(14);
      if (l.rfind("MAX_DEPTH = ", 0) == 0) depth = std::stoi(l.substr(12));
    }
    Position start, target;
    if (start.set_sfen(start_sfen) || target.set_sfen(target_sfen) || depth <= 0) {
      std::fprintf(stderr, "%s: not a problem file\n", argv[a]);
      return 2;
    }
    int64_t nodes = 0;
    const auto got = complete_solutions(start, target, depth, threads, limit, &nodes);
    uint64_t h = 1469598103934665603ull;
    for (const auto& sol : got)
      for (const auto& u : sol) {
        for (char c : u) h = (h ^ uint8_t(c)) * 1099511628211ull;
        h = (h ^ uint8_t(' ')) * 1099511628211ull;
      }
    if (std::getenv("SOLUTIONS"))
      for (const auto& sol : got) {
        std::string text;
        for (const auto& u : sol) text += u + " ";
        std::printf("solution %s\n", text.c_str());
      }
    std::printf("%s solutions %zu whole %d digest %016llx nodes %lld\n", argv[a], got.size(),
                int(int64_t(got.size()) < limit), (unsigned long long)h, (long long)nodes);
    std::fflush(stdout);
  }
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: complete_cuts_audit lines FILE... | games SEED COUNT [LENGTH] | brute SEED COUNT DEPTH [EXTRA] |\n"
               "       problems SEED COUNT DEPTH DIR [SLACK [FIRST]] | stretches FILE PLIES DIR | solve LIMIT FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string mode = argv[1];
  quenlor::prepare_search(quenlor::SearchMode::COMPLETE);
  // The audits never record a failure: the table stays empty and cuts nothing.
  quenlor::ExactFailureTable table(1);
  if (mode == "lines") return lines(argc, argv, table);
  if (mode == "games" && argc >= 4)
    return games(unsigned(std::stoul(argv[2])), std::stoi(argv[3]), argc > 4 ? std::stoi(argv[4]) : 40, table);
  if (mode == "brute" && argc >= 5)
    return brute(unsigned(std::stoul(argv[2])), std::stoi(argv[3]), std::stoi(argv[4]),
                 std::clamp(argc > 5 ? std::stoi(argv[5]) : 0, 0, std::stoi(argv[4])));
  if (mode == "problems" && argc >= 6)
    return problems(unsigned(std::stoul(argv[2])), std::stoi(argv[3]), std::stoi(argv[4]), argv[5],
                    argc > 6 ? std::stoi(argv[6]) : -1, argc > 7 ? std::stoi(argv[7]) : 0);
  if (mode == "stretches" && argc >= 5) return stretches(argv[2], std::stoi(argv[3]), argv[4]);
  if (mode == "solve" && argc >= 4) return solve(std::stoll(argv[2]), argc, argv);
  return usage();
}
