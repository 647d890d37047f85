#pragma once
// What reading a game record gives: its format, the start position and the main line, or the
// reason it was refused. The readers build it, and the program above takes it.

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "shogi/move.h"
#include "shogi/position.h"

namespace shogi {

enum class RecordFormat { KIF, KI2, CSA, USI };

// A record longer than this is refused: no proof game of that length could ever be searched.
inline constexpr std::size_t MAX_RECORD_MOVES = 1000;

struct GameRecord {
  RecordFormat format = RecordFormat::KIF;
  Position start;
  std::vector<Move> moves;          // the main line, each legal where it is played
  bool variations_skipped = false;  // a KIF record held 変化 branches, which were left out
};

// Why a record was refused: one line, control characters and stray bytes of the record escaped.
struct RecordError {
  std::string reason;
};

using RecordResult = std::variant<GameRecord, RecordError>;

}  // namespace shogi
