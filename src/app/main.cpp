// Quenlor: proves shogi proof-game problems. The entry and the frame of one run.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

#include "app/check_mode.h"
#include "app/config.h"
#include "app/io_utils.h"
#include "app/main_checkpoint.h"
#include "app/json_out.h"
#include "app/main_cli.h"
#include "app/main_merge.h"
#include "app/main_report.h"
#include "app/main_resume.h"
#include "app/main_search.h"
#include "app/main_setup.h"
#include "platform/arguments.h"
#include "platform/console_io.h"
#include "platform/crash_trace.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "saved/part_file.h"
#include "saved/resume_file.h"
#include "saved/saved_problem.h"
#include "support/console.h"
#include "support/errors.h"
#include "support/file_io.h"
#include "support/termination.h"
#include "support/text_utils.h"

namespace quenlor {
namespace {

// An interrupted search: the save offer, then the frame ends.
void end_interrupted(const Problem& problem, const SearchRun& run, Checkpoints& checkpoints, RunOutcome& outcome) {
  out("", 0, true, false);
  console::clear_interrupted();  // the search took this one; a new press at the prompt counts anew
  switch (save_offer(problem, run.result, run.elapsed)) {
    case SaveAnswer::DECLINED:
      checkpoints.remove_new();  // the checkpoint this run wrote goes too
      break;
    case SaveAnswer::SAVED:
      // The state is on the disk first: the facts beside it only speed the resumed search up.
      if (run.result.failures) checkpoints.write_failures(*run.result.failures);
      break;
    case SaveAnswer::FAILED:
      outcome.save_failed = true;
      break;
  }
  out("【中断終了】", 0, true, true);
  out("", 0, false, true);
  throw FrameInterrupted{};
}

// What the frame came to, for the result file and the exit status: the search's result, before
// the report or the save offer.
RunOutcome outcome_of(const Problem& problem, const SearchResult& result, double elapsed) {
  RunOutcome o;
  o.searched = true;
  o.interrupted = result.interrupted;
  o.all_found = int64_t(result.solutions.size()) < problem.limit;
  o.solutions = result.solutions;
  o.stats = result.stats;
  o.elapsed_seconds = elapsed;
  return o;
}

// The report could not be written (a full disk, say) after the search had its answer: the
// complete search keeps that answer as its saved state, so that a resumed run reports it
// instead of searching again. A part's file is written finished, ready for the merge.
void keep_answer(const Problem& problem, const SearchRun& run) {
  if (problem.mode != SearchMode::COMPLETE) return;  // any checkpoint it wrote stays all the same
  std::filesystem::path path;
  try {
    if (problem.part) {
      path = write_part_file(problem, run.result, true, run.elapsed);
    } else {
      path = resume_path_for(problem.problem_path);
      write_resume_file(path, saved_problem_members(problem), run.result.completed_first_moves, run.result.solutions,
                        run.result.units);
    }
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return;
  }
  std::fprintf(stderr, "報告を書けなかったため、探索の結果を残しました：%s\n",
               printable_text(platform::text_of(path.filename())).c_str());
}

// The frame's content, one way: the resume offer, the search, then the report or the save offer. An input error ends
// the frame with one console line; the output file is closed whatever way it ends.
void run_frame(Problem& problem, const MergedParts& merged, RunOutcome& outcome, Checkpoints* checkpoints) {
  // A termination signal while the header was written: nothing was searched, nothing to save.
  if (termination::received()) {
    out(termination::ending_line(), 0, true, true);
    return;
  }
  // Inside the frame the interrupt key only raises a flag; outside it ends the process.
  struct InterruptScope {
    InterruptScope() {
      console::clear_interrupted();
      console::interrupt_sets_flag();
    }
    ~InterruptScope() {
      console::interrupt_ends_process();
      // A press that ended the frame is spent: the end wait reads its line as usual.
      console::clear_interrupted();
    }
  } scope;
  try {
    if (problem.merge) {
      outcome = outcome_of(problem, merged.result, merged.elapsed_seconds);
      report_merged_parts(problem, merged);
    } else {
      const SearchRun run = run_search(problem, resume_offer(problem), *checkpoints);
      outcome = outcome_of(problem, run.result, run.elapsed);
      if (run.result.interrupted) end_interrupted(problem, run, *checkpoints, outcome);
      try {
        outcome.shortest = report_search(problem, run);
      } catch (const std::system_error&) {
        keep_answer(problem, run);
        throw;
      }
    }
    outcome.reported = true;
  } catch (const InputError& e) {
    // A check says nothing after the lines that told why (the limit already reached in its saved
    // state): a message with an empty reason reads as a fault of its own.
    if (!problem.extras.check || *e.what() != '\0') std::printf("入力値エラー: %s\n", e.what());
    std::fflush(stdout);
  } catch (const FrameInterrupted&) {
  } catch (const SearchNotStarted&) {
  }
  // A termination signal that found nothing to save (at the resume offer, before the walk)
  // or only the report to finish says how the run ends.
  if (termination::received() && !termination::announced()) out(termination::ending_line(), 0, true, true);
}

void close_output_file() {
  if (config::out_fp) std::fclose(config::out_fp);
  config::out_fp = nullptr;
}

bool waited_at_the_end = false;

void end_wait() {
  std::printf("Enterキーで終了します。\n");
  std::fflush(stdout);
  std::string line;
  console::read_line(line);
  waited_at_the_end = true;
}

int run_once(const std::vector<std::string>& args) {
  config::BASE_DIR = config::executable_dir();
  int exit_code = 0;
  const auto cl = parse_command_line(args, exit_code, platform::console_window_is_own());
  if (!cl) return exit_code;
  // From here a termination signal ends the run where it can end cleanly, with its status.
  termination::install();

  Problem problem;
  MergedParts merged;
  RunOutcome outcome;
  try {
    problem = set_up_run(*cl);
    // The part files are checked before the header: a merge that cannot be made writes nothing.
    if (problem.merge) {
      merged = merge_part_files(problem);
      problem.merged_parts = merged.count;
    }
  } catch (const SetupFailure& f) {
    std::printf("%s %s\n", f.prefix.c_str(), f.reason.c_str());
    // A record that cannot be checked is also said on standard error, which a batch of checks
    // keeps when it drops standard output.
    if (f.prefix == CHECK_RECORD_ERROR) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s %s\n", f.prefix.c_str(), f.reason.c_str());
    }
    return 1;
  }
  if (termination::received()) {
    close_output_file();
    return termination::exit_status();
  }
  // Two runs of one problem at once (a double click twice, a job array run twice in one folder)
  // would overwrite each other's state: the second is told so and ends. A folder where no lock
  // can be made holds no state either; such a run goes on without one.
  platform::HeldFile lock;
  if (!problem.merge) {
    const std::filesystem::path state = problem.part
                                            ? part_path_for(problem.problem_path, problem.part->index, problem.part->count)
                                            : resume_path_for(problem.problem_path);
    if (lock.hold(lock_path_for(state)) == EWOULDBLOCK) {
      close_output_file();
      std::printf("設定エラー ほかの Quenlor が同じ問題を検討中です（%s を使用中）。その実行が終わってからもう一度実行してください。\n",
                  printable_text(platform::text_of(state.filename())).c_str());
      return 1;
    }
  }
  std::optional<Checkpoints> checkpoints;
  if (!problem.merge) checkpoints.emplace(problem);
  bool log_failed = false;
  try {
    {
      // The search's tables take a moment to build: they are built while the header is written.
      std::jthread preparation([&problem] { prepare_search(problem.mode); });
      write_header(problem);
      write_intended_line(problem);
    }
    run_frame(problem, merged, outcome, checkpoints ? &*checkpoints : nullptr);
  } catch (const std::exception& e) {
    // Writing the log failed (disk full, say): report it, still write the result file, then wait.
    std::fprintf(stderr, "エラー: %s\n", e.what());
    log_failed = true;
  }
  close_output_file();
  const bool json_written = write_result_json(problem, outcome);
  if (log_failed) {
    if (!cl->nowait) end_wait();
    return 1;
  }
  // The state is spent only once the report and every result file are written: a finished
  // part's file was rewritten whole by the report, a whole search's checkpoint goes.
  if (checkpoints && outcome.searched && !outcome.interrupted && json_written) {
    if (problem.part)
      checkpoints->remove_new_failures();
    else
      checkpoints->remove_new();
  }
  // A state that could not be saved is a failure, whatever ended the search.
  if (outcome.save_failed) {
    if (!cl->nowait && !termination::received()) end_wait();
    return 1;
  }
  // Nobody waits at the end of a run a signal ended, and it ends with the signal's status.
  if (termination::received()) return termination::exit_status();
  if (!cl->nowait) end_wait();
  return check_exit_status(problem, outcome);
}

// A window Windows opened for the program alone closes as it ends: whatever the run came to (an
// option, setup or record error included), it waits for Enter so that the window can be read,
// unless --nowait was given or a signal ended the run.
int run(const std::vector<std::string>& args) {
  const int status = run_once(args);
  const bool nowait = std::find(args.begin(), args.end(), "--nowait") != args.end();
  if (!waited_at_the_end && !nowait && !termination::received() && platform::console_window_is_own()) end_wait();
  return status;
}

}  // namespace
}  // namespace quenlor

int main(int argc, char** argv) {
  // A fatal fault (access violation, abort) prints the call stack on standard error.
  quenlor::platform::install_crash_trace();
  quenlor::platform::prepare_standard_streams();
  const int status = quenlor::run(quenlor::platform::utf8_arguments(argc, argv));
  quenlor::termination::finished();
  return status;
}
