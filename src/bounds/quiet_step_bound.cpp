#include "bounds/quiet_step_bound.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/popcount_dispatch.h"

namespace quenlor {

namespace {

using shogi::Bitboard;
using shogi::Color;
using shogi::PieceKind;

constexpr int INF_STEPS = 1 << 12;

template <typename Pos>
QUENLOR_ALWAYS_INLINE inline int board_count(const Pos& pos, Color c, PieceKind k) {
  Bitboard b = pos.pieces(c, k);
  if (shogi::can_promote_kind(k)) b |= pos.pieces(c, shogi::promote_kind(k));
  return b.count();
}

// The square one step forward of sq for side c's pawn (none past the last rank).
int step_forward(Color c, int sq) { return c == shogi::BLACK ? sq - 1 : sq + 1; }

}  // namespace

QuietStepBound::QuietStepBound(const shogi::Position& target, Rules rules) : rules_(rules) {
  for (int c = 0; c < shogi::COLOR_NB; ++c) {
    for (int k = shogi::PAWN; k <= shogi::KING; ++k) target_board_[c][k] = board_count(target, Color(c), PieceKind(k));
    for (int h = 0; h < shogi::HAND_KIND_NB; ++h) target_hand_[c][h] = target.hand_count(Color(c), shogi::HandKind(h));
    target_pawns_[c] = target.pieces(Color(c), shogi::PAWN);
    target_has_tokin_[c] = bool(target.pieces(Color(c), shogi::PRO_PAWN));
    // Every square up the file to the nearest target pawn there, or to the zone for a tokin,
    // is stepped onto; a target pawn further up takes more squares.
    for (int sq = 0; sq < shogi::SQ_NB; ++sq) {
      Ways& w = ways_[c][sq];
      w = Ways{};
      to_zone_[c][sq] = Bitboard();
      for (int at = sq, rel = shogi::relative_rank(Color(c), shogi::rank_of(sq)); rel > 1;) {
        at = step_forward(Color(c), at);
        --rel;
        if (!w.to_pawn) w.to_pawn_squares |= Bitboard::square(at);
        if (target_pawns_[c].test(at)) w.to_pawn = true;
        // Up to the first square of the zone, or the one step that promotes from inside it.
        if (rel >= 3 || at == step_forward(Color(c), sq)) to_zone_[c][sq] |= Bitboard::square(at);
      }
      if (!w.to_pawn) w.to_pawn_squares = Bitboard();
      w.read = w.to_pawn_squares | (target_has_tokin_[c] ? to_zone_[c][sq] : Bitboard());
    }
    const Color side = Color(c);
    for (int w = 0; w < WALKER_KINDS; ++w) {
      const PieceKind k = w == LANCES ? shogi::LANCE : shogi::KNIGHT;
      target_walkers_[c][w] = target.pieces(side, k);
      target_has_promoted_walker_[c][w] = bool(target.pieces(side, shogi::promote_kind(k)));
    }
    // A lance's target squares up its file.
    for (int sq = 0; sq < shogi::SQ_NB; ++sq) {
      lance_ahead_[c][sq] = Bitboard();
      for (int at = sq, rel = shogi::relative_rank(side, shogi::rank_of(sq)); rel > 1; --rel) {
        at = step_forward(side, at);
        if (target_walkers_[c][LANCES].test(at)) lance_ahead_[c][sq] |= Bitboard::square(at);
      }
    }
    // A knight's squares reachable by jumps, the farthest ranks first: a jump leads two ranks on.
    Bitboard reach[shogi::SQ_NB];
    knight_useful_[c] = target_walkers_[c][KNIGHTS];
    for (int rel = 1; rel <= 9; ++rel)
      for (int file = 1; file <= 9; ++file) {
        const int sq = shogi::make_square(file, shogi::relative_rank(side, rel));
        reach[sq] = Bitboard();
        for (Bitboard next = shogi::step_attacks(side, shogi::KNIGHT, sq); next;) {
          const int n = next.pop_lsb();
          reach[sq] |= Bitboard::square(n) | reach[n];
        }
        if (reach[sq] & target_walkers_[c][KNIGHTS]) knight_useful_[c] |= Bitboard::square(sq);
      }
    for (int sq = 0; sq < shogi::SQ_NB; ++sq) knight_routes_[c][sq] = reach[sq] & knight_useful_[c];
  }
}

int QuietStepBound::knight_landings(Color side, int sq, Bitboard empty) const {
  int least = INF_ROUTE;
  for (Bitboard next = shogi::step_attacks(side, shogi::KNIGHT, sq) & knight_useful_[side]; next;) {
    const int n = next.pop_lsb();
    // A route may end on a target square, or go on to another.
    const int landings =
        int(empty.test(n)) + (target_walkers_[side][KNIGHTS].test(n) ? 0 : knight_landings(side, n, empty));
    least = std::min(least, landings);
  }
  return least;
}

template <typename Pos>
QUENLOR_ALWAYS_INLINE inline void QuietStepBound::count_kind(const Pos& pos, Color side, int h,
                                                             Counts& out) const {
  const Color other = shogi::opposite(side);
  const PieceKind k = shogi::HAND_KIND_TO_KIND[h];
  const int hand = pos.hand_count(side, shogi::HandKind(h)), target_hand = target_hand_[side][h];
  const int own = board_count(pos, side, k);
  const int shortfall = target_board_[side][k] - own;
  const int other_surplus = board_count(pos, other, k) - target_board_[other][k];
  const int forced = std::max({0, shortfall, hand - target_hand, other_surplus - target_hand + hand});
  const auto gain = int16_t(target_hand - hand);
  out.gain = int16_t(out.gain + gain - out.kind_gain[std::size_t(h)]);
  out.kind_gain[std::size_t(h)] = gain;
  if (k == shogi::PAWN) {
    out.pawn_forced = int16_t(forced);
    out.pawns = int16_t(own);
    out.target_pawns = int16_t(target_board_[side][k]);
    return;
  }
  if (k == shogi::LANCE || k == shogi::KNIGHT) {
    const int w = k == shogi::LANCE ? LANCES : KNIGHTS;
    out.walker_forced[std::size_t(w)] = int16_t(forced);
    out.walkers[std::size_t(w)] = int16_t(own);
    out.target_walkers[std::size_t(w)] = int16_t(target_board_[side][k]);
    return;
  }
  const auto term = int16_t(forced + (rules_ == Rules::UNFED ? forced : std::max(0, shortfall)));
  out.other_kinds = int16_t(out.other_kinds + term - out.kind_term[std::size_t(h)]);
  out.kind_term[std::size_t(h)] = term;
}

template <typename Pos>
QUENLOR_ALWAYS_INLINE inline bool QuietStepBound::count_file(const Pos& pos, int file, Value& value) const {
  const Bitboard in_file = shogi::file_mask(file);
  value.read &= ~in_file;
  const Bitboard empty = ~pos.pieces();
  bool changed = false;
  for (int x = 0; x < shogi::COLOR_NB; ++x) {
    const Color side = Color(x);
    int8_t s = Value::NONE;
    const Bitboard target_pawns = target_pawns_[side];
    if (const Bitboard pawn = pos.pieces(side, shogi::PAWN) & in_file & ~target_pawns) {
      const int sq = pawn.lsb();
      const Ways& w = ways_[side][sq];
      int best = INF_STEPS;
      if (w.to_pawn) best = (w.to_pawn_squares & empty).count();
      if (target_has_tokin_[side]) best = std::min(best, (to_zone_[side][sq] & empty).count());
      value.read |= w.read;
      s = best >= INF_STEPS ? Value::MUST_GO : best > 0 ? int8_t(best) : Value::NONE;
    }
    int8_t& old = value.file_s[std::size_t(x)][std::size_t(file)];
    if (old == s) continue;
    if (old == Value::MUST_GO) --value.must_go[std::size_t(x)];
    if (old > 0) --value.with_s[std::size_t(x)][std::size_t(old)], value.steps[std::size_t(x)] -= old;
    if (s == Value::MUST_GO) ++value.must_go[std::size_t(x)];
    if (s > 0) ++value.with_s[std::size_t(x)][std::size_t(s)], value.steps[std::size_t(x)] += s;
    old = s;
    changed = true;
  }
  return changed;
}

template <typename Pos>
QUENLOR_ALWAYS_INLINE inline void QuietStepBound::count_walkers(const Pos& pos, Value& value) const {
  const Bitboard empty = ~pos.pieces();
  Bitboard read;
  for (int x = 0; x < shogi::COLOR_NB; ++x) {
    const Color side = Color(x);
    for (int w = 0; w < WALKER_KINDS; ++w) {
      auto& with_s = value.walker_with_s[std::size_t(x)][std::size_t(w)];
      uint8_t& must_go = value.walker_must_go[std::size_t(x)][std::size_t(w)];
      int16_t& steps = value.walker_steps[std::size_t(x)][std::size_t(w)];
      with_s.fill(0);
      must_go = 0;
      steps = 0;
      if (target_has_promoted_walker_[x][w]) continue;
      const PieceKind k = w == LANCES ? shogi::LANCE : shogi::KNIGHT;
      for (Bitboard b = pos.pieces(side, k) & ~target_walkers_[x][w]; b;) {
        const int sq = b.pop_lsb();
        int s;
        if (w == LANCES) {
          const Bitboard ahead = lance_ahead_[x][sq];
          read |= ahead;
          s = !ahead ? INF_ROUTE : (ahead & ~empty) ? 0 : 1;
        } else {
          read |= knight_routes_[x][sq];
          s = knight_landings(side, sq, empty);
        }
        if (s >= INF_ROUTE) {
          ++must_go;
        } else if (s > 0) {
          ++with_s[std::size_t(s)];
          steps = int16_t(steps + s);
        }
      }
    }
  }
  value.walker_read = read;
}

namespace {

// The least, over how many of a side's pieces of one kind are taken (those that must go, then
// those of the largest s), of the kind's drops and the staying pieces' moves. Taking one more
// adds 0, 1 or 2 drops (never fewer as more are taken) and saves its s (never more as more are
// taken): once a taking saves nothing, none after does.
template <std::size_t N>
QUENLOR_ALWAYS_INLINE inline int least_term(int forced, int own, int target, int must_go, int steps,
                                            const std::array<uint8_t, N>& with_s, bool unfed) {
  int left = steps;
  int taken = must_go;
  auto term = [&] {
    const int made = std::max(0, target - own + taken);
    const int drops = std::max(forced, made);
    return drops + (unfed ? drops : made) + left;
  };
  int least = term();
  if (unfed) return least;
  // The counts of s 1, 2, ... as the bytes of one word, low to high: the largest s present is
  // its highest byte that is not 0.
  static_assert(N - 1 <= sizeof(uint64_t));
  static_assert(std::endian::native == std::endian::little, "the bins are read low byte first");
  uint64_t bins = 0;
  std::memcpy(&bins, with_s.data() + 1, N - 1);
  while (bins != 0 && left > 0) {
    const int byte = (63 - std::countl_zero(bins)) / 8;
    const int s = byte + 1;
    for (int n = with_s[std::size_t(s)]; n > 0; --n) {
      ++taken;
      left -= s;
      const int t = term();
      if (t >= least) return least;
      least = t;
    }
    bins &= ~(uint64_t(0xff) << (8 * byte));
  }
  return least;
}

}  // namespace

QUENLOR_ALWAYS_INLINE inline void QuietStepBound::sum_up_walkers(Value& value) const {
  const bool unfed = rules_ == Rules::UNFED;
  for (int x = 0; x < shogi::COLOR_NB; ++x) {
    const Counts& c = value.counts[x];
    int terms = 0;
    for (int w = 0; w < WALKER_KINDS; ++w)
      terms += least_term(c.walker_forced[std::size_t(w)], c.walkers[std::size_t(w)], c.target_walkers[std::size_t(w)],
                          value.walker_must_go[std::size_t(x)][std::size_t(w)],
                          value.walker_steps[std::size_t(x)][std::size_t(w)],
                          value.walker_with_s[std::size_t(x)][std::size_t(w)], unfed);
    value.walker_terms[std::size_t(x)] = int16_t(terms);
  }
  sum_up(value);
}

QUENLOR_ALWAYS_INLINE inline void QuietStepBound::sum_up(Value& value) const {
  const bool unfed = rules_ == Rules::UNFED;
  int need = 0;
  for (int x = 0; x < shogi::COLOR_NB; ++x) {
    const Counts& c = value.counts[x];
    need += c.gain + c.other_kinds + value.walker_terms[std::size_t(x)] +
            least_term(c.pawn_forced, c.pawns, c.target_pawns, value.must_go[std::size_t(x)],
                       value.steps[std::size_t(x)], value.with_s[std::size_t(x)], unfed);
  }
  value.need = need;
}

QUENLOR_ALWAYS_INLINE inline QuietStepBound::Value QuietStepBound::evaluate_body(const shogi::Position& pos) const {
  Value value;
  for (int c = 0; c < shogi::COLOR_NB; ++c) {
    for (int h = 0; h < shogi::HAND_KIND_NB; ++h) count_kind(pos, Color(c), h, value.counts[c]);
    value.file_s[std::size_t(c)].fill(Value::NONE);
    value.with_s[std::size_t(c)].fill(0);
    value.must_go[std::size_t(c)] = 0;
    value.steps[std::size_t(c)] = 0;
  }
  for (int file = 1; file <= 9; ++file) count_file(pos, file, value);
  count_walkers(pos, value);
  sum_up_walkers(value);
  return value;
}

template <typename Pos>
QUENLOR_ALWAYS_INLINE inline void QuietStepBound::after_body(const Pos& child, shogi::Move m,
                                                             shogi::Piece captured, Value& value) const {
  if (leaves_unchanged(value, m, captured)) return;
  // A capture changes the counts of the kind taken, a drop those of the kind dropped (both
  // sides': each side's forced drops read the other's board); a promotion changes none.
  const shogi::Piece changed_kind = m.is_drop() ? m.piece() : captured;
  if (changed_kind != shogi::EMPTY) {
    const int h = shogi::hand_kind_of(shogi::base_kind(shogi::kind_of(changed_kind)));
    for (int c = 0; c < shogi::COLOR_NB; ++c) count_kind(child, Color(c), h, value.counts[c]);
  }
  const int to_file = shogi::file_of(m.to());
  bool changed = count_file(child, to_file, value);
  if (!m.is_drop() && shogi::file_of(m.from()) != to_file) changed |= count_file(child, shogi::file_of(m.from()), value);
  // A lance or knight moved, dropped or taken, or a square read for one filled or left.
  const auto walker = [](shogi::Piece p) {
    return p != shogi::EMPTY && (shogi::kind_of(p) == shogi::LANCE || shogi::kind_of(p) == shogi::KNIGHT);
  };
  const bool walkers = walker(m.piece()) || walker(captured) || value.walker_read.test(m.to()) ||
                       (!m.is_drop() && value.walker_read.test(m.from()));
  if (walkers) count_walkers(child, value);
  const PieceKind changed_base = changed_kind == shogi::EMPTY ? shogi::NO_KIND : shogi::base_kind(shogi::kind_of(changed_kind));
  if (walkers || changed_base == shogi::LANCE || changed_base == shogi::KNIGHT)
    sum_up_walkers(value);
  else if (changed || changed_kind != shogi::EMPTY)
    sum_up(value);
}

QuietStepBound::Value QuietStepBound::evaluate(const shogi::Position& pos) const {
  if (platform::HAS_POPCNT_VARIANT && platform::PROCESSOR_HAS_POPCNT) return evaluate_with_popcnt(pos);
  return evaluate_without_popcnt(pos);
}

QUENLOR_WITH_POPCNT QuietStepBound::Value QuietStepBound::evaluate_with_popcnt(const shogi::Position& pos) const {
  return evaluate_body(pos);
}

QuietStepBound::Value QuietStepBound::evaluate_without_popcnt(const shogi::Position& pos) const {
  return evaluate_body(pos);
}

void QuietStepBound::after(const Value& before, const shogi::Position& child, shogi::Move m, shogi::Piece captured,
                           Value& out) const {
  if (&out != &before) out = before;
  if (platform::HAS_POPCNT_VARIANT && platform::PROCESSOR_HAS_POPCNT)
    after_with_popcnt(child, m, captured, out);
  else
    after_without_popcnt(child, m, captured, out);
}

QUENLOR_WITH_POPCNT void QuietStepBound::after_with_popcnt(const shogi::Position& child, shogi::Move m,
                                                           shogi::Piece captured, Value& value) const {
  after_body(child, m, captured, value);
}

void QuietStepBound::after_without_popcnt(const shogi::Position& child, shogi::Move m, shogi::Piece captured,
                                          Value& value) const {
  after_body(child, m, captured, value);
}

}  // namespace quenlor
