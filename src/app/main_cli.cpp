#include "app/main_cli.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/check_mode.h"
#include "app/command_line_parser.h"
#include "search/search_limits.h"
#include "support/errors.h"
#include "support/version.h"
#include "support/text_utils.h"

namespace quenlor {

namespace {

constexpr const char* USAGE = "usage: quenlor [-h] [-i INPUT] [-o OUTPUT] [--wait] [--nowait]";

constexpr const char* HELP =
    "\n"
    "Quenlor - Shogi Proof Game Proofer\n"
    "\n"
    "options:\n"
    "  -h, --help            このヘルプを表示して終了する\n"
    "  -i INPUT, --input INPUT\n"
    "                        入力ファイル名（省略時は config.txt の INPUT_FILE を使用）\n"
    "  -o OUTPUT, --output OUTPUT\n"
    "                        出力ファイル名（省略時は config.txt の OUTPUT_FILE を使用）\n"
    "  --wait                終了時に Enter キー入力を待つ\n"
    "  --nowait              終了時に Enter キー入力を待たない\n"
    "  --complete            完全探索：解を取りこぼさない枝刈りだけで探索する\n"
    "  --threads N           探索スレッド数（0 で論理コア数）。並列探索は完全探索モードのみ\n"
    "  --part K/N            完全探索を N 個に分けた K 番目の部分だけを探索し、部分ファイルに書く\n"
    "  --merge [FILE ...]    部分ファイル（省略時は問題ファイルの横のすべて）を統合して報告する\n"
    "  --check RECORD        棋譜（KIF、KI2、CSA、USI）の手順が唯一の解かを完全探索で調べる\n"
    "  --check-line TEXT     手順を書いたまま（例: \"76歩 34歩 22角成 同銀\"）与えて --check と同じく調べる\n"
    "  --limit N             --check の解数上限（2 から 10、省略時は 10）\n"
    "  --kif-out DIR         報告した解をそれぞれ KIF ファイルとして DIR に書く\n"
    "  --ki2-out DIR         報告した解をそれぞれ KI2 ファイルとして DIR に書く\n"
    "  --json FILE           結果を JSON で FILE に書く\n"
    "  --resume              再開用ファイルがあれば尋ねずに再開する\n"
    "  --fresh               再開用ファイルがあっても尋ねずに最初から探索する\n"
    "  --checkpoint SECONDS  探索の状態を SECONDS 秒ごとに再開用ファイルに書く（0 で書かない）\n"
    "  --shortest            --check か --complete のあと、指定局面に着く最短の手数も調べる\n"
    "  --version             バージョンを表示して終了する\n"
    "\n"
    "棋譜ファイルを quenlor.exe にドラッグ＆ドロップすると --check RECORD と同じ（コマンドラインでは --check を付ける）\n"
    "--check、--json、--kif-out、--ki2-out の相対パスは作業フォルダから、-i、-o と config.txt はプログラムのフォルダから探す\n";

// A new option can make an abbreviation that worked ambiguous ("--c" already is).
constexpr command_line::OptionShape OPTIONS[] = {
    {"help", 'h', command_line::Values::none},
    {"input", 'i', command_line::Values::one},
    {"output", 'o', command_line::Values::one},
    {"wait", '\0', command_line::Values::none},
    {"nowait", '\0', command_line::Values::none},
    {"complete", '\0', command_line::Values::none},
    {"threads", '\0', command_line::Values::one},
    {"part", '\0', command_line::Values::one},
    {"merge", '\0', command_line::Values::any},
    {"check", '\0', command_line::Values::one},
    {"check-line", '\0', command_line::Values::one},
    {"limit", '\0', command_line::Values::one},
    {"kif-out", '\0', command_line::Values::one},
    {"ki2-out", '\0', command_line::Values::one},
    {"json", '\0', command_line::Values::one},
    {"resume", '\0', command_line::Values::none},
    {"fresh", '\0', command_line::Values::none},
    {"checkpoint", '\0', command_line::Values::one},
    {"version", '\0', command_line::Values::none},
    {"shortest", '\0', command_line::Values::none},
};

std::string error_text(const command_line::Error& e) {
  const std::string name = printable_text(e.option);
  switch (e.kind) {
    case command_line::ErrorKind::unknown_option:
      return "不明なオプションです: " + name;
    case command_line::ErrorKind::ambiguous_option:
      return "オプションが曖昧です: " + name;
    case command_line::ErrorKind::missing_value:
      return "オプションに値がありません: " + name;
    case command_line::ErrorKind::unwanted_value:
      return "このオプションは値をとりません: " + name;
    case command_line::ErrorKind::malformed:
      break;
  }
  return "オプションの書き方が正しくありません: " + name;
}

// An option's integer from 0 to max into `out`; what is wrong with it, or "" when nothing is.
std::string read_bounded_integer(const std::string& value, const std::string& option, int64_t max,
                                 std::optional<int64_t>& out) {
  try {
    out = parse_integer(value, option);
  } catch (const InputError& e) {
    return e.what();
  }
  if (*out < 0 || *out > max)
    return option + " の値は 0 から " + std::to_string(max) + " までです: '" + printable_text(value) + "'";
  return "";
}

std::optional<CommandLine> refused(const std::string& problem, int& exit_code) {
  std::fprintf(stderr, "%s\nquenlor: エラー: %s\n", USAGE, problem.c_str());
  exit_code = 2;
  return std::nullopt;
}

// The options of the composer's check and of the result files: --check RECORD, --check-line
// TEXT, --limit N, --kif-out DIR, --ki2-out DIR and --json FILE. Takes the option into `cl` when
// `key` is one of the six: true then, with `problem` set to the option error's text when its
// value is refused (a --limit outside 2 to 10, say).
bool take_check_option(const std::string& key, const std::string& value, CommandLine& cl, std::string& problem) {
  if (key == "check") {
    cl.check = value;
  } else if (key == "check-line") {
    cl.check_line = value;
  } else if (key == "kif-out") {
    cl.kif_out = value;
  } else if (key == "ki2-out") {
    cl.ki2_out = value;
  } else if (key == "json") {
    cl.json = value;
  } else if (key == "limit") {
    const std::string range = "--limit の値は " + std::to_string(CHECK_MIN_LIMIT) + " から " +
                              std::to_string(CHECK_MAX_LIMIT) + " までです: '" + printable_text(value) + "'";
    try {
      cl.limit = parse_integer(value, "--limit");
      if (*cl.limit < CHECK_MIN_LIMIT || *cl.limit > CHECK_MAX_LIMIT) problem = range;
    } catch (const InputError&) {
      problem = range;
    }
  } else {
    return false;
  }
  return true;
}

// Options that cannot go together with a check, or a --limit without one: the error's text,
// empty when the command line is sound.
std::string check_option_conflict(const CommandLine& cl) {
  if (cl.limit && !cl.check && !cl.check_line) return "--limit は --check と一緒に指定します。";
  if (cl.shortest && !cl.check && !cl.check_line && !cl.complete)
    return "--shortest は --check、--check-line か --complete と一緒に指定します。";
  if (cl.shortest && cl.part) return "--shortest と --part は同時に指定できません。";
  if (cl.shortest && cl.merge) return "--shortest と --merge は同時に指定できません。";
  if (cl.check_line) {
    if (cl.check) return "--check と --check-line は同時に指定できません。";
    if (cl.check_line->empty()) return "--check-line に手順を指定してください。";
    if (!cl.input.empty()) return "--check-line と --input は同時に指定できません。";
    if (cl.part) return "--check-line と --part は同時に指定できません。";
    if (cl.merge) return "--check-line と --merge は同時に指定できません。";
    return "";
  }
  if (!cl.check) return "";
  if (cl.check->empty()) return "--check に棋譜ファイルを指定してください。";
  if (!cl.input.empty()) return "--check と --input は同時に指定できません。";
  if (cl.part) return "--check と --part は同時に指定できません。";
  if (cl.merge) return "--check と --merge は同時に指定できません。";
  return "";
}

}  // namespace

std::optional<CommandLine> parse_command_line(std::span<const std::string> args, int& exit_code,
                                              bool dropped_on_program) {
  const command_line::Parsed parsed = command_line::parse(args, OPTIONS);
  if (parsed.error) return refused(error_text(*parsed.error), exit_code);
  // Options are taken in order, so a repeated option's last value wins.
  CommandLine cl;
  // A record dropped on the program (Explorer passes its path as the only argument): its check.
  // Typed at a prompt the same argument is the usual error, so that scripts keep their status 2.
  // What looks like an option ("-", "--=x") stays an error.
  if (dropped_on_program && args.size() == 1 && parsed.occurrences.size() == 1 && parsed.occurrences.front().option.empty() &&
      !args.front().empty() && args.front()[0] != '-') {
    cl.check = args.front();
    return cl;
  }
  for (const command_line::Occurrence& o : parsed.occurrences) {
    if (o.option.empty())
      return refused("オプションではない引数は指定できません: " + printable_text(o.argument), exit_code);
    if (o.option == "help") {
      std::printf("%s\n%s", USAGE, HELP);
      exit_code = 0;
      return std::nullopt;
    }
    if (o.option == "version") {
      std::printf("Quenlor %s\n", PROGRAM_VERSION);
      exit_code = 0;
      return std::nullopt;
    }
    const std::string key(o.option);
    const std::string value = o.values.empty() ? "" : o.values.front();
    if (key == "input") cl.input = value;
    if (key == "output") cl.output = value;
    if (key == "nowait") cl.nowait = true;
    if (key == "complete") cl.complete = true;
    if (key == "shortest") cl.shortest = true;
    if (key == "part") cl.part = value;
    if (std::string problem; take_check_option(key, value, cl, problem)) {
      if (problem.empty()) continue;
      return refused(problem, exit_code);
    }
    if (key == "merge") {
      cl.merge = true;
      cl.merge_files.insert(cl.merge_files.end(), o.values.begin(), o.values.end());
    }
    if (key == "resume" || key == "fresh") {
      const bool resume = key == "resume";
      if (cl.resume && *cl.resume != resume) return refused("--resume と --fresh は同時に指定できません", exit_code);
      cl.resume = resume;
    }
    std::string problem;
    if (key == "checkpoint")
      problem = read_bounded_integer(value, "--checkpoint", MAX_CHECKPOINT_SECONDS, cl.checkpoint_seconds);
    if (key == "threads") problem = read_bounded_integer(value, "--threads", MAX_THREADS, cl.threads);
    if (!problem.empty()) return refused(problem, exit_code);
  }
  if (const std::string problem = check_option_conflict(cl); !problem.empty()) return refused(problem, exit_code);
  return cl;
}

}  // namespace quenlor
