#pragma once
// Game records as shogi programs save them: KIF (and its UTF-8 twin KIFU), KI2 (and KI2U),
// CSA, and the USI "position" line; and the line as a composer types or prints it. Readers take text already decoded to UTF-8 and give the start position and
// the main line's moves, each checked legal in the position it is played from; a record they
// cannot take is refused with one printable line saying why. The KIF writer gives the text
// that common programs open.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shogi/game_record.h"
#include "shogi/move.h"
#include "shogi/position.h"

namespace shogi {

// The record's format judged from its text; `extension` (".kif", ".ki2", ".txt", ".csa", ".usi"; any case)
// decides only when the text fits more than one format. No value when it fits none.
std::optional<RecordFormat> detect_record_format(std::string_view text, std::string_view extension);

RecordResult read_kif(std::string_view text);
// KI2, and the line as typed: an optional start (the KIF header's handicap or BOD diagram, or
// an SFEN line) then moves as KI2 writes them, separated by blanks, commas or line ends, or
// only by the next side mark; side marks on all, some or none of the moves, move numbers
// ("1." or "1") passed over.
RecordResult read_ki2(std::string_view text);
RecordResult read_csa(std::string_view text);
// "position startpos moves ...", "position sfen ... moves ..." or "sfen ... moves ...".
RecordResult read_usi_record(std::string_view text);

// The format detected, then that format's reader.
RecordResult read_record(std::string_view text, std::string_view extension);

// A KIF record of `moves` from `start`, lines joined by "\n": the start time, "手合割：平手"
// for the initial position or else its BOD diagram, one line per move with "同　", "打" and
// "成" (a declined promotion adds nothing) and a time field, and "まで{n}手".
std::string write_kif(const Position& start, std::span<const Move> moves, std::string_view start_time);

// One KIF record holding several lines from `start` as a tree, as shogi GUIs open and step
// through it: lines[0] is the main line; every other line joins the tree where it leaves the
// lines before it, as a "変化：{ply}手" branch (a move with a later branch beside it is marked
// "+"). Branches come as KIF writers give them: after a line, its branches from the deepest ply
// up, each followed at once by its own. The main line ends with "まで{n}手". A line that is a
// prefix of, or equal to, an earlier one adds nothing.
std::string write_kif_tree(const Position& start, std::span<const std::vector<Move>> lines, std::string_view start_time);

}  // namespace shogi
