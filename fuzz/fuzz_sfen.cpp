// SFEN reading: a refused text gives a showable reason and leaves the position alone; an
// accepted one is written in normal form, which reads back to the same position and key; and
// every legal move of it keeps the incremental state equal to the state read afresh.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_checks.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "shogi/position.h"
#include "support/errors.h"
#include "walk/validation.h"

using namespace quenlor;
using quenlor::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    validate_sfen_has_king(text);
  } catch (const InputError& e) {
    require(fuzz::is_showable(e.what(), true), "the king check's message is showable", e.what());
  }

  shogi::Position pos;
  const std::string empty_board = pos.sfen();
  if (const auto reason = pos.set_sfen(text)) {
    require(fuzz::is_showable(*reason), "the reason is showable", *reason);
    require(pos.sfen() == empty_board, "a refused text leaves the position unchanged", text);
    return 0;
  }
  require(pos.is_consistent(), "an accepted position is consistent", text);
  const std::string normal = pos.sfen();
  shogi::Position again;
  require(!again.set_sfen(normal), "the normal form is accepted", normal);
  require(again.key() == pos.key(), "the normal form reads to the same key", normal);
  require(again.sfen() == normal, "the normal form is a fixed point", normal);
  require(fuzz::is_showable(shogi::to_bod(pos), true), "the diagram is showable", normal);

  shogi::MoveList legal;
  shogi::generate_legal_moves(pos, legal);
  for (const shogi::Move m : legal) {
    const std::string usi = shogi::to_usi(m);
    shogi::Move parsed;
    require(!shogi::parse_usi_move(pos, usi, parsed) && parsed == m, "a legal move reads back from its USI", usi);
    const shogi::Undo undo = pos.make_move(m);
    require(pos.is_consistent(), "a made move keeps the position consistent", normal + " " + usi);
    shogi::Position fresh;
    require(!fresh.set_sfen(pos.sfen()), "a legal move leads to a readable position", normal + " " + usi);
    require(fresh.key() == pos.key(), "the incremental key equals the key read afresh", normal + " " + usi);
    pos.unmake_move(m, undo);
    require(pos.sfen() == normal && pos.key() == again.key(), "unmake restores the position", normal + " " + usi);
  }
  return 0;
}
