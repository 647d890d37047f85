// The moves given on the command line (--check-line), taken as they are typed: a refusal is one showable line; an
// accepted line replays legally and reads back from the KIF and the KI2 the program writes.

#include <cstddef>
#include <cstdint>

#include "fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  shogi::RecordResult result;
  try {
    result = quenlor::read_record_line(text);
  } catch (const quenlor::InputError& e) {
    quenlor::fuzz::require(quenlor::fuzz::is_showable(e.what()), "a refusal is one showable line", e.what());
    return 0;
  }
  quenlor::fuzz::require_sound_reading(result);
  return 0;
}
