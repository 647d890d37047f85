#include "parallel/parallel_search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <string>
#include <variant>

#include "parallel/search_clock.h"
#include "parallel/search_parts.h"
#include "parallel/unit_ledger.h"
#include "parallel/walker_counters.h"
#include "parallel/work_units.h"
#include "walk/complete_cuts.h"
#include "walk/depth_profile.h"
#include "walk/exact_failure_table.h"
#include "walk/search_stack.h"
#include "walk/walk.h"
#include "walk/checkpoint.h"

namespace quenlor {

namespace {

constexpr int64_t NODES_PER_PROGRESS_LINE = 100000;
constexpr int64_t NODES_PER_PUBLISH = 1024;  // how often a walker shows its node count
constexpr auto POLL = std::chrono::milliseconds(50);
// A part split off while other work is left has moves with this many plies below them, so
// that taking it costs little beside walking it.
constexpr int64_t MIN_SPLIT_PLIES = 3;
// How long a checkpoint waits for every walker to say what is left of its unit: each looks at
// its slot at every step, so this is reached only when the machine starves the threads; the
// checkpoint is then skipped and the next one tried.
constexpr auto REPORT_PATIENCE = std::chrono::seconds(10);

// The complete search's cuts as one walker uses them, counting besides the work it did twice:
// a failure it stores that the shared table held already is a subtree another walker proved
// while this one walked it, and the nodes below it (counted from when its move was made) are
// that walker's work done again.
class CountingCuts {
 public:
  static constexpr bool LOOK_UP_BEFORE_PUSH = CompleteCuts::LOOK_UP_BEFORE_PUSH;

  CountingCuts(CompleteCuts& cuts, const SearchStats& stats, int64_t max_depth, WalkerCounters& counters)
      : cuts_(cuts), stats_(stats), max_depth_(max_depth), counters_(counters) {}

  bool failed(uint64_t k, int64_t remain) { return cuts_.failed(k, remain); }
  void record_failure(uint64_t k, int64_t remain) {
    const int64_t before = cuts_.table_counters().tt_proved_again;
    cuts_.record_failure(k, remain);
    if (cuts_.table_counters().tt_proved_again == before) return;
    ++counters_.proved_again;
    const int64_t depth = max_depth_ - remain;
    if (depth >= 0 && depth < STAMPED_DEPTHS) counters_.proved_again_nodes += stats_.total_nodes - made_at_[depth];
  }
  void made(const shogi::Position& child, shogi::Move m, shogi::Undo undo, int64_t d) {
    if (d + 1 < STAMPED_DEPTHS) made_at_[std::size_t(d + 1)] = stats_.total_nodes;
    cuts_.made(child, m, undo, d);
  }
  bool prunes(const shogi::Position& child, int64_t d, uint64_t k) { return cuts_.prunes(child, d, k); }
  void prefetch(uint64_t k) const { cuts_.prefetch(k); }
  bool prunes_unmade(shogi::Position& pos, shogi::Move m, int64_t d, uint64_t k) {
    return cuts_.prunes_unmade(pos, m, d, k);
  }

 private:
  static constexpr int64_t STAMPED_DEPTHS = 256;
  CompleteCuts& cuts_;
  const SearchStats& stats_;
  const int64_t max_depth_;
  WalkerCounters& counters_;
  std::array<int64_t, STAMPED_DEPTHS> made_at_{};  // the node count when the move to each depth was made
};

// One search thread's own state: a copy of the start position, its stack, its counters and its
// cuts over the shared failure table. Written at every node, so on cache lines of its own.
struct alignas(64) Walker {
  Walker(const shogi::Position& start, const shogi::Position& target, const SearchRequest& request,
         const std::vector<uint64_t>& debug_path, ExactFailureTable& table, uint64_t stack_cap)
      : pos(start),
        cuts(pos, target, request, debug_path, table, stats),
        counting(cuts, stats, request.max_depth, counters),
        stack(stack_cap) {
    stack.frames.set_order(&request.order);
  }

  shogi::Position pos;
  SearchStats stats;
  WalkerCounters counters;
  CompleteCuts cuts;
  CountingCuts counting;
  WalkStack stack;
};

int64_t nanoseconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t).count();
}

