#include "app/main_resume.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/io_utils.h"
#include "platform/events.h"
#include "platform/paths.h"
#include "saved/failure_facts_file.h"
#include "saved/part_file.h"
#include "saved/resume_file.h"
#include "saved/saved_problem.h"
#include "support/console.h"
#include "support/errors.h"
#include "support/termination.h"
#include "support/text_utils.h"

namespace quenlor {

namespace {

// The answer to a yes/no question on the console: only "y" (trimmed, any case) is yes; end of
// input is no.
bool read_answer() {
  std::string answer;
  const console::ReadResult r = console::read_line(answer);
  if (r == console::ReadResult::INTERRUPTED) throw FrameInterrupted{};
  if (r == console::ReadResult::END_OF_INPUT) return false;
  std::string lowered = trim(answer);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  return lowered == "y";
}

// Whether the question reached standard output: it fails once that is closed (the pipe to
// `tee` ended), and then nobody sees what the program waits for.
bool show_question(const std::string& prompt) {
  return std::printf("%s\n", prompt.c_str()) >= 0 && std::fflush(stdout) == 0;
}

bool ask(const std::string& prompt) {
  show_question(prompt);
  return read_answer();
}

// Why the saved state beside a check's record cannot be resumed: the members that differ, or why
// it cannot be read; empty when it can.
std::string check_state_refusal(const std::filesystem::path& path, const Problem& p) {
  try {
    const SavedState state = resume_state(read_resume_file(path), p);
    std::string why;
    for (const std::string& key : state.mismatches) why += (why.empty() ? "" : "、") + key + " 不一致";
    return why;
  } catch (const InputError& e) {
    return e.what();
  }
}

}  // namespace

ResumePoint resume_offer(const Problem& p) {
  ResumePoint point;
  // A part resumes from its own part file, which its save offer wrote.
  const std::filesystem::path path =
      p.part ? part_path_for(p.problem_path, p.part->index, p.part->count) : resume_path_for(p.problem_path);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return point;
  if (p.part && finished_part_file(path)) return point;
  const std::string name = printable_text(platform::text_of(path.filename()));
  if (p.extras.check) {
    // A check's state that cannot be its record's (the record was mended since, say) is not
    // offered: resuming it could only fail. Asked to resume, the check ends and says how to start
    // afresh; otherwise it starts afresh, and its first checkpoint replaces the file.
    const std::string why = check_state_refusal(path, p);
    if (!why.empty()) {
      const std::string refusal = "再開用ファイル「" + name + "」はこの棋譜の検討には使えません（" + why + "）。";
      if (p.resume && *p.resume) throw InputError(refusal + "最初から検討するには --fresh を付けてください。");
      out(refusal + "最初から検討します。", 0, true, true);
      return point;
    }
  }
  // --resume and --fresh answer beforehand: a batch run has nobody to ask.
  if (!(p.resume ? *p.resume : ask("再開用ファイル「" + name + "」があります。検討を再開しますか？（Y/N）"))) {
    out("最初から検討を行います。", 0, true, true);
    return point;
  }

  SavedState state = p.part ? part_state(read_part_file(path), p) : resume_state(read_resume_file(path), p);
  if (!state.mismatches.empty()) {
    out("再開用ファイルの内容が入力ファイルと一致しません。", 0, true, true);
    for (const std::string& key : state.mismatches) out(key + " 不一致", 0, true, true);
    out("", 0, false, true);
    throw InputError("");
  }
  const int64_t settled = settle_saved_state(state, p);
  point = std::move(state.point);
  if (settled >= p.limit) {
    out("すでに解数上限に到達しています。", 0, true, true);
    throw InputError("");
  }
  // What the lost run proved, kept beside its state: a missing or foreign file only slows the search.
  if (p.mode == SearchMode::COMPLETE) point.failure_facts = read_failure_facts(facts_path_for(path), problem_fingerprint(p));
  out("再開用ファイルを使って検討を再開します。", 0, true, true);
  return point;
}

SaveAnswer save_offer(const Problem& p, const SearchResult& result, double elapsed) {
  // Without a terminal nobody can answer: a complete search, the one meant to run unattended
  // for hours, keeps its state as on a termination signal.
  if (p.mode == SearchMode::COMPLETE && !termination::stdin_is_terminal()) termination::take_as(platform::SIGNAL_INTERRUPT);
  if (!termination::received()) {
    try {
      // Nobody can see the question: the state is kept as without a terminal.
      if (!show_question("再開用ファイルを出力しますか？（Y/N）"))
        termination::take_as(platform::SIGNAL_INTERRUPT);
      else if (!read_answer())
        return SaveAnswer::DECLINED;
    } catch (const FrameInterrupted&) {
      // A termination signal at the question saves as if it had come during the search.
      if (!termination::received()) throw;
    }
  }
  if (termination::received()) out(termination::saving_line(), 0, true, true);
  const std::filesystem::path path =
      p.part ? part_path_for(p.problem_path, p.part->index, p.part->count) : resume_path_for(p.problem_path);
  const auto save = [&] {
    if (p.part) {
      write_part_file(p, result, false, elapsed);
    } else {
      write_resume_file(path, saved_problem_members(p), result.completed_first_moves, result.solutions, result.units);
    }
  };
  try {
    try {
      save();
    } catch (const std::runtime_error&) {
      // The failure facts only speed a resumed search up: on a disk too full for both, the
      // state itself goes first.
      std::error_code ec;
      if (!std::filesystem::remove(facts_path_for(path), ec)) throw;
      save();
    }
  } catch (const std::runtime_error& e) {
    // Nothing was saved: say so plainly rather than report a save.
    std::fprintf(stderr, "%s\n", e.what());
    out("再開用ファイルを保存できませんでした。", 0, true, true);
    return SaveAnswer::FAILED;  // the last checkpoint, if any, is all that is left
  }
  out("再開用ファイルを保存しました：" + printable_text(platform::text_of(path.filename())), 0, true, true);
  return SaveAnswer::SAVED;
}

}  // namespace quenlor
