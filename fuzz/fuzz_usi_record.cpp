// The reader of USI position lines: a refusal is one showable line; an accepted record replays legally and
// reads back from the KIF the program writes.

#include <cstddef>
#include <cstdint>

#include "fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  quenlor::fuzz::fuzz_record_file(data, size, ".usi",
                                  [](std::string_view text) { return shogi::read_usi_record(text); });
  return 0;
}