// Where a walker's walk sends its solutions, and what it polls between steps: the interrupt
// key and its slot in the ledger.
class UnitSink {
 public:
  UnitSink(UnitLedger& ledger, int walker, const std::atomic<bool>& stop)
      : ledger_(ledger), walker_(walker), slot_(ledger.slot(walker)), stop_(stop) {}

  bool stopped() const {
    return stop_.load(std::memory_order_relaxed) || slot_.requests.load(std::memory_order_relaxed) != 0;
  }
  bool take_solution(Solution&& path) {
    ledger_.add_solution(walker_, std::move(path));
    return slot_.requests.load(std::memory_order_relaxed) & UnitLedger::STOP;
  }
  void node(int64_t total_nodes) const {
    if (total_nodes % NODES_PER_PUBLISH == 0) slot_.nodes.store(total_nodes, std::memory_order_relaxed);
  }
  void first_move_done() const {}

 private:
  UnitLedger& ledger_;
  int walker_;
  UnitLedger::Slot& slot_;
  const std::atomic<bool>& stop_;
};

// What every walker of one search shares.
struct Shared {
  UnitLedger& ledger;
  const WalkProblem& problem;
  std::span<const shogi::Move> first_moves;  // the sorted first moves from `first_place` on
  int64_t first_place;
  std::atomic<int64_t>& stack_full_at;  // the depth where a walker's stack reached its cap; -1: none
};

// Plays the unit's prefix, one frame per move, and sets the base frame on the unit's moves.
// Returns the base depth, or -1 when the stack's cap left no room.
int64_t begin_unit(Walker& w, const WorkUnit& unit) {
  SearchStack& frames = w.stack.frames;
  const int64_t base = unit.plies();
  frames.set_root({});
  ++w.counters.units;
  w.counters.prefix_plies += base;
  for (int64_t d = 0; d < base; ++d) {
    const shogi::Move m = unit.prefix[std::size_t(d)];
    const shogi::Undo undo = w.pos.make_move(m);
    w.counting.made(w.pos, m, undo, d);
    if (!frames.push(d, w.pos, m, undo)) {
      w.pos.unmake_move(m, undo);
      w.stack.top = d;
      return -1;
    }
  }
  SearchStack::Frame& root = frames[base];
  root.next = unit.lo;
  root.count = std::min<std::size_t>(unit.hi, root.count);
  root.whole = unit.all_moves();
  w.stack.begin_at(base);
  return base;
}

// How a unit's walk ended, and whether the walker left the unit unfinished for the saved state
// (UnitLedger::leave) rather than ending it.
struct UnitEnd {
  WalkEnd end;
  bool left;
};

// Walks the unit, handing over a part of it when asked; then takes back the moves it made,
// from the top frame where the walk stopped or from the base.
UnitEnd walk_unit(Walker& w, int id, const WorkUnit& unit, const Shared& shared, UnitSink& sink) {
  const UnitLedger::Slot& slot = shared.ledger.slot(id);
  const int64_t base = begin_unit(w, unit);
  WalkEnd end = WalkEnd::STACK_FULL;
  for (; base >= 0;) {
    end = walk(w.pos, w.stack, base, shared.problem, w.counting, sink, w.stats);
    uint32_t requests = slot.requests.load(std::memory_order_relaxed);
    if (end == WalkEnd::STOPPED && (requests & UnitLedger::REPORT)) {
      // A checkpoint: the walk stands between two steps, so what is left is exact.
      shared.ledger.report(id, units_left(w.stack, unit, base, shared.problem.max_depth));
      requests = slot.requests.load(std::memory_order_relaxed);
      if (requests == 0 && !shared.problem.stop->load(std::memory_order_relaxed)) continue;
    }
    if (end != WalkEnd::STOPPED || shared.problem.stop->load(std::memory_order_relaxed) ||
        (requests & UnitLedger::STOP) || !(requests & (UnitLedger::SPLIT | UnitLedger::SPLIT_ANY)))
      break;
    shared.ledger.hand_over(id, split_unit(w.stack, unit, base, shared.problem.max_depth, MIN_SPLIT_PLIES,
                                           requests & UnitLedger::SPLIT_ANY));
  }
  for (int64_t d = std::max(w.stack.top, base); d >= 1; --d)
    w.pos.unmake_move(w.stack.frames[d].move, w.stack.frames[d].undo);
  // Stopped for good inside the unit (the interrupt key, a full stack): the saved state keeps
  // what is left of it, read from the frames, which the moves taken back left as they were.
  const bool left =
      end == WalkEnd::STACK_FULL || (end == WalkEnd::STOPPED && shared.problem.stop->load(std::memory_order_relaxed));
  if (left)
    shared.ledger.leave(id, base < 0 ? std::vector<WorkUnit>{unit}
                                     : units_left(w.stack, unit, base, shared.problem.max_depth));
  return {end, left};
}

