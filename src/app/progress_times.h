#pragma once
// The times on the complete search's progress line.

#include <string>

namespace quenlor {

// "　探索時間：0時間01分05秒", then "　残り約0時間08分" when an estimate is given (not negative),
// and two blanks over the end of a longer line before: the line is rewritten in place.
std::string progress_times_text(double seconds, double seconds_left);

}  // namespace quenlor
