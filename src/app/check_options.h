#pragma once
// The command-line options of the composer's check and of the result files: --check RECORD,
// --check-line TEXT, --limit N, --kif-out DIR, --ki2-out DIR and --json FILE.

#include <string>

#include "app/main_cli.h"

namespace quenlor {

// Takes the option into `cl` when `key` is one of the six: true then, with `problem` set to the
// option error's text when its value is refused (a --limit outside 2 to 10, say).
bool take_check_option(const std::string& key, const std::string& value, CommandLine& cl, std::string& problem);

// Options that cannot go together with a check, or a --limit without one: the error's text,
// empty when the command line is sound.
std::string check_option_conflict(const CommandLine& cl);

}  // namespace quenlor
