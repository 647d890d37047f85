#include "parallel/unit_ledger.h"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace quenlor {

namespace {

// The earliest running unit, once it has walked this many nodes since it began or was last
// split (some milliseconds), is asked to hand over the moves it has not taken yet: under LIMIT
// the work that comes first is the work most likely needed, and the walkers that went ahead on
// later units come back to it as they end theirs. Asking costs the asker nothing: it takes the
// next unit meanwhile, and the parts join the waiting units in their place in the order.
constexpr int64_t FRONT_SPLIT_AGE = int64_t(1) << 16;
// A first move's share of the work, divided among its units and halved at each split: exact
// in sums, so a finished search shows 100 %.
constexpr uint64_t FIRST_MOVE_SHARE = uint64_t(1) << 40;
// How long a waiting walker sleeps before it looks again (an answer or a new unit wakes it).
constexpr auto WAIT = std::chrono::milliseconds(1);

}  // namespace

// The range is half-open, and an end before the first move makes it empty. `needed` is at least 1,
// so a cutoff takes at least one solution. end_first_move_ must be declared before end_to_list_
// and listed_, whose initializers read it.
UnitLedger::UnitLedger(int64_t first_move, int64_t end_first_move, int64_t needed, int walkers,
                       const std::atomic<bool>& stop)
    : needed_(std::max<int64_t>(needed, 1)),
      first_move_(first_move),
      end_first_move_(std::max(first_move, end_first_move)),
      next_to_list_(first_move),
      end_to_list_(end_first_move_),
      listed_(std::size_t(end_first_move_ - first_move)),
      walkers_(std::size_t(walkers)),
      slots_(new Slot[std::size_t(walkers)]),
      stop_(stop) {
  // With 2^40 for each first move, the sum fits in 64 bits for fewer than 2^24 first moves.
  total_ = FIRST_MOVE_SHARE * listed_.size();
}

bool UnitLedger::stopped() const { return abandoned_ || stop_.load(std::memory_order_relaxed); }

// Lists can come back out of order: with first moves 10 and 12 listed but not 11, this gives 11.
// When all are listed it gives end_first_move_.
int64_t UnitLedger::first_unlisted() const {
  const auto it = std::find(listed_.begin(), listed_.end(), false);
  return first_move_ + int64_t(it - listed_.begin());
}

int UnitLedger::walker_to_ask(int asker) const {
  int best = -1;
  for (int w = 0; w < int(walkers_.size()); ++w) {
    const Walker& other = walkers_[std::size_t(w)];
    const Slot& s = slots_[std::size_t(w)];
    if (w == asker || !other.running || other.asked_by >= 0 || other.asked_ahead) continue;
    if (s.requests.load(std::memory_order_relaxed) & STOP) continue;
    if (s.nodes.load(std::memory_order_relaxed) == other.declined_at) continue;  // nothing to give, no step since
    if (best < 0 || other.unit->first < walkers_[std::size_t(best)].unit->first) best = w;
  }
  return best;
}

int UnitLedger::front_to_split() const {
  int front = -1;
  for (int w = 0; w < int(walkers_.size()); ++w)
    if (walkers_[std::size_t(w)].running &&
        (front < 0 || walkers_[std::size_t(w)].unit->first < walkers_[std::size_t(front)].unit->first))
      front = w;
  if (front < 0) return -1;
  const Walker& f = walkers_[std::size_t(front)];
  const Slot& s = slots_[std::size_t(front)];
  if (f.asked_by >= 0 || f.asked_ahead || (s.requests.load(std::memory_order_relaxed) & STOP)) return -1;
  // Work that comes before it in the order is waiting anyway, or the parts it handed over last
  // are still waiting to be taken.
  if (!pending_.empty() && *pending_.begin() < f.unit->first) return -1;
  if (front_tail_ && pending_.count(*front_tail_)) return -1;
  if (s.nodes.load(std::memory_order_relaxed) - f.started_at < FRONT_SPLIT_AGE) return -1;
  return front;
}

void UnitLedger::ask_front_ahead(int front, int asker) {
  walkers_[std::size_t(front)].asked_ahead = true;
  if (asker >= 0) ++walkers_[std::size_t(asker)].counters.splits_asked;
  slots_[std::size_t(front)].requests.fetch_or(SPLIT, std::memory_order_relaxed);
}

