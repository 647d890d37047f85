// A hostile part file, read alone and merged as the one part of the four-ply sample problem's
// complete search. Reading either refuses with a showable reason or gives a part that writes
// out to a text that reads back to itself; the merge either refuses with a showable reason or
// gives at most LIMIT distinct solutions the search could have found (legal moves, exactly
// MAX_DEPTH of them, ending on the target).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/main_cli.h"
#include "app/main_merge.h"
#include "app/main_setup.h"
#include "saved/part_file.h"
#include "fuzz_checks.h"
#include "fuzz_workspace.h"
#include "support/errors.h"

using namespace quenlor;
using quenlor::fuzz::require;

namespace {

const Problem& problem() {
  static const Problem p = [] {
    CommandLine cl;
    cl.complete = true;
    cl.merge = true;
    cl.merge_files = {"problem_part1of1.json"};
    return fuzz::sample_problem(cl);
  }();
  return p;
}

void check_read(std::string_view text) {
  PartFile part;
  try {
    part = parse_part_file(text);
  } catch (const InputError& e) {
    require(fuzz::is_showable(e.what()), "the refusal's reason is showable", e.what());
    return;
  }
  const std::string written = part_file_text(part);
  require(part_file_text(parse_part_file(written)) == written, "a part file read and written reads back the same",
          written);
}

void check_merge(const Problem& p) {
  MergedParts merged;
  try {
    merged = merge_part_files(p);
  } catch (const SetupFailure& f) {
    require(fuzz::is_showable(f.reason, true), "the merge's refusal is showable", f.reason);
    return;
  }
  require(int64_t(merged.result.solutions.size()) <= p.limit, "the merge keeps at most LIMIT solutions");
  fuzz::require_real_solutions(merged.result.solutions, p, "a merged solution");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Problem& p = problem();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_read(text);
  fuzz::write_file(p.merge_files.front(), text);
  check_merge(p);
  return 0;
}
