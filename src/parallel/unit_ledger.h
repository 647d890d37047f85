#pragma once
// The complete search's shared record of its work units: it has the walkers list the units of
// each first move in turn, hands the units out, has a running unit split when a walker would
// otherwise wait or walk far ahead, and keeps the solutions each unit found. Solutions count in
// the one-thread order (by unit key, then in the order the unit's walk found them), so LIMIT
// keeps the one-thread search's first solutions whatever the threads' timing: once the units up
// to some unit hold enough, the units after it cannot change the answer; they are dropped, and
// the walkers on them stopped.
//
// A walker polls its slot on every step: one relaxed load of a word on a cache line of its
// own. Everything else takes the lock, once per unit, split or solution.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "parallel/walker_counters.h"
#include "parallel/work_units.h"
#include "walk/search_types.h"

namespace quenlor {

class UnitLedger {
 public:
  // Requests a walker finds in its slot.
  static constexpr uint32_t STOP = 1;       // end the unit's walk: LIMIT is met, or not needed
  static constexpr uint32_t SPLIT = 2;      // hand over a part of the unit with some depth left
  static constexpr uint32_t SPLIT_ANY = 4;  // hand over any part of it: no other work is left
  static constexpr uint32_t REPORT = 8;     // say what is left of the unit, for a checkpoint

  struct alignas(64) Slot {
    std::atomic<uint32_t> requests{0};
    std::atomic<int64_t> nodes{0};  // the walker's node count, shown every so often
  };

  // What a walker is to do next.
  struct Task {
    enum Kind { WALK, LIST, END } kind = END;
    WorkUnit unit;           // WALK: the unit to walk
    int64_t first_move = 0;  // LIST: list this first move's units (add_units)
  };

  // The first moves [first_move, end_first_move) are to be searched; `needed` is the number of
  // new solutions after which the search is over (LIMIT less the previous ones).
  // `stop`, raised from outside, ends the search as an interruption.
  UnitLedger(int64_t first_move, int64_t end_first_move, int64_t needed, int walkers,
             const std::atomic<bool>& stop = never_stop);

  Slot& slot(int walker) { return slots_[std::size_t(walker)]; }

  // The next task for `walker`: a part split off a running unit, the next listed unit, or the
  // next first move to list. Waits while others still walk; END once the answer is known, the
  // interrupt key was pressed or the search was abandoned.
  Task next_task(int walker);
  // Called every so often from outside the walkers: keeps them on the work that comes first in
  // the order. A walker that ended no unit for long never asks for work, so the front's split
  // that taking a unit brings would not come: the old front is asked here too; and a walker on
  // a unit later than work waiting is asked to hand over its untaken moves, so that it turns to
  // the earlier work once the rest of its line is walked. Under LIMIT the work past the answer
  // is wasted; a search that runs to its end needs all of it anyway, in whatever order.
  void rebalance();
  // The units of a first move that a LIST task gave (none when all its moves are pruned).
  void add_units(int64_t first_move, std::vector<WorkUnit> units);
  // Every unit to walk, listed before the walkers start (a part of a split search): no first
  // move is left to list.
  void add_listed_units(std::vector<WorkUnit> units);
  // Resuming from a finer saved state, before the walkers start: the first moves before
  // `begun_end` are listed already and `left` is what remains of them (for a part: all its
  // units left, and `begun_end` is the end); `found` are the solutions found before, each keyed
  // by its moves' places, which order it among the units.
  void resume(int64_t begun_end, std::vector<WorkUnit> left, std::vector<std::pair<UnitKey, Solution>> found);
  // A new solution of the walker's unit, in its walk's order.
  void add_solution(int walker, Solution solution);
  // The walker's answer to SPLIT: the parts split off its unit, in key order (split_unit),
  // none when it had nothing left to give. The first goes to the walker that asked.
  void hand_over(int walker, std::vector<WorkUnit> tails);
  // The walker's answer to REPORT: what is left of its unit (units_left). Returns once the
  // checkpoint has its state, so that nothing the walker finds meanwhile is counted twice.
  void report(int walker, std::vector<WorkUnit> left);
  // The walker stopped in its unit (the interrupt key, a full stack): what is left of it.
  void leave(int walker, std::vector<WorkUnit> left);
  // The walker's unit ended: searched whole, or stopped on STOP. True when it lies past the
  // unit that completes LIMIT, as known by then: its walk was work thrown away.
  bool finish(int walker, bool whole);
  // Stops every walker and hands out nothing more.
  void abandon();
  // The units the ledger keeps a record of: those waiting, running, holding solutions or
  // dropped past LIMIT's cutoff; never those searched whole without a solution.
  std::size_t records_held() const;
  // The walker's waits for a split and its splits asked, given and declined, so far.
  WalkerCounters sharing_counters(int walker) const;

