#include "bounds/capture_meeting.h"

#include <algorithm>

#include "bounds/cost_pair.h"
#include "shogi/hand.h"

namespace quenlor {

using shogi::Bitboard;
using shogi::Color;
using shogi::PieceKind;
using shogi::Position;

namespace {

constexpr int FAR = 1 << 10;

int value(uint8_t v) { return v >= UNREACHABLE ? FAR : v; }

bool minor_kind(PieceKind base) {
  return base == shogi::PAWN || base == shogi::LANCE || base == shogi::KNIGHT || base == shogi::SILVER;
}
bool major_kind(PieceKind base) { return base == shogi::BISHOP || base == shogi::ROOK; }

// The least moves of piece `code` from `from` to `to`, arriving unpromoted or promoted; FAR when
// it cannot.
int dist(const ReachTables& reach, int code, int from, int to, bool promoted) {
  const PieceKind k = shogi::kind_of(code), base = shogi::base_kind(k);
  if (!promoted) return shogi::is_promoted_kind(k) ? FAR : value(reach.unprom[code][to][from]);
  if (minor_kind(base)) return value(reach.minor[code][to][from]);
  if (major_kind(base)) return value(reach.major[code][to][from]);
  return FAR;
}
// The code of `code` after arriving in that form.
int code_in_form(int code, bool promoted) {
  if (!promoted) return code;
  const PieceKind k = shogi::kind_of(code);
  return shogi::is_promoted_kind(k) ? code : shogi::make_piece(shogi::color_of(code), shogi::promote_kind(k));
}
// The least moves of `code` from `from` to `to` arriving as `goal` (a code of the same side and
// base kind), as the matching bound charges them.
int cost_to(const ReachTables& reach, int code, int from, int goal, int to) {
  const bool promoted = shogi::is_promoted_kind(shogi::kind_of(goal));
  if (!promoted && code != goal) return FAR;  // no piece unpromotes
  return dist(reach, code, from, to, promoted);
}
// The least moves of `code` from `from` to e in either form, then from e on to `to` as `goal`.
int via(const ReachTables& reach, int code, int from, int e, int goal, int to) {
  int best = FAR;
  for (const bool promoted : {false, true}) {
    const int first = dist(reach, code, from, e, promoted);
    if (first >= FAR) continue;
    best = std::min(best, first + cost_to(reach, code_in_form(code, promoted), e, goal, to));
  }
  return best;
}

}  // namespace

CaptureMeeting::CaptureMeeting(const Position& target, const ReachTables& reach, Rules rules)
    : rules_(rules), near_(std::size_t(shogi::PIECE_NB) * shogi::SQ_NB),
      ways_(std::size_t(shogi::COLOR_NB) * shogi::KIND_NB * 2 * shogi::SQ_NB) {
  bool target_king[shogi::COLOR_NB] = {};
  for (int sq = 0; sq < shogi::SQ_NB; ++sq) {
    const int code = target.piece_on(sq);
    if (code == shogi::EMPTY) continue;
    const Color c = shogi::color_of(code);
    const PieceKind base = shogi::base_kind(shogi::kind_of(code));
    ++target_board_[c][base];
    if (base == shogi::KING) target_king[c] = true;
  }
  for (int c = 0; c < shogi::COLOR_NB; ++c) {
    for (int hk = 0; hk < shogi::HAND_KIND_NB; ++hk) target_hand_[c][hk] = target.hand_count(Color(c), shogi::HandKind(hk));
    target_hand_bits_[c] = target.hand(Color(c)).bits();
  }
  for (int hk = 0; hk < shogi::HAND_KIND_NB; ++hk) {
    shogi::Hand low, full;
    low.add(shogi::HandKind(hk));
    full.add(shogi::HandKind(hk), shogi::Hand::capacity(shogi::HandKind(hk)));
    guard_[hk] = full.bits() + low.bits();
    guards_ |= guard_[hk];
  }

  for (int code = 1; code < shogi::PIECE_NB; ++code) {
    const PieceKind k = shogi::kind_of(code);
    if (k == shogi::NO_KIND || k >= shogi::KIND_NB) continue;
    for (int from = 0; from < shogi::SQ_NB; ++from) {
      Reach& r = near_[std::size_t(code) * shogi::SQ_NB + std::size_t(from)];
      for (int e = 0; e < shogi::SQ_NB; ++e) {
        const int d = std::min(dist(reach, code, from, e, false), dist(reach, code, from, e, true));
        for (int b = std::max(d, 0); b <= MAX_SPARE; ++b) r[std::size_t(b)] |= Bitboard::square(e);
      }
    }
  }
  // A piece's uncounted moves: every piece but a king the target places may be taken later.
  for (int c = 0; c < shogi::COLOR_NB; ++c)
    for (int k = shogi::PAWN; k <= shogi::KING; ++k) {
      if (k == shogi::KING && target_king[c]) continue;
      for (const bool promoted : {false, true}) {
        if (promoted && !shogi::can_promote_kind(PieceKind(k))) continue;
        const int code = shogi::make_piece(Color(c), promoted ? shogi::promote_kind(PieceKind(k)) : PieceKind(k));
        for (int from = 0; from < shogi::SQ_NB; ++from)
          ways_[way_index(Color(c), PieceKind(k), promoted, from)] = near_[std::size_t(code) * shogi::SQ_NB + std::size_t(from)];
      }
    }

  // Per target square u of a side: for each form of its kind and square now, the squares e on
  // the way to u that cost at most b moves more than going straight.
  for (int u = 0; u < shogi::SQ_NB; ++u) {
    const int goal = target.piece_on(u);
    if (goal == shogi::EMPTY) continue;
    const Color c = shogi::color_of(goal);
    const PieceKind base = shogi::base_kind(shogi::kind_of(goal));
    for (const bool promoted : {false, true}) {
      if (promoted && !shogi::can_promote_kind(base)) continue;
      const int code = shogi::make_piece(c, promoted ? shogi::promote_kind(base) : base);
      for (int from = 0; from < shogi::SQ_NB; ++from) {
        const int straight = cost_to(reach, code, from, goal, u);
        if (straight >= FAR) continue;
        Reach& r = ways_[way_index(c, base, promoted, from)];
        for (int e = 0; e < shogi::SQ_NB; ++e) {
          const int extra = via(reach, code, from, e, goal, u) - straight;
          for (int b = std::max(extra, 0); b <= MAX_SPARE; ++b) r[std::size_t(b)] |= Bitboard::square(e);
        }
      }
    }
    // A piece of this kind dropped, taking on e, then going on to u: 2 + R(e, u) - make(u).
    if (base == shogi::KING) continue;
    const int make = value(reach.make[goal][u]);
    if (make >= FAR) continue;
    const int dropped = shogi::make_piece(c, base);
    for (int e = 0; e < shogi::SQ_NB; ++e) {
      int after = FAR;
      for (const bool promoted : {false, true})
        after = std::min(after, cost_to(reach, code_in_form(dropped, promoted), e, goal, u));
      if (after < FAR && 2 + after - make <= 0) dropped_free_[c] |= Bitboard::square(e);
    }
  }
}

int CaptureMeeting::forced_drops(const Position& pos, Color y, PieceKind kind) const {
  const Color x = shogi::opposite(y);
  const shogi::HandKind hk = shogi::hand_kind_of(kind);
  auto board = [&](Color c) {
    Bitboard b = pos.pieces(c, kind);
    if (shogi::can_promote_kind(kind)) b |= pos.pieces(c, shogi::promote_kind(kind));
    return b.count();
  };
  const int hand = pos.hand_count(y, hk), target_hand = target_hand_[y][hk];
  const int other_surplus = board(x) - target_board_[x][kind];
  return std::max({0, target_board_[y][kind] - board(y), hand - target_hand, other_surplus - target_hand + hand});
}

namespace {

// Whether the board holds more than n pieces of b, without counting them all.
bool more_than(Bitboard b, int n) {
  for (; n > 0 && b; --n) b = Bitboard(b.word() & (b.word() - 1));
  return bool(b);
}

}  // namespace

unsigned CaptureMeeting::forced_kinds(const Position& pos, Color x) const {
  const Color y = shogi::opposite(x);
  unsigned kinds = 0;
  // The kinds of which the hand holds fewer than the target's, all at once.
  const uint32_t short_of = ~((pos.hand(x).bits() | guards_) - target_hand_bits_[x]) & guards_;
  for (int hk = 0; hk < shogi::HAND_KIND_NB; ++hk) {
    const PieceKind kind = shogi::HAND_KIND_TO_KIND[hk];
    if (short_of & guard_[hk]) {
      kinds |= 1u << hk;
      continue;
    }
    Bitboard theirs = pos.pieces(y, kind);
    if (shogi::can_promote_kind(kind)) theirs |= pos.pieces(y, shogi::promote_kind(kind));
    if (more_than(theirs, target_board_[y][kind])) kinds |= 1u << hk;
  }
  return kinds;
}

bool CaptureMeeting::meeting_possible(const Position& pos, Color x, int hk, int spare_x, int spare_y) const {
  // A side with more spare moves than the tables know can pay for any event.
  if (spare_x > MAX_SPARE || spare_y > MAX_SPARE) return true;
  const Color y = shogi::opposite(x);
  const PieceKind kind = shogi::HAND_KIND_TO_KIND[hk];
  const bool proven = rules_ == Rules::PROVEN;
  // A victim Y drops costs Y one drop more than the bound charges unless drops of it are forced.
  const bool dropped_victim = proven && (spare_y >= 1 || forced_drops(pos, y, kind) > 0);
  // A capturer X drops and that is taken later costs X one board move.
  if (proven && spare_x >= 1 && dropped_victim) return true;

  Bitboard victims;
  if (dropped_victim) {
    victims = shogi::ALL_SQUARES;
  } else {
    Bitboard theirs = pos.pieces(y, kind);
    if (shogi::can_promote_kind(kind)) theirs |= pos.pieces(y, shogi::promote_kind(kind));
    for (Bitboard b = theirs; b;) {
      const int sq = b.pop_lsb();
      victims |= proven ? near_[std::size_t(pos.piece_on(sq)) * shogi::SQ_NB + std::size_t(sq)][std::size_t(spare_y)]
                        : Bitboard::square(sq);
    }
  }
  if (!victims) return false;

  const std::size_t bx = std::size_t(spare_x);
  if (proven && (spare_x >= 1 ? bool(victims) : bool(victims & dropped_free_[x]))) return true;
  for (Bitboard b = pos.pieces(x); b;) {
    const int sq = b.pop_lsb();
    const PieceKind k = shogi::kind_of(pos.piece_on(sq));
    if (ways_[way_index(x, shogi::base_kind(k), shogi::is_promoted_kind(k), sq)][bx] & victims) return true;
  }
  return false;
}

bool CaptureMeeting::prunes(const Position& pos, const std::array<int, shogi::COLOR_NB>& spare,
                            const std::array<unsigned, shogi::COLOR_NB>& kinds) const {
  // Spares below 0 mean the side bounds already prune.
  if (spare[0] < 0 || spare[1] < 0) return false;
  if (rules_ == Rules::PROVEN && spare[0] >= 1 && spare[1] >= 1) return false;
  for (int c = 0; c < shogi::COLOR_NB; ++c) {
    const Color x = Color(c), y = shogi::opposite(x);
    for (unsigned left = kinds[x]; left; left &= left - 1) {
      const int hk = __builtin_ctz(left);
      if (!meeting_possible(pos, x, hk, spare[x], spare[y])) return true;
    }
  }
  return false;
}

}  // namespace quenlor
