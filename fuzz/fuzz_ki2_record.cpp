// The reader of KI2 records and typed lines (Shift_JIS, or UTF-8 when the bytes say so): a refusal is one showable
// line; an accepted record replays legally and reads back from the KIF and the KI2 the program writes.

#include <cstddef>
#include <cstdint>

#include "fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  quenlor::fuzz::fuzz_record_file(data, size, ".ki2", [](std::string_view text) { return shogi::read_ki2(text); });
  return 0;
}
