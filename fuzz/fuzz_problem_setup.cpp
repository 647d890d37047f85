// The whole intake of a problem file, as the program reads it from disk: decoding, the values,
// their checks, both positions and the fixed squares. A failure is one showable reason and
// leaves the output file untouched; a success holds consistent positions.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/main_setup.h"
#include "board/board_utils.h"
#include "fuzz_checks.h"
#include "fuzz_workspace.h"

using namespace quenlor;
using quenlor::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::filesystem::path dir = fuzz::make_workspace("");
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::write_file(dir / "problem.txt", text);
  fuzz::write_file(dir / "out.txt", "");

  Problem p;
  try {
    p = set_up_run(CommandLine{});
  } catch (const SetupFailure& f) {
    fuzz::close_output_file();
    require(fuzz::is_showable(f.prefix + " " + f.reason, true), "a setup failure's line is showable", f.reason);
    require(std::filesystem::file_size(dir / "out.txt") == 0, "a setup failure leaves the output file", f.reason);
    return 0;
  }
  fuzz::close_output_file();
  require(p.start.is_consistent() && p.target.is_consistent(), "both positions are consistent", text);
  require(p.max_depth > 0 && p.limit >= 1 && p.limit <= 10 && p.margin >= 0 && p.margin <= 5,
          "the values are checked and clamped", text);
  for (const auto& [rf, shown] : p.display_fixed_rfs)
    require(fuzz::is_showable(shown) && p.start.piece_on(file_rank_to_sq(rf / 10, rf % 10)) != 0,
            "a fixed square holds a piece and shows", shown);
  // The debug lines are never shown, only read as moves along the known line.
  get_boards_hash_from_usi(p.start, p.debug_usis);
  return 0;
}