void UnitLedger::rebalance() {
  std::lock_guard lock(mutex_);
  if (stopped()) return;
  // The running walkers, latest unit first: those furthest ahead turn back first, one for each
  // waiting unit before theirs.
  std::vector<int> running;
  for (int w = 0; w < int(walkers_.size()); ++w)
    if (walkers_[std::size_t(w)].running) running.push_back(w);
  if (running.size() < 2) return;
  std::sort(running.begin(), running.end(),
            [&](int a, int b) { return walkers_[std::size_t(b)].unit->first < walkers_[std::size_t(a)].unit->first; });
  auto waiting = pending_.begin();
  bool earlier_work_waits = false;
  for (int w : running) {
    Walker& x = walkers_[std::size_t(w)];
    if (waiting == pending_.end() || !(*waiting < x.unit->first)) continue;
    earlier_work_waits = true;
    const uint32_t requests = slots_[std::size_t(w)].requests.load(std::memory_order_relaxed);
    if (x.asked_back || x.asked_by >= 0 || x.asked_ahead || (requests & STOP)) {
      ++waiting;  // it turns back already, or cannot: the next waiting unit is for the next walker
      continue;
    }
    x.asked_back = true;
    slots_[std::size_t(w)].requests.fetch_or(SPLIT, std::memory_order_relaxed);
    ++waiting;
  }
  // Nothing waits before any walker's unit: the front, if old, gives the others something to
  // turn back to, even while parts it handed over before wait (they come after the others').
  if (earlier_work_waits) return;
  const int front = running.back();
  const Walker& f = walkers_[std::size_t(front)];
  if (f.asked_by >= 0 || f.asked_ahead || f.asked_back) return;
  const Slot& s = slots_[std::size_t(front)];
  if (s.requests.load(std::memory_order_relaxed) & STOP) return;
  if (s.nodes.load(std::memory_order_relaxed) - f.started_at < FRONT_SPLIT_AGE) return;
  ask_front_ahead(front, -1);
}

void UnitLedger::take(int walker, Units::iterator unit) {
  Walker& me = walkers_[std::size_t(walker)];
  unit->second.state = State::RUNNING;
  me.unit = unit;
  me.running = true;
  me.started_at = slots_[std::size_t(walker)].nodes.load(std::memory_order_relaxed);
  me.declined_at = -1;
  me.asked_ahead = false;
  me.asked_back = false;
  me.reported = false;
  me.left_unit = false;
  me.left.clear();
  slots_[std::size_t(walker)].requests.store(reports_wanted_ ? REPORT : 0, std::memory_order_relaxed);
}

UnitLedger::Task UnitLedger::next_task(int walker) {
  std::unique_lock lock(mutex_);
  Walker& me = walkers_[std::size_t(walker)];
  for (;;) {
    if (stopped()) {
      // A unit handed over just before the stop was never begun: it goes back whole, so that
      // the saved state holds it and no checkpoint waits for a walker that will not report.
      if (me.handed) {
        me.handed = false;
        me.running = false;
        me.unit->second.state = State::PENDING;
        pending_.insert(me.unit->first);
        slots_[std::size_t(walker)].requests.store(0, std::memory_order_relaxed);
        reported_.notify_all();
      }
      if (me.waiting_on >= 0) walkers_[std::size_t(me.waiting_on)].asked_by = -1;
      me.waiting_on = -1;
      return {};
    }
    if (me.handed) {
      me.handed = false;
      return {Task::WALK, me.unit->second.unit, 0};
    }
    if (me.waiting_on < 0) {
      // Waiting work first, without waiting; only a walker that finds none asks another for a
      // part of its unit and waits for the answer.
      if (!pending_.empty()) {
        const auto it = units_.find(*pending_.begin());
        pending_.erase(pending_.begin());
        take(walker, it);
        if (const int front = front_to_split(); front >= 0) ask_front_ahead(front, walker);
        return {Task::WALK, it->second.unit, 0};
      }
      if (next_to_list_ < end_to_list_) {
        ++listing_;
        return {Task::LIST, {}, next_to_list_++};
      }
      const int donor = walker_to_ask(walker);
      if (donor >= 0) {
        walkers_[std::size_t(donor)].asked_by = walker;
        me.waiting_on = donor;
        ++me.counters.splits_asked;
        slots_[std::size_t(donor)].requests.fetch_or(SPLIT_ANY, std::memory_order_relaxed);
      } else if (listing_ == 0 &&
                 std::none_of(walkers_.begin(), walkers_.end(), [](const Walker& w) { return w.running; })) {
        return {};
      }
    }
    const bool for_split = me.waiting_on >= 0;
    const auto began = std::chrono::steady_clock::now();
    changed_.wait_for(lock, WAIT);
    if (for_split)
      me.counters.split_wait_ns +=
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - began).count();
  }
}