// One thread's work: the ledger's tasks until it has none left.
void run_walker(Walker& w, int id, const Shared& shared) {
  UnitSink sink(shared.ledger, id, *shared.problem.stop);
  for (;;) {
    const auto asked = std::chrono::steady_clock::now();
    const UnitLedger::Task task = shared.ledger.next_task(id);
    const auto began = std::chrono::steady_clock::now();
    w.counters.unit_wait_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(began - asked).count();
    if (task.kind == UnitLedger::Task::END) return;
    // The walk's time is counted however the task ends.
    struct Timed {
      Walker& w;
      std::chrono::steady_clock::time_point began;
      ~Timed() { w.counters.walking_ns += nanoseconds_since(began); }
    } timed{w, began};
    if (task.kind == UnitLedger::Task::LIST) {
      // The prefix moves are walked once, here, as the one-thread walk would.
      const auto i = std::size_t(task.first_move - shared.first_place);
      auto units = enumerate_work_units(w.pos, shared.first_moves.subspan(i, 1), task.first_move,
                                        unit_plies(shared.problem.max_depth), shared.problem, w.cuts, w.stats);
      if (!units) return;  // the interrupt key
      shared.ledger.add_units(task.first_move, std::move(*units));
      continue;
    }
    const int64_t nodes_before = w.stats.total_nodes;
    const auto [end, left] = walk_unit(w, id, task.unit, shared, sink);
    if (end == WalkEnd::STACK_FULL) {
      // As in the one-thread search, the search ends as an interruption; the deepest is told.
      int64_t deepest = shared.stack_full_at.load();
      while (deepest < w.stack.top && !shared.stack_full_at.compare_exchange_weak(deepest, w.stack.top)) {
      }
      shared.ledger.abandon();
      return;
    }
    // A walk that ended before the stop came is finished even when the stop came meanwhile:
    // the ledger must not keep waiting for a walker that no longer walks.
    if (!left && shared.ledger.finish(id, end == WalkEnd::EXHAUSTED))
      w.counters.dropped_nodes += w.stats.total_nodes - nodes_before;
    if (shared.problem.stop->load(std::memory_order_relaxed)) return;
  }
}

// The work finished, as the units' shares; after a resume the first moves already searched
// count as done.
double fraction_done(double share, int64_t first_index, int64_t total_first_moves) {
  const double skipped = double(std::min(first_index, total_first_moves));
  return (skipped + (double(total_first_moves) - skipped) * share) / double(total_first_moves);
}

// Counts add up over the threads; the table's capacity is one table's.
void add_counts(SearchStats& sum, const SearchStats& s) {
  sum.add_work(s);
  sum.tt_max_size = s.tt_max_size;
}

