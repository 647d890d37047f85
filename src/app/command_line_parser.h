#pragma once
// Splits a command line into its options and their values, GNU style: "--name VALUE",
// "--name=VALUE", "-nVALUE", "-n VALUE", flags stuck together ("-ab"), "--" ending the options.
// A long name may be shortened to any unambiguous prefix; an exact name wins over the longer
// names it begins. It knows the options' shapes only, not what they mean.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::command_line {

enum class Values {
  none,  // a flag
  one,   // takes one value
  any,   // takes the values written with it and the arguments that follow it, up to the next option
};

struct OptionShape {
  std::string_view name;   // the long name, without "--"
  char short_name = '\0';  // '\0' when it has none
  Values values = Values::none;
};

// One option as given, or one argument that is no option.
struct Occurrence {
  std::string_view option;  // the option's long name; empty for an argument that is no option
  std::vector<std::string> values;
  std::string argument;  // the argument that is no option, as written
};

enum class ErrorKind {
  unknown_option,    // no option has that name or begins with it
  ambiguous_option,  // the prefix begins more than one name
  missing_value,     // nothing follows, or an option's letter does
  unwanted_value,    // "--flag=VALUE"
  malformed,         // "--name=" where no value can be empty, or a value that is itself such
};

struct Error {
  ErrorKind kind;
  std::string option;  // the option as the message names it: "--input", or the argument as written
};

struct Parsed {
  std::vector<Occurrence> occurrences;  // in the order given; none when `error` is set
  std::optional<Error> error;           // the first fault of form, left to right
};

// "--name=" gives an empty value to an option that takes values, which the caller may read as
// "not given". A one-value option takes the next argument even when it begins with "-", unless it
// is exactly an option's letter ("-i -o" misses the value of -i).
Parsed parse(std::span<const std::string> args, std::span<const OptionShape> options);

}  // namespace quenlor::command_line