// Each call must match one earlier increase of listing_, by a LIST task or by add_listed_units().
void UnitLedger::add_units(int64_t first_move, std::vector<WorkUnit> units) {
  std::lock_guard lock(mutex_);
  --listing_;
  listed_[std::size_t(first_move - first_move_)] = true;
  if (units.empty()) done_ += FIRST_MOVE_SHARE;  // every move pruned: nothing to search
  // Three units get 366503875925 each and the first one more, which adds up to exactly 2^40.
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The first unit takes what does not divide evenly.
    const uint64_t share = FIRST_MOVE_SHARE / units.size() + (i == 0 ? FIRST_MOVE_SHARE % units.size() : 0);
    // A list begun before the cutoff moved can bring units past it. They are recorded as DROPPED,
    // so they still show as unsearched.
    const bool needed = !cutoff_ || units[i].key <= *cutoff_;
    if (needed) pending_.insert(units[i].key);
    UnitKey key = units[i].key;
    units_.emplace(std::move(key), Record{std::move(units[i]), needed ? State::PENDING : State::DROPPED, share, {}});
  }
  changed_.notify_all();
}

// Each unit's first move must lie in the ledger's range. First moves with no unit here still go to
// add_units(), which counts them as done.
void UnitLedger::add_listed_units(std::vector<WorkUnit> units) {
  std::vector<std::vector<WorkUnit>> by_first_move(listed_.size());
  for (WorkUnit& unit : units) by_first_move[std::size_t(unit.first_move() - first_move_)].push_back(std::move(unit));
  {
    std::lock_guard lock(mutex_);
    // Raised for all the groups at once, since each add_units() below lowers it by one; until the
    // last, waiting walkers stay. The lock ends first because add_units() takes it itself.
    listing_ += int(by_first_move.size());
    next_to_list_ = end_to_list_;
  }
  for (std::size_t i = 0; i < by_first_move.size(); ++i)
    add_units(first_move_ + int64_t(i), std::move(by_first_move[i]));
}

// Called with the mutex held. An empty tail tells the asker to look elsewhere.
void UnitLedger::answer(int donor, std::optional<Units::iterator> tail) {
  Walker& d = walkers_[std::size_t(donor)];
  const int asker = d.asked_by;
  d.asked_by = -1;
  // The asker withdrew or there was none, so the tail waits for whichever walker comes next.
  if (asker < 0) {
    if (tail) pending_.insert((*tail)->first);
  } else {
    walkers_[std::size_t(asker)].waiting_on = -1;
    if (tail) {
      // The tail goes straight to RUNNING for the asker, without passing through pending_, so no
      // third walker can take it.
      take(asker, *tail);
      walkers_[std::size_t(asker)].handed = true;
    }
  }
  changed_.notify_all();
}

void UnitLedger::hand_over(int walker, std::vector<WorkUnit> tails) {
  std::lock_guard lock(mutex_);
  Walker& me = walkers_[std::size_t(walker)];
  Slot& s = slots_[std::size_t(walker)];
  s.requests.fetch_and(~(SPLIT | SPLIT_ANY), std::memory_order_relaxed);
  // What it said was left of its unit now holds the tails too: it is asked again.
  me.reported = false;
  if (reports_wanted_ && !tails.empty()) s.requests.fetch_or(REPORT, std::memory_order_relaxed);
  if (tails.empty()) me.declined_at = s.nodes.load(std::memory_order_relaxed);
  if (me.asked_ahead && !tails.empty()) front_tail_ = tails.back().key;  // the last of them in the order
  me.asked_ahead = false;
  me.started_at = s.nodes.load(std::memory_order_relaxed);  // the front's age counts from here
  ++(tails.empty() ? me.counters.splits_declined : me.counters.splits_given);
  // The walker's share is divided evenly with its tails.
  Record& from = me.unit->second;
  const uint64_t part = from.share / (tails.size() + 1);
  from.share -= part * tails.size();
  std::optional<Units::iterator> first;
  for (WorkUnit& tail : tails) {
    // Past the unit that completes LIMIT, a part is not needed.
    const bool needed = !cutoff_ || tail.key <= *cutoff_;
    UnitKey key = tail.key;
    const auto it =
        units_.emplace(std::move(key), Record{std::move(tail), needed ? State::PENDING : State::DROPPED, part, {}})
            .first;
    if (!needed) continue;
    if (first)
      pending_.insert(it->first);
    else
      first = it;
  }
  answer(walker, first);
}

