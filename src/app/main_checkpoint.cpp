#include "app/main_checkpoint.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "app/io_utils.h"
#include "saved/failure_facts_file.h"
#include "saved/part_file.h"
#include "saved/resume_file.h"
#include "saved/saved_problem.h"

namespace quenlor {

// Keeps a reference to `p`, which must outlive this object. A part's elapsed time counts from
// here.
Checkpoints::Checkpoints(const Problem& p)
    : problem_(p),
      path_(p.part ? part_path_for(p.problem_path, p.part->index, p.part->count) : resume_path_for(p.problem_path)),
      start_(std::chrono::steady_clock::now()) {
  std::error_code ec;
  existed_before_ = std::filesystem::exists(path_, ec);
  facts_path_ = facts_path_for(path_);
  facts_existed_before_ = std::filesystem::exists(facts_path_, ec);
}

void Checkpoints::write_failures(const ExactFailureTable& table) {
  // Beside a state that could not be written the facts would only take the space it needs.
  if (state_failed_) return;
  try {
    write_failure_facts(facts_path_, problem_fingerprint(problem_), table);
    facts_written_ = true;
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "\n%s\n", e.what());
  }
}

void Checkpoints::remove_new_failures() {
  if (!facts_written_ || facts_existed_before_) return;
  std::error_code ec;
  std::filesystem::remove(facts_path_, ec);
  facts_written_ = false;
}

void Checkpoints::write(const SearchResult& state) {
  const Problem& p = problem_;
  try {
    if (p.part) {
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
      write_part_file(p, state, false, elapsed);
    } else {
      write_resume_file(path_, saved_problem_members(p), state.completed_first_moves, state.solutions, state.units);
    }
    written_ = true;
    state_failed_ = false;
  } catch (const std::runtime_error& e) {
    state_failed_ = true;
    // The search is worth more than its checkpoint: it goes on, and the next one may succeed.
    std::fprintf(stderr, "\n%s\n", e.what());
  }
}

void Checkpoints::remove_new() {
  // Comes before the early return because the facts have flags of their own: they may need removal
  // even when no state was written.
  remove_new_failures();
  if (!written_ || existed_before_) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  written_ = false;
}

}  // namespace quenlor
