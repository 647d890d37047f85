// The resume offer on a hostile resume file, answered "y", for the four-ply sample problem:
// it either refuses with a showable reason or resumes from at most all the first moves with
// distinct solutions the search could have found (legal moves, exactly MAX_DEPTH of them,
// ending on the target), and whatever it writes to the output file is showable.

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
#include "fuzz_checks.h"
#include "fuzz_workspace.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "support/errors.h"

using namespace quenlor;
using quenlor::fuzz::require;

namespace {

const Problem& problem() {
  static const Problem p = [] {
    Problem built = fuzz::sample_problem(CommandLine{});
    // The prompts go to standard output; libFuzzer reports on standard error.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    return built;
  }();
  return p;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Problem& p = problem();
  fuzz::write_file(config::BASE_DIR / "problem_resume.json",
                   std::string_view(reinterpret_cast<const char*>(data), size));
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
  } catch (const InputError& e) {
    require(fuzz::is_showable(e.what()), "the refusal's reason is showable", e.what());
  } catch (const FrameInterrupted&) {
    fuzz::fail("no interrupt was given", "");
  }
  fuzz::close_output_file();
  const std::string written(log, log_size);
  std::free(log);
  require(fuzz::is_showable(written, true), "the output file gets showable lines", written);
  return 0;
}