bool UnitLedger::finish(int walker, bool whole) {
  std::lock_guard lock(mutex_);
  Walker& me = walkers_[std::size_t(walker)];
  Record& r = me.unit->second;
  if (whole) {
    r.state = State::WHOLE;
    done_ += r.share;
  } else if (!abandoned_) {
    // Only STOP ends a walk early, and it is sent to units from the cutoff on.
    assert(cutoff_ && r.unit.key >= *cutoff_);
    r.state = r.unit.key == *cutoff_ ? State::ENOUGH : State::DROPPED;
    if (r.state == State::ENOUGH) done_ += r.share;
  }
  const bool dropped = cutoff_ && r.unit.key > *cutoff_;
  // A unit searched whole without a solution says nothing more to anyone: its record goes, so
  // that the ledger holds only the units pending, running or holding solutions, however many
  // units and splits the search makes.
  if (r.state == State::WHOLE && r.solutions.empty()) units_.erase(me.unit);
  me.running = false;
  me.asked_ahead = false;
  me.reported = false;
  me.left.clear();
  slots_[std::size_t(walker)].requests.store(0, std::memory_order_relaxed);
  if (me.asked_by >= 0) answer(walker, std::nullopt);
  changed_.notify_all();
  reported_.notify_all();
  return dropped;
}

// Holds the walker here until the collection ends, so that its unit does not move on from what it
// reported.
void UnitLedger::report(int walker, std::vector<WorkUnit> left) {
  std::unique_lock lock(mutex_);
  Walker& me = walkers_[std::size_t(walker)];
  me.left = std::move(left);
  me.reported = true;
  slots_[std::size_t(walker)].requests.fetch_and(~REPORT, std::memory_order_relaxed);
  reported_.notify_all();
  reported_.wait(lock, [&] { return !reports_wanted_ || !me.reported || stopped(); });
}

// Unlike report(), does not wait. left_unit keeps the report valid for later collections while the
// walker still counts as running.
void UnitLedger::leave(int walker, std::vector<WorkUnit> left) {
  std::lock_guard lock(mutex_);
  Walker& me = walkers_[std::size_t(walker)];
  me.left = std::move(left);
  me.reported = true;
  me.left_unit = true;
  reported_.notify_all();
}

bool UnitLedger::all_reported() const {
  return std::all_of(walkers_.begin(), walkers_.end(), [](const Walker& w) { return !w.running || w.reported; });
}

