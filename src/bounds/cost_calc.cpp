#include "bounds/cost_calc.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/board_utils.h"
#include "board/movement_rules.h"
#include "bounds/bound_corrections.h"
#include "bounds/reach_tables.h"

namespace quenlor {

namespace {

// These are black's codes. A white piece has the same code plus 16, so `piece % 16` gives the
// black code.
constexpr int PAWN = 1, LANCE = 2, KNIGHT = 3, SILVER = 4, BISHOP = 5, ROOK = 6, GOLD = 7, KING = 8;
constexpr int PRO_PAWN = 9, PRO_SILVER = 12, HORSE = 13, DRAGON = 14;

// Gold distance for black between (file, rank) pairs; a knight's waypoint may sit in file 0.
int gold_distance(int sf, int sr, int df, int dr) {
  // Lower ranks are ahead for black. A gold has forward diagonals but no backward ones: one file
  // over and one rank ahead costs max(1, 1) = 1, one file over and one rank back costs 1 + 1 = 2.
  const int files = std::abs(df - sf), ranks = std::abs(dr - sr);
  return dr < sr ? std::max(files, ranks) : files + ranks;
}

// Holds for negative offsets too, since an odd negative number leaves -1 and not 0.
bool is_even(int n) { return n % 2 == 0; }

// A horse reaches (a, b) in two moves: same square colour, or one orthogonal step off a diagonal.
bool two_move_horse(int a, int b) {
  // Shifting the rank alone also covers a sideways step, because |a| = |b ± 1| describes the same
  // offsets as |b| = |a ± 1|. Offset (2, 1) is odd but passes, as (2, 2) is a diagonal.
  return is_even(a + b) || can_move_as_bishop(a, b + 1) || can_move_as_bishop(a, b - 1);
}

// White's rank 7 is seen as 3. Applying it twice gives the rank back.
int seen_rank(int owner, int rank) { return owner == 0 ? rank : 10 - rank; }

// Least cost over squares P of `ring` of reaching dst promoted: base when a horse on P reaches
// dst in one move, base + 1 in two, base + 2 otherwise.
int ring_cost(shogi::Bitboard ring, int owner, int dst_file, int dst_seen, int base) {
  // An empty ring falls through the loop and returns UNREACHABLE.
  int best = UNREACHABLE;
  while (ring) {
    const auto [pf, pr] = sq_to_file_rank(ring.pop_lsb());
    const int a = dst_file - pf, b = dst_seen - seen_rank(owner, pr);
    const int cost = can_move_as_prom_bishop(a, b) ? base : two_move_horse(a, b) ? base + 1 : base + 2;
    best = std::min(best, cost);
  }
  return best;
}

// A bishop outside the zone reaching dst promoted: through a zone square on its diagonals
// (ring one), or failing any, through a zone square on the diagonals of its diagonals.
int promotable_sqs_cost(int owner, int src_sq, int dst_sq) {
  const shogi::Bitboard zone = shogi::zone(shogi::Color(owner));
  const auto [dst_file, dst_rank] = sq_to_file_rank(dst_sq);
  const int dst_seen = seen_rank(owner, dst_rank);
  const shogi::Bitboard diagonals = bishop_attack_sqs(src_sq);
  const shogi::Bitboard ring_one = diagonals & zone;
  // Base 2 is one bishop move into the zone, promoting there, plus one horse move to dst.
  if (ring_one) return ring_cost(ring_one, owner, dst_file, dst_seen, 2);
  shogi::Bitboard ring_two;
  // Needed when no diagonal touches the zone: a black bishop on file 5, rank 9 gets no further
  // than rank 5 at either edge. The extra bishop move raises the base to 3.
  for (shogi::Bitboard d = diagonals; d;) ring_two |= bishop_attack_sqs(d.pop_lsb());
  return ring_cost(ring_two & zone, owner, dst_file, dst_seen, 3);
}

}  // namespace

int minor_p_distance(int src_sq, int dst_sq, int owner) {
  const auto [sf, sr] = sq_to_file_rank(src_sq);
  const auto [df, dr] = sq_to_file_rank(dst_sq);
  // Flipping the comparison for white takes the place of mirroring both squares; the distances
  // themselves are the same from either side.
  const bool ahead = owner == 0 ? dr < sr : dr > sr;
  return ahead ? c_distance(src_sq, dst_sq) : m_distance(src_sq, dst_sq);
}

namespace {

// The counts by their formulas, for black's view of every piece.
std::optional<int> unprom_move_cost_formula(int piece, int src_sq, int dst_sq) {
  const auto owner = piece_owner(piece);
  if (!owner || is_promoted(piece)) return std::nullopt;
  if (piece == KING || piece == KING + 16) return c_distance(src_sq, dst_sq);
  // Must come before the switch: with a zero offset the lance, pawn and knight cases would answer
  // UNREACHABLE.
  if (src_sq == dst_sq) return 0;
  const NormalizedPiece src = normalize(*owner, piece, src_sq);
  const NormalizedPiece dst = normalize(*owner, piece, dst_sq);
  const int df = dst.file - src.file, dr = dst.rank - src.rank;
  const int adf = std::abs(df), adr = std::abs(dr);
  switch (src.piece) {
    case ROOK: return can_move_as_rook(df, dr) ? 1 : 2;
    // An unpromoted bishop never changes square colour, so an odd offset can never be covered.
    case BISHOP: return can_move_as_bishop(df, dr) ? 1 : is_even(df + dr) ? 2 : UNREACHABLE;
    case GOLD: return gold_distance(src.file, src.rank, dst.file, dst.rank);
    case SILVER:
      // Straight and diagonal forward steps each gain a rank, so the ranks alone decide and the
      // cost is adr.
      if (dr < 0 && adr >= adf) return gold_distance(src.file, src.rank, dst.file, dst.rank);
      if (is_even(df + dr)) return std::max(adf, adr);
      // Only the straight forward step changes square colour, so an odd offset needs one, which
      // puts the target a rank further back. One square sideways costs max(1, 1) + 1 = 2, one
      // square straight back max(2, 0) + 1 = 3.
      return std::max(adr + 1, adf) + 1;
    case KNIGHT:
      // Each jump gains two ranks and shifts one file either way, which fixes the file offsets
      // possible after one, two or three jumps. A fourth would run from rank 9 to rank 1, where a
      // knight must promote.
      if (adf == 1 && dr == -2) return 1;
      if ((adf == 0 || adf == 2) && dr == -4) return 2;
      if ((adf == 1 || adf == 3) && dr == -6) return 3;
      return UNREACHABLE;
    case LANCE: return df == 0 && dr < 0 ? 1 : UNREACHABLE;
    case PAWN: return df == 0 && dr < 0 ? -dr : UNREACHABLE;
    default: return std::nullopt;
  }
}

std::optional<int> minor_p_cost_formula(int piece, int src_sq, int dst_sq) {
  const auto owner = piece_owner(piece);
  if (!owner) return std::nullopt;
  const NormalizedPiece src = normalize(*owner, piece, src_sq);
  const NormalizedPiece dst = normalize(*owner, piece, dst_sq);
  const int base = unpromote(src.piece);
  if (base != PAWN && base != LANCE && base != KNIGHT && base != SILVER) return std::nullopt;
  const int df = dst.file - src.file, dr = dst.rank - src.rank;
  const bool src_in_zone = src.rank <= 3, dst_in_zone = dst.rank <= 3;
  // A piece that is already promoted walks as a gold, so its own square costs 0.
  if (is_promoted(src.piece)) return gold_distance(src.file, src.rank, dst.file, dst.rank);

  // Pawns and lances walk straight up to the zone's edge (or one rank, inside it), then on
  // promoted like a gold.
  const int waypoint_rank = src_in_zone ? src.rank - 1 : 3;
  switch (base) {
    case PAWN:
      if (src.rank == 1) return UNREACHABLE;
      // A pawn on rank 7 bound for rank 4 of its file takes 4 moves to rank 3, promoting there,
      // and 1 back: 5. From inside the zone it first steps one rank ahead to promote.
      return (src.rank - waypoint_rank) + gold_distance(src.file, waypoint_rank, dst.file, dst.rank);
    case LANCE:
      if (src.rank == 1) return UNREACHABLE;
      // One move suffices when the lance can promote on arrival; otherwise it spends one move to
      // the waypoint, whatever the distance, and goes on as a gold.
      if (dst_in_zone && can_move_as_lance(0, df, dr)) return 1;
      return 1 + gold_distance(src.file, waypoint_rank, dst.file, dst.rank);
    case KNIGHT: {
      if (src.rank <= 2) return UNREACHABLE;
      int f = src.file, r = src.rank, jumps = 0;
      // The body runs at least once because a knight already on rank 3 must still jump to promote.
      do {
        r -= 2;
        // Steers towards the target file; when already on it, the tie goes to the lower file. From
        // file 1 that is file 0, which is as far from file 1 as file 2 is, so the distance comes
        // out the same.
        f = std::abs(f + 1 - dst.file) < std::abs(f - 1 - dst.file) ? f + 1 : f - 1;
        ++jumps;
      } while (r > 3);
      return jumps + gold_distance(f, r, dst.file, dst.rank);
    }
    default: {  // silver
      const int gold = gold_distance(src.file, src.rank, dst.file, dst.rank);
      if (src_in_zone) {
        // Going back, a silver covers a file and a rank in one diagonal step where a gold needs
        // two moves. It can do so and still promote only on steps that start in the zone, at most
        // 4 - rank of them: from rank 3, one file over and one rank back costs 2 - 1 = 1.
        const int correction = dr <= 0 ? 0 : std::min({std::abs(dr), std::abs(df), 4 - src.rank});
        return gold - correction;
      }
      if (dst_in_zone) return gold;
      const int t = src.rank - 3;
      // The t steps up to rank 3 can also absorb the file offset, so only the ranks back down
      // remain.
      if (std::abs(df) <= t) return t + (dst.rank - 3);
      const int wf = df < 0 ? src.file - t : src.file + t;
      // The silver uses up t files on the way to rank 3, and one backward diagonal from there
      // saves a move. From file 1 to file 3, both on rank 4: t = 1, then 1 + 2 - 1 = 2.
      return t + gold_distance(wf, 3, dst.file, dst.rank) - 1;
    }
  }
}

std::optional<int> major_p_cost_formula(int piece, int src_sq, int dst_sq) {
  const auto owner = piece_owner(piece);
  if (!owner) return std::nullopt;
  const int kind = normalize_piece(piece);
  if (kind != BISHOP && kind != ROOK) return std::nullopt;
  const bool promoted = is_promoted(piece);
  // An unpromoted piece on the square does not stop here, as it still has to promote.
  if (promoted && src_sq == dst_sq) return 0;
  const auto [sf, sr] = sq_to_file_rank(src_sq);
  const auto [dfile, drank] = sq_to_file_rank(dst_sq);
  const int src_seen = seen_rank(*owner, sr), dst_seen = seen_rank(*owner, drank);
  // The file offset is left unmirrored, which is harmless because these pieces move alike to left
  // and right.
  const int df = dfile - sf, dr = dst_seen - src_seen;
  const bool touches_zone = src_seen <= 3 || dst_seen <= 3;
  if (kind == ROOK) {
    if (promoted) return can_move_as_prom_rook(df, dr) ? 1 : 2;
    // A move with either end in the zone may promote, so promotion adds nothing here.
    if (touches_zone) return can_move_as_rook(df, dr) ? 1 : 2;
    // The rook promotes on rank 3, then the dragon steps diagonally back to rank 4 on the next
    // file.
    if (dst_seen == 4 && std::abs(df) == 1) return 2;
    // Up into the zone and back down the same file is 2; another file needs a sideways move as
    // well.
    return df == 0 ? 2 : 3;
  }
  if (promoted) return can_move_as_prom_bishop(df, dr) ? 1 : two_move_horse(df, dr) ? 2 : 3;
  if (touches_zone) return can_move_as_bishop(df, dr) ? 1 : two_move_horse(df, dr) ? 2 : 3;
  return promotable_sqs_cost(*owner, src_sq, dst_sq);
}

// Every count depends on the piece and the two squares alone, so the search reads it from a
// table filled once from the formulas above: [piece code][destination][source], ABSENT where
// the formula has no answer. A target square's costs from every source share two cache lines.
int make_cost_formula(int piece, int sq) {
  const auto owner = piece_owner(piece);
  if (!owner) return ABSENT;
  // A king is never in hand, so it gets no drop cost.
  if (!is_promoted(piece)) return normalize_piece(piece) == KING ? UNREACHABLE : 1;
  const int seen = seen_rank(*owner, sq_to_file_rank(sq).second);
  const int black_code = piece % 16;
  if (black_code == HORSE || black_code == DRAGON) return 2;
  // A pawn for rank 5 is dropped on rank 4, promotes on 3 and walks back two: 4 moves. A silver
  // dropped on rank 3 promotes while stepping back to 4, which saves one. The floor of 2 is the
  // drop plus the promoting move.
  return black_code == PRO_SILVER ? std::max(2, seen - 2) : std::max(2, seen - 1);
}

ReachTables* build_formula_tables() {
  auto* t = new ReachTables;
  auto fill = [](uint8_t (&table)[81][81], auto formula, int piece) {
    for (int src = 0; src < 81; ++src)
      for (int dst = 0; dst < 81; ++dst) {
        const std::optional<int> v = formula(piece, src, dst);
        // The destination is the first index although the formulas take the source first; lookups
        // must keep this order.
        table[dst][src] = v ? uint8_t(*v) : ABSENT;
      }
  };
  for (int piece = 0; piece < shogi::PIECE_NB; ++piece) {
    fill(t->unprom[piece], unprom_move_cost_formula, piece);
    fill(t->minor[piece], minor_p_cost_formula, piece);
    fill(t->major[piece], major_p_cost_formula, piece);
    for (int sq = 0; sq < 81; ++sq) {
      const int make = make_cost_formula(piece, sq);
      t->make[piece][sq] = uint8_t(make);
      // The formulas take a drop barred from its file to cost one move more.
      t->make_off_file[piece][sq] = make == ABSENT ? ABSENT : uint8_t(make + 1);
    }
  }
  return t;
}

// UNREACHABLE passes through as a number; only ABSENT, meaning the question does not apply to the
// piece, becomes an empty result.
std::optional<int> from_table(uint8_t v) { return v == ABSENT ? std::nullopt : std::optional<int>(v); }

}  // namespace

const ReachTables& formula_reach_tables() {
  // Built on the first call and never freed, so the reference stays valid for the whole run.
  static const ReachTables* const tables = build_formula_tables();
  return *tables;
}

std::optional<int> unprom_move_cost(int piece, int src_sq, int dst_sq) {
  // Only the piece code is checked; the squares index the table directly and must lie in 0..80.
  if (piece < 0 || piece >= shogi::PIECE_NB) return std::nullopt;
  return from_table(formula_reach_tables().unprom[piece][dst_sq][src_sq]);
}

std::optional<int> minor_p_cost(int piece, int src_sq, int dst_sq) {
  if (piece < 0 || piece >= shogi::PIECE_NB) return std::nullopt;
  return from_table(formula_reach_tables().minor[piece][dst_sq][src_sq]);
}

std::optional<int> major_p_cost(int piece, int src_sq, int dst_sq) {
  if (piece < 0 || piece >= shogi::PIECE_NB) return std::nullopt;
  return from_table(formula_reach_tables().major[piece][dst_sq][src_sq]);
}

std::optional<CostPair> unprom_cost_w_pos(const shogi::Position& pos, int piece, int sq,
                                          const PiecePositions& positions, const ReachTables& tables) {
  if (!piece_owner(piece) || is_promoted(piece)) return std::nullopt;
  if (pos.piece_on(sq) == piece) return CostPair{0, 0};
  const int make_cost = tables.make[piece][sq];
  int move_cost = UNREACHABLE;
  const auto& costs = tables.unprom[piece][sq];
  // With no such piece on the board, move_cost stays UNREACHABLE and the drop is the cheaper way.
  for (shogi::Bitboard from = positions.squares(piece); from;) move_cost = std::min<int>(move_cost, costs[from.pop_lsb()]);
  return CostPair{make_cost, move_cost};
}

std::optional<CostPair> prom_cost_w_pos(const shogi::Position& pos, int piece, int sq,
                                        const PiecePositions& positions, const ReachTables& tables) {
  const auto owner = piece_owner(piece);
  if (!owner || !is_promoted(piece)) return std::nullopt;
  if (pos.piece_on(sq) == piece) return CostPair{0, 0};
  const int black_code = piece % 16;
  const bool major = black_code == HORSE || black_code == DRAGON;
  const int make_cost = tables.make[piece][sq];
  int move_cost = UNREACHABLE;
  // A piece already promoted and one that has yet to promote can both end here, so both codes are
  // searched.
  for (const int candidate : {piece, unpromote(piece)}) {
    const auto& costs = major ? tables.major[candidate][sq] : tables.minor[candidate][sq];
    for (shogi::Bitboard from = positions.squares(candidate); from;) {
      const uint8_t cost = costs[from.pop_lsb()];
      if (cost != ABSENT) move_cost = std::min<int>(move_cost, cost);
    }
  }
  return CostPair{make_cost, move_cost};
}

std::optional<CostPair> unprom_cost_w_pos(const shogi::Position& pos, int piece, int sq,
                                          const PiecePositions& positions) {
  return unprom_cost_w_pos(pos, piece, sq, positions, formula_reach_tables());
}

std::optional<CostPair> prom_cost_w_pos(const shogi::Position& pos, int piece, int sq,
                                        const PiecePositions& positions) {
  return prom_cost_w_pos(pos, piece, sq, positions, formula_reach_tables());
}

namespace {

// Each target square not yet holding its piece needs a piece whose own moves (or drop and
// moves) end there, and one move moves one piece: the per-square least costs add up.
NeedLists need_moves_count(const shogi::Position& pos, const shogi::Position& target, const PiecePositions& positions,
                           const ReachTables& tables) {
  NeedLists lists;
  for (shogi::Bitboard squares = target.pieces(); squares;) {
    const int sq = squares.pop_lsb();
    const int p = target.piece_on(sq);
    if (pos.piece_on(sq) == p) continue;
    const auto pair = is_promoted(p) ? prom_cost_w_pos(pos, p, sq, positions, tables)
                                     : unprom_cost_w_pos(pos, p, sq, positions, tables);
    // A target piece without a cost is left out and adds nothing to the sum.
    if (!pair) continue;
    const int owner = *piece_owner(p);
    (owner == 0 ? lists.black : lists.white).push({p, owner, sq, pair->first, pair->second});
  }
  return lists;
}

// A target piece either arrives from the board (at least move_cost) or starts life in the hand
// (at least make_cost, however the hand got it): the smaller of the two is a lower bound.
int plain_sum(const PieceCostList& costs) {
  // Entries are priced independently, so one board piece may serve several of them; that can only
  // make the sum smaller, which a lower bound allows.
  int sum = 0;
  for (const PieceCost& c : costs) sum += std::min(c.make_cost, c.move_cost);
  return sum;
}

// A side's sum when a drop counts only for kinds in `drop_kinds`; other pieces must move there.
int restricted_sum(const PieceCostList& costs, KindSet drop_kinds) {
  // Never below plain_sum. A barred kind that no board piece can supply adds its full UNREACHABLE
  // of 100.
  int sum = 0;
  for (const PieceCost& c : costs)
    sum += drop_kinds & kind_bit(normalize_piece(c.piece)) ? std::min(c.make_cost, c.move_cost) : c.move_cost;
  return sum;
}

int nifu_penalty(int side, const PieceCostList& costs, const shogi::Position& pos, shogi::Bitboard squares,
                 bool drops_charged, const BoundRules& rules) {
  if (!drops_charged) return 0;
  const int pro_pawn = side == 0 ? PRO_PAWN : PRO_PAWN + 16;
  uint32_t promoted_files = 0;
  for (const PieceCost& c : costs) {
    // On a tie the piece can walk there for the same cost, so the drop rule costs nothing.
    if (c.piece != pro_pawn || c.make_cost >= c.move_cost) continue;
    // A proof needs the drop from another file to cost more, which the true counts decide.
    if (rules.proven && rules.reach->make_off_file[c.piece][c.sq] <= c.make_cost) continue;
    // One bit per file, so two entries on the same file are charged once.
    promoted_files |= 1u << sq_to_file_rank(c.sq).first;
  }
  if (!promoted_files) return 0;
  // Entries on files 3 and 7 with own pawns on files 3 and 5 share one file: penalty 1.
  return __builtin_popcount(promoted_files & pawn_files(pos, side, squares));
}

// The sums of corrected_need_moves_count taken from the lists, computed afresh for one call.
class ListSums {
 public:
  ListSums(const shogi::Position& pos, const shogi::Position& target, const NeedLists& lists,
           std::span<const int> fixed_rfs, const BoundRules& rules)
      : pos_(pos), target_(target), lists_(lists), fixed_rfs_(fixed_rfs), rules_(rules) {}

