// True least move counts on an empty board, by breadth-first search over (square, promoted)
// states from every source square of every piece code.

#include <algorithm>
#include <array>

#include "bounds/cost_calc.h"
#include "bounds/reach_tables.h"
#include "shogi/bitboard.h"

namespace quenlor {

namespace {

using shogi::Color;
using shogi::PieceKind;
using shogi::Square;

constexpr int STATES = 81 * 2;  // square * 2 + promoted
constexpr uint8_t FAR = 100;    // UNREACHABLE

constexpr int state(Square sq, bool promoted) { return sq * 2 + (promoted ? 1 : 0); }

// An unpromoted pawn or lance on its last rank, or knight on its last two, could never move
// again, so such a move must promote.
bool must_promote(Color c, PieceKind k, Square to) {
  const int r = shogi::relative_rank(c, shogi::rank_of(to));
  return (k == shogi::PAWN || k == shogi::LANCE) ? r == 1 : k == shogi::KNIGHT ? r <= 2 : false;
}

// Where a piece may be dropped: the same squares it may stand on unpromoted.
bool may_drop(Color c, PieceKind k, Square sq) { return !must_promote(c, k, sq); }

using Distances = std::array<uint8_t, STATES>;

// Least moves from each seed state to every state, for a piece of colour c and base kind k.
Distances bfs(Color c, PieceKind base, const int* seeds, int seed_count) {
  Distances dist;
  dist.fill(FAR);
  std::array<int, STATES> queue;
  int head = 0, tail = 0;
  for (int i = 0; i < seed_count; ++i) {
    if (dist[seeds[i]] == FAR) queue[tail++] = seeds[i];
    dist[seeds[i]] = 0;
  }
  const bool promotable = shogi::can_promote_kind(base);
  while (head < tail) {
    const int s = queue[head++];
    const Square from = s / 2;
    const bool promoted = s % 2;
    const PieceKind k = promoted ? shogi::promote_kind(base) : base;
    auto reach = [&](int next) {
      if (dist[next] != FAR) return;
      dist[next] = uint8_t(dist[s] + 1);
      queue[tail++] = next;
    };
    for (shogi::Bitboard to = shogi::attacks_from(c, k, from, shogi::Bitboard()); to;) {
      const Square sq = to.pop_lsb();
      if (promoted) {
        reach(state(sq, true));
        continue;
      }
      if (promotable && (shogi::in_zone(c, from) || shogi::in_zone(c, sq))) reach(state(sq, true));
      if (!must_promote(c, base, sq)) reach(state(sq, false));
    }
  }
  return dist;
}

uint8_t capped(uint8_t d) { return std::min(d, FAR); }

// White's moves are black's turned by 180 degrees, square s becoming square 80 - s: its counts
// are black's read through that turn (black's codes come first in the loop below).
void mirror_of_black(ReachTables& t, int code) {
  const int black = code - shogi::WHITE_OFFSET;
  for (Square dst = 0; dst < 81; ++dst) {
    for (Square src = 0; src < 81; ++src) {
      t.unprom[code][dst][src] = t.unprom[black][80 - dst][80 - src];
      t.minor[code][dst][src] = t.minor[black][80 - dst][80 - src];
      t.major[code][dst][src] = t.major[black][80 - dst][80 - src];
    }
    t.make[code][dst] = t.make[black][80 - dst];
    t.make_off_file[code][dst] = t.make_off_file[black][80 - dst];
  }
}

ReachTables* build() {
  auto* t = new ReachTables;
  std::fill_n(&t->unprom[0][0][0], sizeof t->unprom, ABSENT);
  std::fill_n(&t->minor[0][0][0], sizeof t->minor, ABSENT);
  std::fill_n(&t->major[0][0][0], sizeof t->major, ABSENT);
  std::fill_n(&t->make[0][0], sizeof t->make, ABSENT);
  std::fill_n(&t->make_off_file[0][0], sizeof t->make_off_file, ABSENT);
  for (int code = 1; code < shogi::PIECE_NB; ++code) {
    const PieceKind k = shogi::kind_of(code);
    if (k == shogi::NO_KIND || k >= shogi::KIND_NB) continue;
    const Color c = shogi::color_of(code);
    if (c == shogi::WHITE) {
      mirror_of_black(*t, code);
      continue;
    }
    const PieceKind base = shogi::base_kind(k);
    const bool promoted = shogi::is_promoted_kind(k);
    const bool minor = base == shogi::PAWN || base == shogi::LANCE || base == shogi::KNIGHT || base == shogi::SILVER;
    const bool major = base == shogi::BISHOP || base == shogi::ROOK;
    for (Square src = 0; src < 81; ++src) {
      const int seed = state(src, promoted);
      const Distances d = bfs(c, base, &seed, 1);
      for (Square dst = 0; dst < 81; ++dst) {
        if (!promoted) t->unprom[code][dst][src] = capped(d[state(dst, false)]);
        if (minor) t->minor[code][dst][src] = capped(d[state(dst, true)]);
        if (major) t->major[code][dst][src] = capped(d[state(dst, true)]);
      }
    }
    // From the hand: one drop on any square the kind may be dropped on, then the moves.
    if (base == shogi::KING) {
      for (Square dst = 0; dst < 81; ++dst) t->make[code][dst] = t->make_off_file[code][dst] = FAR;
      continue;
    }
    if (!promoted) {
      for (Square dst = 0; dst < 81; ++dst) t->make[code][dst] = t->make_off_file[code][dst] = 1;
      continue;
    }
    int seeds[81], n = 0;
    for (Square sq = 0; sq < 81; ++sq)
      if (may_drop(c, base, sq)) seeds[n++] = state(sq, false);
    const Distances all = bfs(c, base, seeds, n);
    for (int file = 1; file <= 9; ++file) {
      int off_seeds[81], off_n = 0;
      for (int i = 0; i < n; ++i)
        if (shogi::file_of(seeds[i] / 2) != file) off_seeds[off_n++] = seeds[i];
      const Distances off = bfs(c, base, off_seeds, off_n);
      for (int rank = 1; rank <= 9; ++rank) {
        const Square dst = shogi::make_square(file, rank);
        t->make[code][dst] = capped(uint8_t(all[state(dst, true)] + 1));
        t->make_off_file[code][dst] = capped(uint8_t(off[state(dst, true)] + 1));
      }
    }
  }
  return t;
}

}  // namespace

const ReachTables& exact_reach_tables() {
  static const ReachTables* const tables = build();
  return *tables;
}

}  // namespace quenlor