// Gives nothing when some walker has not reported within `patience`. Otherwise the solutions and
// the units left are read under one lock while the reporting walkers stand still.
std::optional<UnitLedger::WorkLeft> UnitLedger::work_left(std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  // Set before the wait, so that units taken or split during it are asked for reports as well.
  reports_wanted_ = true;
  for (std::size_t w = 0; w < walkers_.size(); ++w)
    if (walkers_[w].running && !walkers_[w].reported) slots_[w].requests.fetch_or(REPORT, std::memory_order_relaxed);
  const bool answered = reported_.wait_for(lock, patience, [&] { return all_reported(); });
  std::optional<WorkLeft> state;
  if (answered) {
    WorkLeft& w = state.emplace();
    w.begun_end = first_unlisted();
    w.completed_first_moves = w.begun_end;
    for (auto it = units_.begin(); it != units_.end(); ++it) {
      const Record& r = it->second;
      if (r.unit.first_move() >= w.begun_end) continue;  // searched afresh: its solutions too
      if (counts(it))
        for (const Solution& s : r.solutions)
          if (int64_t(w.solutions.size()) < needed_) w.solutions.push_back(s);
      if (r.state == State::WHOLE || r.state == State::ENOUGH) continue;
      w.completed_first_moves = std::min(w.completed_first_moves, r.unit.first_move());
      // Pending and dropped units have not been started, so they are left as a whole.
      if (r.state != State::RUNNING) {
        w.left.push_back(r.unit);
        continue;
      }
      const auto walker = std::find_if(walkers_.begin(), walkers_.end(),
                                       [&](const Walker& x) { return x.running && x.unit == it; });
      if (walker == walkers_.end()) {
        state.reset();  // no walker to say what is left: no state rather than a wrong one
        break;
      }
      // Inserted at the running unit's place in key order, so the front of `left` is the earliest
      // work when each walker reports its own in order.
      w.left.insert(w.left.end(), walker->left.begin(), walker->left.end());
    }
  }
  if (state) {
    WorkLeft& w = *state;
    if (!w.left.empty()) w.first_unsearched = w.left.front().key;
    w.done_share = total_ == 0 ? 1.0 : double(done_) / double(total_);
  }
  reports_wanted_ = false;
  for (std::size_t w = 0; w < walkers_.size(); ++w) {
    slots_[w].requests.fetch_and(~REPORT, std::memory_order_relaxed);
    // A walker that called leave() keeps its report; the others must report afresh next time.
    if (walkers_[w].running && !walkers_[w].left_unit) walkers_[w].reported = false;
  }
  reported_.notify_all();
  return state;
}

// Restores a saved state. Each unit in `left` must belong to a first move from first_move_ up to
// begun_end, and a first move in that range with none left counts as done.
void UnitLedger::resume(int64_t begun_end, std::vector<WorkUnit> left,
                        std::vector<std::pair<UnitKey, Solution>> found) {
  std::lock_guard lock(mutex_);
  begun_end = std::clamp(begun_end, first_move_, end_first_move_);
  std::vector<int64_t> per_first_move(std::size_t(begun_end - first_move_), 0);
  for (const WorkUnit& unit : left) ++per_first_move[std::size_t(unit.first_move() - first_move_)];
  std::vector<int64_t> given(per_first_move.size(), 0);
  for (std::size_t i = 0; i < per_first_move.size(); ++i) {
    listed_[i] = true;
    if (per_first_move[i] == 0) done_ += FIRST_MOVE_SHARE;
  }
  next_to_list_ = std::max(next_to_list_, begun_end);
  for (WorkUnit& unit : left) {
    const std::size_t i = std::size_t(unit.first_move() - first_move_);
    const auto n = uint64_t(per_first_move[i]);
    // n is at least 1, as this unit was counted above. The first unit of each first move takes the
    // remainder, as in add_units().
    const uint64_t share = FIRST_MOVE_SHARE / n + (given[i]++ == 0 ? FIRST_MOVE_SHARE % n : 0);
    UnitKey key = unit.key;
    pending_.insert(key);
    units_.emplace(std::move(key), Record{std::move(unit), State::PENDING, share, {}});
  }
  // Earlier solutions come back as WHOLE units with no share, as their work is counted above.
  // Their keys must differ from each other and from those left, since emplace keeps the record
  // already there.
  for (auto& [key, solution] : found) {
    WorkUnit unit;
    unit.key = key;
    with_solutions_.insert(key);
    units_.emplace(std::move(key), Record{std::move(unit), State::WHOLE, 0, {std::move(solution)}});
  }
  // The restored solutions alone may already reach the needed number.
  update_cutoff();
  changed_.notify_all();
}

void UnitLedger::abandon() {
  std::lock_guard lock(mutex_);
  abandoned_ = true;
  for (std::size_t w = 0; w < walkers_.size(); ++w) slots_[w].requests.fetch_or(STOP, std::memory_order_relaxed);
  changed_.notify_all();
}

std::size_t UnitLedger::records_held() const {
  std::lock_guard lock(mutex_);
  return units_.size();
}

WalkerCounters UnitLedger::sharing_counters(int walker) const {
  std::lock_guard lock(mutex_);
  return walkers_[std::size_t(walker)].counters;
}

void UnitLedger::add_solution(int walker, Solution solution) {
  std::lock_guard lock(mutex_);
  Record& r = walkers_[std::size_t(walker)].unit->second;
  // The cutoff unit itself may still add solutions; readers trim the surplus.
  if (cutoff_ && r.unit.key > *cutoff_) return;
  r.solutions.push_back(std::move(solution));
  with_solutions_.insert(r.unit.key);
  update_cutoff();
}

