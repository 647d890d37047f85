/*
 * Sorts the check and result-file options into the command line, then tests how they combine.
 * take_check_option looks at one option and its value alone; check_option_conflict needs the
 * finished command line, since the options may come in any order. Both report a refusal as text
 * rather than by throwing.
 */
#include "app/check_options.h"

#include "app/check_mode.h"
#include "support/errors.h"
#include "support/text_utils.h"

namespace quenlor {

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
    // Built ahead because two failures share it: text that is no integer and a number out of
    // range, such as 1 or 11.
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

std::string check_option_conflict(const CommandLine& cl) {
  if (cl.limit && !cl.check && !cl.check_line) return "--limit は --check と一緒に指定します。";
  if (cl.check_line) {
    if (cl.check) return "--check と --check-line は同時に指定できません。";
    // An option given with an empty value is still set, so it is refused here rather than taken as
    // absent.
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

}  // namespace quenlor