// One thread per walker, and the calling thread's watch over them: the progress line while
// they walk, and `tick` at every look (the checkpoints). A failure in a thread is thrown again
// here once all have ended.
template <typename Work, typename Progress, typename Tick>
void run_threads(int count, UnitLedger& ledger, Work work, Progress progress, Tick tick) {
  std::mutex mutex;
  std::condition_variable ended;
  int running = count;
  std::exception_ptr error;
  std::vector<std::thread> threads;
  for (int id = 0; id < count; ++id) {
    try {
      threads.emplace_back([&, id] {
        try {
          work(id);
        } catch (...) {
          ledger.abandon();  // the first failure stops the other threads too
          std::lock_guard lock(mutex);
          if (!error) error = std::current_exception();
        }
        std::lock_guard lock(mutex);
        --running;
        ended.notify_one();
      });
    } catch (const std::system_error&) {
      // The system gives no more threads: those started share the work.
      if (threads.empty()) throw;
      std::lock_guard lock(mutex);
      running -= count - id;
      break;
    }
  }
  int64_t shown = 0;
  std::unique_lock lock(mutex);
  while (running > 0) {
    ended.wait_for(lock, POLL);
    ledger.rebalance();
    int64_t nodes = 0;
    for (int id = 0; id < count; ++id) nodes += ledger.slot(id).nodes.load(std::memory_order_relaxed);
    if (nodes / NODES_PER_PROGRESS_LINE > shown / NODES_PER_PROGRESS_LINE) {
      shown = nodes;
      lock.unlock();
      progress();
      lock.lock();
    }
    lock.unlock();
    tick();
    lock.lock();
  }
  lock.unlock();
  for (std::thread& t : threads) t.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace

int64_t resolve_thread_count(int64_t requested) {
  if (requested > 0) return requested;
  return std::clamp<int64_t>(int64_t(std::thread::hardware_concurrency()), 1, MAX_THREADS);
}

void complete_search(shogi::Position& start, const shogi::Position& target, const SearchRequest& request,
                     std::span<const shogi::Move> first_moves, int64_t total_first_moves,
                     const std::vector<uint64_t>& debug_path, SearchResult& result) {
  const int64_t thread_count = std::max<int64_t>(1, request.threads);
  const auto table_owner = std::make_shared<ExactFailureTable>(request.tt_memory_mb);
  ExactFailureTable& table = *table_owner;
  if (table.reduced()) {
    // The search is slower on a smaller table, never wrong: the run says what it took.
    const std::size_t mb = table.bytes() >> 20;
    const std::string taken = mb > 0 ? std::to_string(mb) + " MB" : std::to_string(table.bytes() >> 10) + " KB";
    request.reporter->line("置換表のメモリ（TT_MEMORY_MB = " + std::to_string(request.tt_memory_mb) +
                               "）を確保できないため、" + taken + " で探索します。",
                           0, true, true);
  }
  if (request.failure_facts)
    for (std::size_t i = 0; i + 1 < request.failure_facts->size(); i += 2)
      table.take_fact((*request.failure_facts)[i], (*request.failure_facts)[i + 1]);
  // The stacks share the memory one stack may take.
  const uint64_t stack_cap = SearchStack::default_cap() / uint64_t(thread_count);
  std::vector<std::unique_ptr<Walker>> walkers;
  for (int64_t i = 0; i < thread_count; ++i)
    walkers.push_back(std::make_unique<Walker>(start, target, request, debug_path, table, stack_cap));
  if (request.stop->load(std::memory_order_relaxed)) throw SearchNotStarted{};

  const int64_t first_index = std::max<int64_t>(request.first_move_index, 0);
  const WalkProblem problem{request.max_depth, fixed_squares(request.fixed_rfs), target.key(), request.stop,
                            &request.order};
  const auto search_began = std::chrono::steady_clock::now();
  // The threads' own figures, at the most detailed output level: where their time went.
  auto write_walker_counters = [&](const UnitLedger* ledger) {
    std::vector<WalkerCounters> counters;
    for (std::size_t id = 0; id < walkers.size(); ++id) {
      WalkerCounters c = walkers[id]->counters;
      c.nodes = walkers[id]->stats.total_nodes;
      if (ledger) {
        const WalkerCounters sharing = ledger->sharing_counters(int(id));
        c.split_wait_ns = sharing.split_wait_ns;
        c.splits_asked = sharing.splits_asked;
        c.splits_given = sharing.splits_given;
        c.splits_declined = sharing.splits_declined;
      }
      counters.push_back(c);
    }
    for (const std::string& text : walker_counter_lines(counters, nanoseconds_since(search_began)))
      request.reporter->line(text, 3, false, true);
  };
  auto collect_counts = [&] {
    DepthProfile profile;
    for (const auto& w : walkers) {
      w->cuts.report(w->stats);
      add_counts(result.stats, w->stats);
      profile.add(w->cuts.depth_profile());
    }
    result.stats.threads = thread_count;
    profile.write_if_asked();
  };

  // A part of a split search lists the whole search's units before it walks, and takes its share.
  std::vector<WorkUnit> listed, part_units;
  std::vector<int64_t> numbers_to_search;  // the part's units still to search, by number
  if (request.part) {
    Walker& first = *walkers.front();
    const SearchStats before_prefixes = first.stats;
    std::optional<std::vector<WorkUnit>> units = enumerate_work_units(
        first.pos, first_moves, first_index, unit_plies(request.max_depth), problem, first.cuts, first.stats);
    if (!units) {
      result.interrupted = true;
      collect_counts();
      return;
    }
    // Every part walks all the prefixes; the first alone counts them, so that the parts'
    // counters add up to one walk's.
    if (request.part->index != 1) first.stats = before_prefixes;
    listed = std::move(*units);
    part_units = part_work_units(listed, *request.part, result.part);
    if (request.units) part_units.clear();  // what is left is the saved state's units
    const std::vector<int64_t> numbers = part_unit_numbers(int64_t(listed.size()), *request.part);
    numbers_to_search.assign(numbers.end() - std::ptrdiff_t(part_units.size()), numbers.end());
  }

  // Saved solutions of work not finished before the interrupt (first moves, or a part's units)
  // are met again, in their place in the order, or not at all when LIMIT ends the search before
  // them: only the others stand as found.
  auto met_again = [&](const Solution& s) {
    if (s.empty()) return false;
    if (request.part) {
      const int64_t unit = unit_of(s, listed);
      return std::find(numbers_to_search.begin(), numbers_to_search.end(), unit) != numbers_to_search.end();
    }
    return std::find(first_moves.begin(), first_moves.end(), s.front()) != first_moves.end();
  };
  std::vector<Solution> previous;
  // From the finer saved state every previous solution lies outside the units left, and takes
  // its place in the order among them; the units left are rebuilt from their keys.
  std::vector<WorkUnit> units_left;
  std::vector<std::pair<UnitKey, Solution>> found_before;
  int64_t begun_first_moves = first_index;
  if (request.units) {
    const std::vector<shogi::Move> sorted = ordered_first_moves(start, request.order);
    auto rebuilt = units_from_keys(start, sorted, request.units->left, request.part ? 0 : first_index,
                                   request.part ? int64_t(sorted.size()) : request.units->begun_first_moves,
                                   request.max_depth, request.order);
    // The caller checked the units; should they not rebuild all the same, the begun first moves
    // are searched again whole, and only the solutions before them stand.
    const auto* units = std::get_if<std::vector<WorkUnit>>(&rebuilt);
    if (units) {
      units_left = *units;
    } else if (request.part) {
      for (const int64_t n : part_unit_numbers(int64_t(listed.size()), *request.part))
        units_left.push_back(listed[std::size_t(n - 1)]);
    }
    const int64_t begun = request.part ? total_first_moves : units ? request.units->begun_first_moves : first_index;
    for (const Solution& s : request.previous_solutions)
      if (const std::optional<UnitKey> key = line_key(start, sorted, s, request.order);
          key && (units ? !inside_units(*key, units_left, request.max_depth) && key->front() < begun
                        : !request.part && key->front() < first_index))
        found_before.emplace_back(*key, s);
    begun_first_moves = begun;
  } else {
    for (const Solution& s : request.previous_solutions)
      if (!met_again(s)) previous.push_back(s);
  }
  result.solutions = previous;
  // The share of the whole search done: after a resume from the finer state, the saved share
  // and then that of the rest.
  auto whole_done = [&](double share) {
    if (request.units) return request.units->done + (1 - request.units->done) * share;
    return fraction_done(share, first_index, total_first_moves);
  };
  const SearchClock clock(whole_done(0));
  auto progress = [&](double share, int64_t found) {
    if (total_first_moves == 0) return;
    const double done = whole_done(share);
    request.reporter->timed_progress(int64_t(done * 100.0), previous.size() + std::size_t(found), clock.seconds(),
                                     clock.seconds_left(done));
  };

  UnitLedger ledger(first_index, std::max(first_index, total_first_moves), request.limit - int64_t(previous.size()),
                    int(thread_count), *request.stop);
  if (request.part && !request.units) ledger.add_listed_units(part_units);
  if (request.units)
    ledger.resume(begun_first_moves, std::move(units_left), std::move(found_before));
  progress(ledger.done_share(), ledger.found());
  std::atomic<int64_t> stack_full_at{-1};
  const Shared shared{ledger, problem, first_moves, first_index, stack_full_at};

  // The part's units done, from its first without a gap, when the first not done holds `key`.
  const std::vector<int64_t> part_numbers =
      request.part ? part_unit_numbers(int64_t(listed.size()), *request.part) : std::vector<int64_t>{};
  auto part_units_done = [&](const std::optional<UnitKey>& key) {
    if (!key) return int64_t(part_numbers.size());
    const auto holding = int64_t(listed_unit_holding(listed, *key));
    return int64_t(std::count_if(part_numbers.begin(), part_numbers.end(), [&](int64_t n) { return n - 1 < holding; }));
  };
  // The state an interrupt would leave, finer than whole first moves: what the resume file or
  // the part file holds.
  auto take_state = [&](const UnitLedger::WorkLeft& left, SearchResult& state) {
    state.solutions = previous;
    state.solutions.insert(state.solutions.end(), left.solutions.begin(), left.solutions.end());
    if (request.part) {
      state.part.units_done = part_units_done(left.first_unsearched);
      state.part.solution_units.clear();
      for (const Solution& s : state.solutions) state.part.solution_units.push_back(unit_of(s, listed));
    }
    state.completed_first_moves = std::max(request.first_move_index, left.completed_first_moves);
    UnitProgress& units = state.units.emplace();
    units.begun_first_moves = left.begun_end;
    for (const WorkUnit& u : left.left) units.left.push_back(UnitLeft{u.key, u.hi});
    units.done = whole_done(left.done_share);
  };
  // The coarse state (whole first moves, a part's units without a gap) when the finer one
  // could not be had.
  auto take_coarse_state = [&](const UnitLedger::Snapshot& snapshot, SearchResult& state) {
    state.solutions = previous;
    state.solutions.insert(state.solutions.end(), snapshot.solutions.begin(), snapshot.solutions.end());
    if (request.part) {
      state.part.units_done = part_units_done(snapshot.first_unsearched_unit);
      state.part.solution_units.clear();
      for (const Solution& s : state.solutions) state.part.solution_units.push_back(unit_of(s, listed));
    }
    state.completed_first_moves = std::max(request.first_move_index, snapshot.first_unsearched_first_move);
  };
  // A checkpoint is written by this thread: the walkers wait only while the snapshot is taken.
  CheckpointTimer checkpoints(request.checkpoint ? request.checkpoint_seconds : 0);
  auto checkpoint = [&] {
    if (request.stop->load(std::memory_order_relaxed) || !checkpoints.due()) return;
    const std::optional<UnitLedger::WorkLeft> left = ledger.work_left(REPORT_PATIENCE);
    if (!left) return;  // a walker did not answer in time: the next checkpoint will
    SearchResult state;
    state.part = result.part;
    take_state(*left, state);
    // The counters so far are the walkers' own: only their published node counts can be read
    // while they walk.
    for (int64_t id = 0; id < thread_count; ++id)
      state.stats.total_nodes += ledger.slot(int(id)).nodes.load(std::memory_order_relaxed);
    state.stats.threads = thread_count;
    request.checkpoint(state);
    if (request.keep_failures) request.keep_failures(table);
  };
  run_threads(
      int(thread_count), ledger, [&](int id) { run_walker(*walkers[std::size_t(id)], id, shared); },
      [&] { progress(ledger.done_share(), ledger.found()); }, checkpoint);

  collect_counts();
  write_walker_counters(&ledger);
  result.interrupted = !ledger.settled() || request.stop->load(std::memory_order_relaxed);
  // Every walker has ended: what each left is in the ledger already, and none can answer more.
  const std::optional<UnitLedger::WorkLeft> left =
      result.interrupted ? ledger.work_left(std::chrono::milliseconds(0)) : std::nullopt;
  if (left)
    take_state(*left, result);
  else
    take_coarse_state(ledger.snapshot(), result);
  if (stack_full_at >= 0) report_stack_full(*request.reporter, stack_full_at, stack_cap);
  if (result.interrupted) {
    result.failures = table_owner;
    return;
  }
  progress(ledger.done_share(), ledger.found());
  // As after the one-thread walk, LIMIT leaves the start position at the target.
  if (int64_t(result.solutions.size()) >= request.limit && result.solutions.size() > previous.size())
    for (const shogi::Move m : result.solutions.back()) start.make_move(m);
}

}  // namespace quenlor