// The first unit through which the solutions, in order, reach `needed`. Counts only grow, so
// it only moves nearer the start.
void UnitLedger::update_cutoff() {
  // With 3 needed and units A, B, C holding 1, 0 and 2, the cutoff is C. If B then finds 2, the
  // sum reaches 3 at B and the cutoff moves there.
  int64_t sum = 0;
  for (const UnitKey& key : with_solutions_) {
    sum += int64_t(units_.at(key).solutions.size());
    if (sum < needed_) continue;
    if (cutoff_ && key >= *cutoff_) return;
    cutoff_ = key;
    // The cutoff's own first move must still be listed, hence the one added.
    end_to_list_ = std::min(end_to_list_, int64_t(key.front()) + 1);
    for (auto it = pending_.upper_bound(key); it != pending_.end(); it = pending_.erase(it))
      units_.at(*it).state = State::DROPPED;
    // The cutoff unit is stopped too, as it already holds enough.
    for (std::size_t w = 0; w < walkers_.size(); ++w)
      if (walkers_[w].running && walkers_[w].unit->first >= key)
        slots_[w].requests.fetch_or(STOP, std::memory_order_relaxed);
    changed_.notify_all();
    return;
  }
}

bool UnitLedger::counts(const Units::const_iterator& it) const { return !cutoff_ || it->first <= *cutoff_; }

// Dropped units never add their share, so a search ended by LIMIT can finish below 1.
double UnitLedger::done_share() const {
  std::lock_guard lock(mutex_);
  return total_ == 0 ? 1.0 : double(done_) / double(total_);
}

int64_t UnitLedger::found() const {
  std::lock_guard lock(mutex_);
  int64_t n = 0;
  for (const UnitKey& key : with_solutions_)
    if (!cutoff_ || key <= *cutoff_) n += int64_t(units_.at(key).solutions.size());
  return std::min(n, needed_);
}

// First moves from end_to_list_ on may stay unlisted, and units past the cutoff may be in any
// state.
bool UnitLedger::settled() const {
  std::lock_guard lock(mutex_);
  if (first_unlisted() < end_to_list_) return false;
  for (auto it = units_.begin(); it != units_.end() && counts(it); ++it)
    if (it->second.state != State::WHOLE && it->second.state != State::ENOUGH) return false;
  return true;
}

std::vector<Solution> UnitLedger::solutions() const {
  std::lock_guard lock(mutex_);
  return solutions_held();
}

int64_t UnitLedger::first_unsearched_first_move() const {
  std::lock_guard lock(mutex_);
  return first_unsearched_first_move_held();
}

std::optional<UnitKey> UnitLedger::first_unsearched_unit() const {
  std::lock_guard lock(mutex_);
  return first_unsearched_unit_held();
}

// One lock for all three values makes them agree. The _held versions expect the mutex to be held
// already, as locking it twice would deadlock.
UnitLedger::Snapshot UnitLedger::snapshot() const {
  std::lock_guard lock(mutex_);
  return {solutions_held(), first_unsearched_first_move_held(), first_unsearched_unit_held()};
}

std::vector<Solution> UnitLedger::solutions_held() const {
  std::vector<Solution> found;
  for (auto it = units_.begin(); it != units_.end() && counts(it); ++it)
    for (const Solution& s : it->second.solutions) {
      if (int64_t(found.size()) == needed_) return found;
      found.push_back(s);
    }
  return found;
}

int64_t UnitLedger::first_unsearched_first_move_held() const {
  int64_t first = first_unlisted();
  for (const auto& [key, r] : units_) {
    // ENOUGH counts as unsearched here, because that walk stopped before its end. In key order the
    // first such unit has the lowest first move.
    if (r.state != State::WHOLE) {
      first = std::min(first, r.unit.first_move());
      break;
    }
  }
  return first;
}

std::optional<UnitKey> UnitLedger::first_unsearched_unit_held() const {
  for (const auto& [key, r] : units_)
    if (r.state != State::WHOLE) return key;
  // Says only that the listed units are whole; first moves not yet listed do not show here.
  return std::nullopt;
}

}  // namespace quenlor
