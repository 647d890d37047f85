#pragma once
// The command line: -i/--input, -o/--output, --wait, --nowait, --complete, --threads, --part,
// --merge, --check, --check-line, --limit, --kif-out, --ki2-out, --json, --resume, --fresh, --checkpoint,
// --version and -h/--help; a record dropped on the program (its path as the only argument, in a
// console window of the program's own) is its --check.
// Long options may be shortened to any unambiguous prefix.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quenlor {

struct CommandLine {
  std::string input;   // empty when not given
  std::string output;  // empty when not given
  bool nowait = false;
  bool complete = false;  // --complete: every cut a proof
  std::optional<int64_t> threads;  // --threads N: search threads, 0 for one per logical processor
  std::optional<std::string> part;  // --part K/N as written; read in setup, which knows the mode
  bool merge = false;               // --merge [part files...]
  std::vector<std::string> merge_files;
  std::optional<std::string> check;    // --check RECORD: the record whose moves are checked
  std::optional<std::string> check_line;  // --check-line TEXT: the moves checked, as typed
  std::optional<int64_t> limit;        // --limit N of a check
  std::optional<std::string> kif_out;  // --kif-out DIR: the solutions as KIF files
  std::optional<std::string> ki2_out;  // --ki2-out DIR: the solutions as KI2 files
  std::optional<std::string> json;     // --json FILE: the result for scripts
  // --resume / --fresh: the answer to the resume offer, given beforehand (a batch run has no
  // one to ask); neither: the offer asks.
  std::optional<bool> resume;
  std::optional<int64_t> checkpoint_seconds;  // --checkpoint SECONDS
  bool shortest = false;  // --shortest: with a check or a complete search, the least length too
};

// Parses the arguments (UTF-8, without the program's name). On help, the version or an error
// prints what it must and returns no value with `exit_code` set: 0 after the help or the version,
// 2 after an error (usage and a one-line error on standard error). `dropped_on_program`: the program
// runs in a console window of its own (started from Explorer), where a lone path can only be a
// record dropped on it; at a prompt or in a script an argument that is no option stays an error.
std::optional<CommandLine> parse_command_line(std::span<const std::string> args, int& exit_code,
                                              bool dropped_on_program = false);

}  // namespace quenlor
