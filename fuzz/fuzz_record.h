#pragma once
// What the record readers owe every input: a refusal is one showable line; an accepted record
// starts from a position the problems allow, holds 1 to 1000 moves, each legal where it is
// played, and its KIF, its KIF tree and its KI2 written by the program read back to the same start
// and moves.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/record_intake.h"
#include "fuzz_checks.h"
#include "shogi/ki2_notation.h"
#include "shogi/movegen.h"
#include "shogi/record.h"
#include "support/errors.h"

namespace quenlor::fuzz {

inline void require_sound_reading(const shogi::RecordResult& result) {
  if (const auto* refused = std::get_if<shogi::RecordError>(&result)) {
    require(is_showable(refused->reason), "a refusal is one showable line", refused->reason);
    return;
  }
  const shogi::GameRecord& record = std::get<shogi::GameRecord>(result);
  require(!record.moves.empty() && record.moves.size() <= shogi::MAX_RECORD_MOVES, "1 to 1000 moves");
  shogi::Position board = record.start;
  require(board.king_square(shogi::BLACK) != shogi::SQ_NONE && board.king_square(shogi::WHITE) != shogi::SQ_NONE,
          "the start has both kings", board.sfen());
  std::size_t n = 0;
  for (const shogi::Move m : record.moves) {
    shogi::MoveList legal;
    shogi::generate_legal_moves(board, legal);
    require(legal.contains(m), "every move is legal where it is played",
            board.sfen() + " ply " + std::to_string(++n) + " " + shogi::to_usi(m));
    board.make_move(m);
  }
  const shogi::RecordResult back = shogi::read_kif(shogi::write_kif(record.start, record.moves, "2026/12/16 10:00:00"));
  const auto* again = std::get_if<shogi::GameRecord>(&back);
  require(again && again->start.key() == record.start.key() && again->moves == record.moves,
          "the record written as KIF reads back the same", record.start.sfen());
  const std::vector<shogi::Move> line(record.moves.begin(), record.moves.end());
  const shogi::RecordResult tree = shogi::read_kif(shogi::write_kif_tree(record.start, std::span(&line, 1), "2026/12/16 10:00:00"));
  const auto* tree_again = std::get_if<shogi::GameRecord>(&tree);
  require(tree_again && tree_again->moves == record.moves, "the record written as a one-line tree reads back the same",
          record.start.sfen());
  const shogi::RecordResult ki2 = shogi::read_ki2(shogi::write_ki2(record.start, record.moves, "2026/12/17 10:00:00"));
  const auto* ki2_again = std::get_if<shogi::GameRecord>(&ki2);
  require(ki2_again && ki2_again->start.key() == record.start.key() && ki2_again->moves == record.moves,
          "the record written as KI2 reads back the same", record.start.sfen());
}

// The bytes decoded as a record file of that extension, then read by `reader`.
template <typename Reader>
void fuzz_record_file(const uint8_t* data, std::size_t size, const char* extension, Reader reader) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text;
  try {
    text = decode_record_text(bytes, std::string("record") + extension);
  } catch (const InputError& e) {
    require(is_showable(e.what()), "a decoding refusal is one showable line", e.what());
    return;
  }
  require(is_valid_utf8(text), "decoded text is UTF-8", text);
  require_sound_reading(reader(text));
}

}  // namespace quenlor::fuzz
