// The resume file's reader on a hostile text, for the four-ply sample problem in the default and
// in the complete search: it either refuses with a showable reason, or finds the file of
// another problem and names only members of the problem, or resumes from at most all the first
// moves with distinct solutions the search could have found (legal moves, exactly MAX_DEPTH of
// them, ending on the target), of which it settles no more than there are. For the complete
// search the check value of the finer state is made to fit first, so that the units left
// themselves are tried: when taken, they rebuild as units of the problem.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_checks.h"
#include "fuzz_workspace.h"
#include "parallel/work_units.h"
#include "saved/resume_file.h"
#include "saved/unit_progress_file.h"
#include "shogi/movegen.h"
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

void read_resume(const Problem& p, std::string_view text) {
  static const std::set<std::string> MEMBERS = {"start_sfen", "target_sfen", "max_depth",   "limit",
                                                "margin",     "fixed_pieces", "search_mode", "search_order"};
  try {
    SavedState state = resume_state(parse_resume_text(text, "problem_resume.json"), p);
    if (!state.mismatches.empty()) {
      for (const std::string& name : state.mismatches)
        require(MEMBERS.count(name) == 1, "a mismatch names a member of the problem", name);
      return;
    }
    const int64_t settled = settle_saved_state(state, p);
    const ResumePoint& point = state.point;
    shogi::MoveList first_moves;
    shogi::generate_legal_moves(p.start, first_moves);
    require(point.first_move_index >= 0 && point.first_move_index <= int64_t(first_moves.size()),
            "the first-move index lies within the first moves");
    fuzz::require_real_solutions(point.previous_solutions, p, "a resumed solution");
    require(settled >= 0 && settled <= int64_t(point.previous_solutions.size()),
            "no more solutions are settled than were saved");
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
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  read_resume(problem(false), text);
  read_resume(problem(true), with_fitting_check(text));
  return 0;
}
