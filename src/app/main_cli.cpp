/*
 * Turns argv into a CommandLine, or into an exit code when the run should not go on. The arguments
 * are first rewritten so that empty values survive, then Boost parses them against the option set.
 * A loop takes the parsed options in order, fills the structure and stops at the first one that is
 * wrong; a last check looks at the options together.
 */
#include "app/main_cli.h"

#include <boost/program_options.hpp>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/check_options.h"
#include "parallel/parallel_search.h"
#include "support/errors.h"
#include "support/text_utils.h"
#include "walk/checkpoint.h"

namespace quenlor {

namespace po = boost::program_options;

namespace {

constexpr const char* USAGE = "usage: quenlor [-h] [-i INPUT] [-o OUTPUT] [--wait] [--nowait]";

// Printed for --help after USAGE. The descriptions given to Boost are not shown, so a new option
// needs its text here as well as its entry in option_set.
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
    "  --checkpoint SECONDS  探索の状態を SECONDS 秒ごとに再開用ファイルに書く（0 で書かない）\n";

// Values are declared as strings, numbers included, so that a bad number is reported by the
// reading code in its own words and not by Boost. --merge takes zero or more values and may stand
// alone.
po::options_description option_set() {
  po::options_description options;
  // clang-format off
  options.add_options()
      ("help,h", "help")
      ("input,i", po::value<std::string>(), "input")
      ("output,o", po::value<std::string>(), "output")
      ("wait", "wait")
      ("nowait", "nowait")
      ("complete", "complete")
      ("threads", po::value<std::string>(), "threads")
      ("part", po::value<std::string>(), "part")
      ("merge", po::value<std::vector<std::string>>()->multitoken()->zero_tokens(), "merge")
      ("check", po::value<std::string>(), "check")
      ("check-line", po::value<std::string>(), "check-line")
      ("limit", po::value<std::string>(), "limit")
      ("kif-out", po::value<std::string>(), "kif-out")
      ("ki2-out", po::value<std::string>(), "ki2-out")
      ("json", po::value<std::string>(), "json")
      ("resume", "resume")
      ("fresh", "fresh")
      ("checkpoint", po::value<std::string>(), "checkpoint");
  // clang-format on
  return options;
}

// Boost's messages are English, so the known error types get a Japanese text; the last line
// catches the rest. Names come from the user's input and go through printable_text.
std::string error_text(const po::error& e) {
  if (const auto* u = dynamic_cast<const po::unknown_option*>(&e))
    return "不明なオプションです: " + printable_text(u->get_option_name());
  if (const auto* a = dynamic_cast<const po::ambiguous_option*>(&e))
    return "オプションが曖昧です: " + printable_text(a->get_option_name());
  if (const auto* s = dynamic_cast<const po::invalid_command_line_syntax*>(&e)) {
    const std::string name = printable_text(s->get_option_name());
    // For example "--input" as the last argument lacks its value, and "--nowait=1" has one too
    // many.
    if (s->kind() == po::invalid_syntax::missing_parameter) return "オプションに値がありません: " + name;
    if (s->kind() == po::invalid_syntax::extra_parameter) return "このオプションは値をとりません: " + name;
    return "オプションの書き方が正しくありません: " + name;
  }
  return "コマンドラインを解釈できません: " + printable_text(e.what());
}

// The parser refuses "--output=" (an empty value after the "=") as a syntax error, yet takes
// "--output ''". Spelling the first as the second lets an empty value mean "not given" in every
// form. Options without a value keep their "=" and so their error; "--" ends the options.
std::vector<std::string> with_empty_values_apart(int argc, const char* const* argv,
                                                 const po::options_description& options) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      // Copies the "--" and all that follows untouched, so a later "--output=" is not split.
      args.insert(args.end(), argv + i, argv + argc);
      break;
    }
    // More than 3 characters means at least one between the dashes and the "=". "--output=" has 9,
    // and substr(2, 6) gives "output". "--input=a=" also gets in, but its name "input=a" matches
    // no option and the argument is kept as it is.
    if (arg.size() > 3 && arg.starts_with("--") && arg.back() == '=') {
      const std::string name = arg.substr(2, arg.size() - 3);
      const po::option_description* option = nullptr;
      try {
        // `true` also accepts a prefix: "--out=" finds output and becomes "--out" and "", which
        // the parser then completes.
        option = options.find_nothrow(name, true);
      } catch (const po::error&) {
        // An ambiguous prefix: left for the parser to report.
      }
      // Flags take no tokens, so "--nowait=" falls through to the parser and its error.
      if (option && option->semantic()->max_tokens() > 0) {
        args.push_back("--" + name);
        args.emplace_back();
        continue;
      }
    }
    args.push_back(arg);
  }
  return args;
}