  shogi::Bitboard untakeable() const {
    shogi::Bitboard squares;
    for (shogi::Bitboard b = pos_.pieces(); b;) {
      const int sq = b.pop_lsb();
      // Pieces already on their target squares count as staying put, along with the fixed squares
      // added below.
      if (pos_.piece_on(sq) == target_.piece_on(sq)) squares |= shogi::Bitboard::square(sq);
    }
    for (const int rf : fixed_rfs_) squares |= shogi::Bitboard::square(file_rank_to_sq(rf / 10, rf % 10));
    return squares;
  }
  int restricted(int side, KindSet drop_kinds) const {
    return restricted_sum(side == 0 ? lists_.black : lists_.white, drop_kinds);
  }
  // Names every kind because the lists keep no record of where drop and move costs differ.
  KindSet drop_sensitive(int) const { return ALL_KINDS; }
  int nifu(int side, shogi::Bitboard untakeable) const {
    return nifu_penalty(side, side == 0 ? lists_.black : lists_.white, pos_, untakeable, true, rules_);
  }

 private:
  const shogi::Position& pos_;
  const shogi::Position& target_;
  const NeedLists& lists_;
  std::span<const int> fixed_rfs_;
  const BoundRules& rules_;
};

}  // namespace

BoundRules default_bound_rules() { return {&formula_reach_tables(), false}; }

NeedLists need_moves_count(const shogi::Position& pos, const shogi::Position& target) {
  return need_moves_count(pos, target, PiecePositions(pos), formula_reach_tables());
}

int nifu_penalty_for_side(int side, const PieceCostList& costs, const shogi::Position& pos, shogi::Bitboard squares,
                          bool drops_charged) {
  return nifu_penalty(side, costs, pos, squares, drops_charged, default_bound_rules());
}

CostPair corrected_need_moves_count(const shogi::Position& pos, const shogi::Position& target, int64_t avail_s,
                                    int64_t avail_g, std::span<const int> fixed_rfs) {
  return corrected_need_moves_count(pos, target, avail_s, avail_g, fixed_rfs, default_bound_rules());
}

CostPair corrected_need_moves_count(const shogi::Position& pos, const shogi::Position& target, int64_t avail_s,
                                    int64_t avail_g, std::span<const int> fixed_rfs, const BoundRules& rules) {
  const NeedLists lists = need_moves_count(pos, target, PiecePositions(pos), *rules.reach);
  // The ListSums temporary and `lists` both live until this call returns, which its references
  // rely on.
  return correct_plain_sums(pos, plain_sum(lists.black), plain_sum(lists.white), avail_s, avail_g,
                            ListSums(pos, target, lists, fixed_rfs, rules));
}

}  // namespace quenlor
