#pragma once
// An error in the program's input: a setting, the problem file, a position or the resume file.
// Its message is shown to the user after the phase's prefix.

#include <stdexcept>
#include <string>

namespace quenlor {

class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quenlor
