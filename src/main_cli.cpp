/*
 * Turns the command line into a CommandLine, or into an exit code and a message when the run
 * should not start. Boost tokenizes the arguments against the option table and its exceptions
 * become Japanese error lines; a loop then copies the accepted options in the order given. An
 * empty result means exit_code is set, to 0 after help or 2 after an error; on success it is left
 * untouched.
 */
#include "main_cli.h"

#include <boost/program_options.hpp>
#include <cstdio>

namespace quenlor {

namespace po = boost::program_options;

namespace {

constexpr const char* USAGE = "usage: quenlor [-h] [-i INPUT] [-o OUTPUT] [--wait] [--nowait]";

// The leading newline puts a blank line between USAGE and this text.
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
    "  --complete            完全探索：解を取りこぼさない枝刈りだけで探索する\n";

// The long names here are the keys the parsing loop compares, since Boost reports -i as "input"
// too. The descriptions are never printed; HELP is.
po::options_description option_set() {
  po::options_description options;
  options.add_options()
      ("help,h", "help")
      ("input,i", po::value<std::string>(), "input")
      ("output,o", po::value<std::string>(), "output")
      ("wait", "wait")
      ("nowait", "nowait")
      ("complete", "complete");
  return options;
}

// The specific types must be tested before the fallback, as they all derive from po::error.
std::string error_text(const po::error& e) {
  if (const auto* u = dynamic_cast<const po::unknown_option*>(&e)) return "不明なオプションです: " + u->get_option_name();
  if (const auto* a = dynamic_cast<const po::ambiguous_option*>(&e)) return "オプションが曖昧です: " + a->get_option_name();
  if (const auto* s = dynamic_cast<const po::invalid_command_line_syntax*>(&e)) {
    if (s->kind() == po::invalid_syntax::missing_parameter) return "オプションに値がありません: " + s->get_option_name();
    if (s->kind() == po::invalid_syntax::extra_parameter) return "このオプションは値をとりません: " + s->get_option_name();
    return "オプションの書き方が正しくありません: " + s->get_option_name();
  }
  return std::string("コマンドラインを解釈できません: ") + e.what();
}

}  // namespace

std::optional<CommandLine> parse_command_line(int argc, const char* const* argv, int& exit_code) {
  po::parsed_options parsed(nullptr);
  try {
    // The option table is a temporary that ends with this statement, so only parsed.options may be
    // read afterwards.
    parsed = po::command_line_parser(argc, argv)
                 .options(option_set())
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
    // Boost numbers positional arguments from 0 and gives named options -1.
    if (o.position_key != -1 || o.unregistered) {
      const std::string arg = o.original_tokens.empty() ? "" : o.original_tokens.front();
      std::fprintf(stderr, "%s\nquenlor: エラー: オプションではない引数は指定できません: %s\n", USAGE, arg.c_str());
      exit_code = 2;
      return std::nullopt;
    }
    // Order matters: "-h foo" prints the help and yields 0, "foo -h" yields 2.
    if (o.string_key == "help") {
      std::printf("%s\n%s", USAGE, HELP);
      exit_code = 0;
      return std::nullopt;
    }
    if (o.string_key == "input") cl.input = o.value.empty() ? "" : o.value.front();
    if (o.string_key == "output") cl.output = o.value.empty() ? "" : o.value.front();
    if (o.string_key == "nowait") cl.nowait = true;
    if (o.string_key == "complete") cl.complete = true;
  }
  return cl;
}

}  // namespace quenlor
