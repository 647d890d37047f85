#include "app/command_line_parser.h"

#include <cstddef>

namespace quenlor::command_line {

namespace {

struct Fault {
  Error error;
};

// A typed long name as a message shows it: leading dashes and slashes dropped unless nothing else
// is left, "--" put back.
std::string shown_name(std::string_view typed) {
  if (typed.empty()) return "";
  const std::size_t start = typed.find_first_not_of("-/");
  return "--" + std::string(start == std::string_view::npos ? typed : typed.substr(start));
}

std::string shown_name(const OptionShape& option) { return "--" + std::string(option.name); }

bool is_long_form(std::string_view arg) { return arg.size() >= 3 && arg.starts_with("--"); }

bool is_short_form(std::string_view arg) { return arg.size() >= 2 && arg[0] == '-' && arg[1] != '-'; }

// "--name=" with nothing after the first "=".
bool ends_at_first_equals(std::string_view arg) { return arg.find('=') == arg.size() - 1; }

class Parser {
 public:
  Parser(std::span<const std::string> args, std::span<const OptionShape> options) : args_(args), options_(options) {}

  std::vector<Occurrence> run() {
    while (next_ < args_.size()) {
      const std::string& arg = args_[next_++];
      if (arg == "--") {
        for (; next_ < args_.size(); ++next_) occurrences_.push_back({{}, {}, args_[next_]});
        gatherer_ = false;
      } else if (is_long_form(arg)) {
        take_long(arg);
      } else if (is_short_form(arg)) {
        take_short(arg);
      } else {
        take_argument(arg);
      }
    }
    return std::move(occurrences_);
  }

 private:
  const OptionShape* by_letter(char letter) const {
    for (const OptionShape& o : options_)
      if (o.short_name != '\0' && o.short_name == letter) return &o;
    return nullptr;
  }

  // The option a typed long name means: the exact name, else the only name it begins. "-x" also
  // names the option whose letter is x, so "---x" is "-x". Null when nothing matches; throws on an
  // ambiguous prefix when `strict`, else gives null.
  const OptionShape* by_name(std::string_view name, const std::string& arg, bool strict) const {
    const OptionShape* prefixed = nullptr;
    int prefixes = 0;
    for (const OptionShape& o : options_) {
      if (o.name == name) return &o;
      if (name.size() == 2 && name[0] == '-' && o.short_name != '\0' && name[1] == o.short_name) return &o;
      if (o.name.starts_with(name)) {
        prefixed = &o;
        ++prefixes;
      }
    }
    if (prefixes > 1) {
      if (strict) throw Fault{{ErrorKind::ambiguous_option, arg}};
      return nullptr;
    }
    return prefixed;
  }

  void take_long(const std::string& arg) {
    const std::size_t equals = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (equals == arg.size() - 1) {
      // "--name=": an empty value, which only an option that takes values can have.
      const OptionShape* option = name.empty() ? nullptr : by_name(name, arg, false);
      if (option == nullptr || option->values == Values::none) throw Fault{{ErrorKind::malformed, shown_name(name)}};
      add(*option, {""});
      return;
    }
    // "--=VALUE" names no option: an argument.
    if (name.empty()) return take_argument(arg);
    const OptionShape* option = by_name(name, arg, true);
    if (option == nullptr) throw Fault{{ErrorKind::unknown_option, arg}};
    if (equals != std::string::npos) {
      if (option->values == Values::none) throw Fault{{ErrorKind::unwanted_value, shown_name(*option)}};
      add(*option, {arg.substr(equals + 1)});
    } else {
      add_with_following_value(*option);
    }
  }

  // Letters of flags may be stuck together; the first letter of an option with values takes the
  // rest of the argument as its value.
  void take_short(const std::string& arg) {
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const OptionShape* option = by_letter(arg[i]);
      if (option == nullptr) throw Fault{{ErrorKind::unknown_option, arg}};
      const bool last = i + 1 == arg.size();
      if (option->values == Values::none) {
        add(*option, {});
      } else if (!last) {
        add(*option, {arg.substr(i + 1)});
        return;
      } else {
        add_with_following_value(*option);
      }
    }
  }

  void take_argument(const std::string& arg) {
    if (gatherer_) {
      occurrences_.back().values.push_back(arg);
    } else {
      occurrences_.push_back({{}, {}, arg});
    }
  }

  void add(const OptionShape& option, std::vector<std::string> values) {
    occurrences_.push_back({option.name, std::move(values), {}});
    gatherer_ = option.values == Values::any;
  }

  // A one-value option written without its value takes the next argument.
  void add_with_following_value(const OptionShape& option) {
    if (option.values != Values::one) return add(option, {});
    if (next_ == args_.size()) throw Fault{{ErrorKind::missing_value, shown_name(option)}};
    const std::string& value = args_[next_];
    if (is_long_form(value) && ends_at_first_equals(value)) throw Fault{{ErrorKind::malformed, shown_name(option)}};
    if (value.size() == 2 && value[0] == '-' && by_letter(value[1]) != nullptr)
      throw Fault{{ErrorKind::missing_value, shown_name(option)}};
    ++next_;
    add(option, {value});
  }

  std::span<const std::string> args_;
  std::span<const OptionShape> options_;
  std::size_t next_ = 0;
  std::vector<Occurrence> occurrences_;
  // Whether the last occurrence is an option that gathers the arguments that follow it.
  bool gatherer_ = false;
};

}  // namespace

Parsed parse(std::span<const std::string> args, std::span<const OptionShape> options) {
  try {
    return {Parser(args, options).run(), std::nullopt};
  } catch (const Fault& fault) {
    return {{}, fault.error};
  }
}

}  // namespace quenlor::command_line
