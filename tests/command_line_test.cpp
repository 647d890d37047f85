#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_cli.h"

namespace quenlor {
namespace {

// The fields a command line sets, or how it ended: "help", or "exit 2: " and the error.
std::string outcome(const std::vector<std::string>& args, bool dropped_on_program = false) {
  int exit_code = -1;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const auto cl = parse_command_line(args, exit_code, dropped_on_program);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  if (!cl) {
    if (exit_code == 0 && out.starts_with("usage: quenlor") && err.empty()) return "help";
    const std::string mark = "quenlor: エラー: ";
    const auto at = err.find(mark);
    if (!out.empty() || at == std::string::npos || !err.ends_with("\n")) return "unexpected output: " + out + err;
    return "exit " + std::to_string(exit_code) + ": " + err.substr(at + mark.size(), err.size() - at - mark.size() - 1);
  }
  std::string s;
  const auto add = [&s](const std::string& field) { s += (s.empty() ? "" : " ") + field; };
  if (!cl->input.empty()) add("input=" + cl->input);
  if (!cl->output.empty()) add("output=" + cl->output);
  if (cl->nowait) add("nowait");
  if (cl->complete) add("complete");
  if (cl->threads) add("threads=" + std::to_string(*cl->threads));
  if (cl->part) add("part=" + *cl->part);
  if (cl->merge) {
    std::string files;
    for (const std::string& f : cl->merge_files) files += "[" + f + "]";
    add("merge" + files);
  }
  if (cl->check) add("check=" + *cl->check);
  if (cl->check_line) add("check-line=" + *cl->check_line);
  if (cl->limit) add("limit=" + std::to_string(*cl->limit));
  if (cl->kif_out) add("kif-out=" + *cl->kif_out);
  if (cl->ki2_out) add("ki2-out=" + *cl->ki2_out);
  if (cl->json) add("json=" + *cl->json);
  if (cl->resume) add(*cl->resume ? "resume" : "fresh");
  if (cl->checkpoint_seconds) add("checkpoint=" + std::to_string(*cl->checkpoint_seconds));
  return s;
}

TEST(CommandLineTest, FormsAndErrors) {
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{}, ""},
      // Abbreviations: any unambiguous prefix; an exact name wins over the longer ones it begins.
      {{"--in", "a", "--out=b", "--now", "--comp"}, "input=a output=b nowait complete"},
      {{"--check", "r.usi"}, "check=r.usi"},
      {{"--check-", "76歩"}, "check-line=76歩"},
      {{"--checkp", "5"}, "checkpoint=5"},
      {{"--kif", "d", "--ki2", "e", "--j", "f"}, "kif-out=d ki2-out=e json=f"},
      {{"--c"}, "exit 2: オプションが曖昧です: --c"},
      {{"--ch=x"}, "exit 2: オプションが曖昧です: --ch=x"},
      {{"--k", "d"}, "exit 2: オプションが曖昧です: --k"},
      {{"--inputs", "a"}, "exit 2: 不明なオプションです: --inputs"},
      // Values: adjacent, following, or after "="; one that begins with "-" is a value unless it
      // is an option's letter.
      {{"-ia", "-o", "-x", "--threads", "-0"}, "input=a output=-x threads=0"},
      {{"-o", "--nowait"}, "output=--nowait"},
      {{"-i=a"}, "input==a"},
      {{"--input==a"}, "input==a"},
      {{"-o", "-i"}, "exit 2: オプションに値がありません: --output"},
      {{"--part"}, "exit 2: オプションに値がありません: --part"},
      {{"-i", "--output="}, "exit 2: オプションの書き方が正しくありません: --input"},
      // The last value wins, an empty one too.
      {{"-ia", "-i", "b", "--input=c"}, "input=c"},
      {{"-ia", "--input="}, ""},
      {{"--threads", "3", "--thr=5"}, "threads=5"},
      // Flags: stuck together, never with a value.
      {{"-hi", "a"}, "help"},
      {{"-hi"}, "exit 2: オプションに値がありません: --input"},  // a fault of form goes before the help
      {{"-hx"}, "exit 2: 不明なオプションです: -hx"},
      {{"--now=1"}, "exit 2: このオプションは値をとりません: --nowait"},
      {{"--now="}, "exit 2: オプションの書き方が正しくありません: --now"},
      {{"--bogus="}, "exit 2: オプションの書き方が正しくありません: --bogus"},
      {{"--="}, "exit 2: オプションの書き方が正しくありません: "},
      // --merge takes the arguments that follow it up to the next option, its own "=" value first.
      {{"--merge"}, "merge"},
      {{"--merge", "a", "b", "--complete"}, "complete merge[a][b]"},
      {{"--merge=a", "b", "--nowait", "--merge", "c", ""}, "nowait merge[a][b][c][]"},
      {{"--merge", "a", "--nowait", "b"}, "exit 2: オプションではない引数は指定できません: b"},
      {{"--merge", "--=x"}, "merge[--=x]"},
      // "--" ends the options, unless it is an option's value.
      {{"--merge", "a", "--", "b"}, "exit 2: オプションではない引数は指定できません: b"},
      {{"--", "--input=x"}, "exit 2: オプションではない引数は指定できません: --input=x"},
      {{"-i", "--", "--output=", "--nowait"}, "input=-- nowait"},
      // Other arguments, in order with the options.
      {{"-"}, "exit 2: オプションではない引数は指定できません: -"},
      // At a prompt a record's path alone is an argument that is no option, as ever.
      {{"作意 棋譜.kif"}, "exit 2: オプションではない引数は指定できません: 作意 棋譜.kif"},
      {{"p05.kif", "p06.kif"}, "exit 2: オプションではない引数は指定できません: p05.kif"},
      {{"p05.kif", "--nowait"}, "exit 2: オプションではない引数は指定できません: p05.kif"},
      {{"--=x"}, "exit 2: オプションではない引数は指定できません: --=x"},
      {{"stray", "--help"}, "exit 2: オプションではない引数は指定できません: stray"},
      {{"--help", "stray"}, "help"},
      {{"---x"}, "exit 2: 不明なオプションです: ---x"},
      {{"--\xff"}, "exit 2: 不明なオプションです: --<0xFF>"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " '" + a + "'";
    EXPECT_EQ(outcome(c.args), c.expected) << shown;
  }
}

// Explorer starts the program for a record dropped on it with the record's path alone, in a
// console window of the program's own: that path is the record to check. Anything else is read
// as at a prompt.
TEST(CommandLineTest, ARecordDroppedOnTheProgramIsChecked) {
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"作意 棋譜.kif"}, "check=作意 棋譜.kif"},
      {{"C:\\Users\\me\\p05.kif"}, "check=C:\\Users\\me\\p05.kif"},
      {{"p05.kif", "p06.kif"}, "exit 2: オプションではない引数は指定できません: p05.kif"},
      {{"-"}, "exit 2: オプションではない引数は指定できません: -"},
      {{"--=x"}, "exit 2: オプションではない引数は指定できません: --=x"},
      {{"--nowait"}, "nowait"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.args, true), c.expected) << c.args.front();
}

}  // namespace
}  // namespace quenlor
