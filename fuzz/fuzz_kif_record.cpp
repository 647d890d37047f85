// The reader of KIF records (Shift_JIS, or UTF-8 when the bytes say so): a refusal is one showable line; an accepted
// record replays legally and reads back from the KIF the program writes.

#include <cstddef>
#include <cstdint>

#include "fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  quenlor::fuzz::fuzz_record_file(data, size, ".kif", [](std::string_view text) { return shogi::read_kif(text); });
  return 0;
}