// An option's integer from 0 to max into `out`; what is wrong with it, or "" when nothing is.
std::string read_bounded_integer(const std::vector<std::string>& tokens, const std::string& option, int64_t max,
                                 std::optional<int64_t>& out) {
  const std::string value = tokens.empty() ? "" : tokens.front();
  try {
    // `out` is set before the range is checked, so a caller must not use it when the returned text
    // is not empty. When parse_integer throws, `out` keeps its former value.
    out = parse_integer(value, option);
  } catch (const InputError& e) {
    return e.what();
  }
  if (*out < 0 || *out > max)
    return option + " の値は 0 から " + std::to_string(max) + " までです: '" + printable_text(value) + "'";
  return "";
}

}  // namespace

std::optional<CommandLine> parse_command_line(int argc, const char* const* argv, int& exit_code) {
  // Declared outside the try block so that the loop can use it. The option set it was parsed with
  // ends with that block, so only parsed.options may be used afterwards, not anything that looks
  // up the description, such as po::store.
  po::parsed_options parsed(nullptr);
  try {
    const po::options_description options = option_set();
    parsed = po::command_line_parser(with_empty_values_apart(argc, argv, options))
                 .options(options)
                 .style(po::command_line_style::default_style)
                 .run();
  } catch (const po::error& e) {
    std::fprintf(stderr, "%s\nquenlor: エラー: %s\n", USAGE, error_text(e).c_str());
    exit_code = 2;
    return std::nullopt;
  }
  // Options are taken in order, so a repeated option's last value wins.
  CommandLine cl;
  for (const po::option& o : parsed.options) {
    // A word that belongs to no option has a position key other than -1. It is refused, since the
    // input file is given with -i and not by position.
    if (o.position_key != -1 || o.unregistered) {
      const std::string arg = o.original_tokens.empty() ? "" : o.original_tokens.front();
      std::fprintf(stderr, "%s\nquenlor: エラー: オプションではない引数は指定できません: %s\n", USAGE,
                   printable_text(arg).c_str());
      exit_code = 2;
      return std::nullopt;
    }
    // Boost has already put the full name in string_key: "-h" and "--he" both arrive as "help".
    // Help wins over a wrong value after it but not over one before it, nor over a syntax error,
    // which the parser throws before the loop starts.
    if (o.string_key == "help") {
      std::printf("%s\n%s", USAGE, HELP);
      exit_code = 0;
      return std::nullopt;
    }
    if (o.string_key == "input") cl.input = o.value.empty() ? "" : o.value.front();
    if (o.string_key == "output") cl.output = o.value.empty() ? "" : o.value.front();
    // --wait has no branch in this loop: waiting is what nowait's default of false already means.
    if (o.string_key == "nowait") cl.nowait = true;
    if (o.string_key == "complete") cl.complete = true;
    if (o.string_key == "part") cl.part = o.value.empty() ? "" : o.value.front();
    // True means the key belonged to the check options and was dealt with; `problem` then tells
    // whether its value was good. A false leaves the key to the tests below.
    if (std::string problem; take_check_option(o.string_key, o.value.empty() ? "" : o.value.front(), cl, problem)) {
      if (problem.empty()) continue;
      std::fprintf(stderr, "%s\nquenlor: エラー: %s\n", USAGE, problem.c_str());
      exit_code = 2;
      return std::nullopt;
    }
    if (o.string_key == "merge") {
      cl.merge = true;
      // Repeated --merge options add up instead of replacing each other: "--merge a --merge b"
      // gives both files. Without a value the list stays empty and only the flag is set.
      cl.merge_files.insert(cl.merge_files.end(), o.value.begin(), o.value.end());
    }
    if (o.string_key == "resume" || o.string_key == "fresh") {
      const bool resume = o.string_key == "resume";
      // Repeating the same answer is allowed; only the opposite one is refused, in whichever order
      // they come.
      if (cl.resume && *cl.resume != resume) {
        std::fprintf(stderr, "%s\nquenlor: エラー: --resume と --fresh は同時に指定できません\n", USAGE);
        exit_code = 2;
        return std::nullopt;
      }
      cl.resume = resume;
    }
    std::string problem;
    if (o.string_key == "checkpoint")
      problem = read_bounded_integer(o.value, "--checkpoint", MAX_CHECKPOINT_SECONDS, cl.checkpoint_seconds);
    if (o.string_key == "threads") problem = read_bounded_integer(o.value, "--threads", MAX_THREADS, cl.threads);
    // One test serves both options above, as an option has a single key and at most one of them
    // has filled `problem`.
    if (!problem.empty()) {
      std::fprintf(stderr, "%s\nquenlor: エラー: %s\n", USAGE, problem.c_str());
      exit_code = 2;
      return std::nullopt;
    }
  }
  // Waits until the loop is done, so the outcome does not depend on the order in which the options
  // were typed.
  if (const std::string problem = check_option_conflict(cl); !problem.empty()) {
    std::fprintf(stderr, "%s\nquenlor: エラー: %s\n", USAGE, problem.c_str());
    exit_code = 2;
    return std::nullopt;
  }
  return cl;
}

}  // namespace quenlor
