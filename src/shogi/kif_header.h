#pragma once
// The lines before the moves that KIF and KI2 records share: the handicap, a BOD board with
// both hands, and the side to move. For the record readers' own units only.

#include <optional>
#include <string>
#include <string_view>

#include "shogi/record_reading.h"

namespace shogi::record_reading {

// Piece names of KIF and KI2 move text and of the BOD diagram, the two-character promoted forms
// first; the one-character promoted forms and 王, 竜 are written by some programs.
PieceKind consume_piece_name(std::string_view& s);

// Words that end a game's line in place of a move.
bool is_special_move(std::string_view token);

// A header line "key：value" split at its first full-width (or ASCII) colon.
bool split_header(std::string_view line, std::string_view& key, std::string_view& value);

class KifHeader {
 public:
  // Takes a trimmed line met before the moves; lines the check does not need are passed over.
  // Why a line of the header cannot be read, when it cannot.
  std::optional<std::string> take(std::string_view line);
  // The start position's SFEN the header names (the initial position when it names none), or
  // why the diagram cannot give one.
  std::optional<std::string> start_sfen(std::string& sfen);
  // A diagram was begun but has not all its ranks.
  bool board_incomplete() const { return board_seen_ && ranks_read_ != 9; }

 private:
  std::optional<std::string> handicap_sfen_;
  bool board_seen_ = false;
  int ranks_read_ = 0;
  bool white_first_ = false;
  int hand_lines_[COLOR_NB] = {0, 0};
  Setup bod_;  // the diagram's board, hands and side
};

}  // namespace shogi::record_reading
