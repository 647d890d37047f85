// The resume offer on a hostile resume file, answered "y", for the four-ply sample problem in the
// default and in the complete search: it either refuses with a showable reason or resumes from
// at most all the first moves with distinct solutions the search could have found (legal moves,
// exactly MAX_DEPTH of them, ending on the target), and whatever it writes to the output file is
// showable. For the complete search the check value of the finer state is made to fit first, so
// that the units left themselves are tried: when taken, they rebuild as units of the problem.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/main_report.h"
#include "app/main_resume.h"
#include "saved/unit_progress_file.h"
#include "parallel/work_units.h"
#include "fuzz_checks.h"
#include "fuzz_workspace.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "support/errors.h"

using namespace quenlor;
using quenlor::fuzz::require;

namespace {

const Problem& problem(bool complete) {
  static const Problem default_search = fuzz::sample_problem(CommandLine{});
  static const Problem complete_search = [] {
    CommandLine cl;
    cl.complete = true;
    return fuzz::sample_problem(cl);
  }();
  return complete ? complete_search : default_search;
}

void quiet_console() {
  static const bool done = [] {
    // The prompts go to standard output; libFuzzer reports on standard error.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    return true;
  }();
  (void)done;
}

// The text with its finer state's check value made to fit, when it has one that reads.
std::string with_fitting_check(std::string_view text) {
  try {
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
    nlohmann::ordered_json& progress = document.at("progress");
    if (const auto units = parse_unit_progress(progress, "再開用ファイル")) {
      progress["check"] = unit_progress_check(*units, document.at("solutions"));
      return document.dump();
    }
  } catch (const std::exception&) {
  }
  return std::string(text);
}

// Standard input that holds the answer "y" and then ends.
void answer_yes() {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  if (write(fds[1], "y\n", 2) != 2) std::abort();
  close(fds[1]);
  dup2(fds[0], STDIN_FILENO);
  close(fds[0]);
}

void offer_resume(const Problem& p, std::string_view text) {
  fuzz::write_file(config::BASE_DIR / "problem_resume.json", text);
  answer_yes();
  char* log = nullptr;
  std::size_t log_size = 0;
  config::out_fp = open_memstream(&log, &log_size);

  try {
    const ResumePoint point = resume_offer(p);
    shogi::MoveList first_moves;
    shogi::generate_legal_moves(p.start, first_moves);
    require(point.first_move_index >= 0 && point.first_move_index <= int64_t(first_moves.size()),
            "the first-move index lies within the first moves");
    fuzz::require_real_solutions(point.previous_solutions, p, "a resumed solution");
    if (point.units) {
      require(p.mode == SearchMode::COMPLETE, "only the complete search takes units left");
      const std::vector<shogi::Move> sorted = sorted_first_moves(p.start);
      require(std::holds_alternative<std::vector<WorkUnit>>(
                  units_from_keys(p.start, sorted, point.units->left, point.first_move_index,
                                  point.units->begun_first_moves, p.max_depth, MoveOrder{})),
              "units left that are taken rebuild as units of the problem");
    }
  } catch (const InputError& e) {
    require(fuzz::is_showable(e.what()), "the refusal's reason is showable", e.what());
  } catch (const FrameInterrupted&) {
    fuzz::fail("no interrupt was given", "");
  }
  fuzz::close_output_file();
  const std::string written(log, log_size);
  std::free(log);
  require(fuzz::is_showable(written, true), "the output file gets showable lines", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Problem& default_search = problem(false);
  const Problem& complete_search = problem(true);
  quiet_console();
  offer_resume(default_search, text);
  offer_resume(complete_search, with_fitting_check(text));
  return 0;
}
