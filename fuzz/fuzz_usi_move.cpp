// USI move reading. The input is an SFEN line, a line end and the move text (without a line
// end, the whole input is the move text on the initial position): an accepted move writes back
// to the same text, a refused one gives a showable reason.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "shogi/notation.h"
#include "shogi/position.h"

using quenlor::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  const std::string_view text = end == std::string_view::npos ? input : input.substr(end + 1);

  shogi::Position pos;
  pos.set_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  if (end != std::string_view::npos) pos.set_sfen(input.substr(0, end));  // kept on a refusal

  shogi::Move move;
  if (const auto reason = shogi::parse_usi_move(pos, text, move)) {
    require(quenlor::fuzz::is_showable(*reason), "the reason is showable", *reason);
  } else {
    require(shogi::to_usi(move) == text, "a move read from USI writes back to the same text", text);
  }
  return 0;
}