  // Finished work as a share of all: each first move counts alike, split among its units
  // (a split halves a unit's share); 1 when there were no first moves.
  double done_share() const;
  // New solutions found so far that may count, at most `needed`.
  int64_t found() const;
  // Every unit that can matter is finished: the answer is known.
  bool settled() const;
  // The solutions found so far that may count, in the one-thread order, at most `needed`: the
  // answer once settled. After an interrupt, those past the first unit not finished may have
  // others before them that are not found yet; a resumed search meets them again in place.
  std::vector<Solution> solutions() const;
  // The first first move whose subtree was not searched to its end; the end when none.
  int64_t first_unsearched_first_move() const;
  // The key of the first listed unit not searched to its end; nothing when there is none.
  std::optional<UnitKey> first_unsearched_unit() const;

  // The three above at one instant, for a checkpoint while the walkers go on: the lock is held
  // only while the solutions are copied.
  struct Snapshot {
    std::vector<Solution> solutions;
    int64_t first_unsearched_first_move = 0;
    std::optional<UnitKey> first_unsearched_unit;
  };
  Snapshot snapshot() const;

  // The work left at one instant, finer than whole first moves: every running walker is asked
  // what is left of its unit, and holds still until the state is taken. Nothing when a walker
  // did not answer within `patience` (the checkpoint is then skipped).
  struct WorkLeft {
    std::vector<Solution> solutions;           // found before `begun_end`, in the one-thread order
    int64_t completed_first_moves = 0;         // first moves [start, this) are done whole
    int64_t begun_end = 0;                     // first moves from here on are untouched
    std::vector<WorkUnit> left;                // the units left before `begun_end`, in key order
    std::optional<UnitKey> first_unsearched;   // the first of them (or of what follows), if any
    double done_share = 0;
  };
  std::optional<WorkLeft> work_left(std::chrono::milliseconds patience);

 private:
  enum class State { PENDING, RUNNING, WHOLE, ENOUGH, DROPPED };
  struct Record {
    WorkUnit unit;
    State state = State::PENDING;
    uint64_t share = 0;  // of the whole search's work, in units of UnitLedger::total_
    std::vector<Solution> solutions;
  };
  using Units = std::map<UnitKey, Record>;
  struct Walker {
    Units::iterator unit;
    bool running = false;
    int64_t started_at = 0;    // its node count when the unit began
    int64_t declined_at = -1;  // its node count when it last had nothing to hand over
    int asked_by = -1;         // the walker waiting for its tail
    bool asked_ahead = false;  // asked for its tail by none in particular: the front's split
    bool asked_back = false;   // asked for its tail to turn to earlier work (once a unit)
    int waiting_on = -1;       // the walker asked for a tail
    bool handed = false;       // a tail was handed to it
    bool reported = false;     // `left` is what remains of its unit now
    bool left_unit = false;    // it stopped in its unit for good: `left` stays
    std::vector<WorkUnit> left;
    WalkerCounters counters;   // its sharing figures only
  };

  bool stopped() const;
  int64_t first_unlisted() const;
  int walker_to_ask(int asker) const;
  int front_to_split() const;
  void ask_front_ahead(int front, int asker);
  void take(int walker, Units::iterator unit);
  void answer(int donor, std::optional<Units::iterator> tail);
  bool counts(const Units::const_iterator& it) const;
  void update_cutoff();
  std::vector<Solution> solutions_held() const;
  int64_t first_unsearched_first_move_held() const;
  std::optional<UnitKey> first_unsearched_unit_held() const;
  bool all_reported() const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  const int64_t needed_;
  Units units_;
  std::set<UnitKey> pending_;
  std::set<UnitKey> with_solutions_;
  std::optional<UnitKey> cutoff_;  // the unit that completes LIMIT
  std::optional<UnitKey> front_tail_;  // the last part, in the order, the earliest unit handed over last
  const int64_t first_move_;
  const int64_t end_first_move_;
  int64_t next_to_list_;      // the next first move to list
  int64_t end_to_list_;       // first moves from here on are not needed
  std::vector<bool> listed_;  // by first move, from first_move_
  int listing_ = 0;           // walkers listing a first move's units
  std::vector<Walker> walkers_;
  std::unique_ptr<Slot[]> slots_;
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  bool abandoned_ = false;
  bool reports_wanted_ = false;  // a checkpoint is gathering what is left of the running units
  std::condition_variable reported_;
  const std::atomic<bool>& stop_;
};

}  // namespace quenlor
