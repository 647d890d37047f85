#pragma once
// KI2: moves as composers print them, "▲７六歩　△３四歩　▲２二角不成　△同　銀". A move names its
// destination and piece, and only as much more as the position needs: 打 where a piece on the
// board could also go there, 成 or 不成 where both are possible, and the words 右 左 直 上 寄 引
// where more than one piece of the kind can reach the square.

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "shogi/move.h"
#include "shogi/position.h"

namespace shogi {

// The move's KI2 text without a side mark: "７六歩", "同　銀", "２二角不成", "５二金右", "４五角打".
// `pos` is the position the move is played from; pass Move::none() as `previous` for the first.
std::string to_ki2(const Position& pos, Move m, Move previous);

// The moves from `start` as one line: each with its side mark (▲ black, △ white), joined by an
// ideographic space.
std::string to_ki2_line(const Position& start, std::span<const Move> moves);

// A KI2 record of `moves` from `start`, lines joined by "\n": the start time, "手合割：平手" for
// the initial position or else its BOD diagram, the moves with their side marks eight to a line,
// and no closing line (a "まで" line would name a special move that ends the game).
std::string write_ki2(const Position& start, std::span<const Move> moves, std::string_view start_time);

// One move as written (no side mark, no move number): the destination in full-width, ASCII or
// kanji digits or 同; the piece (杏 圭 全 竜 王 as well); then in any order the words 右 左 直 上
// 寄 引 (行 and 入 for 上), 成, 不成 or 生, and 打.
// `previous_to` is the square 同 stands for (SQ_NONE before the first move). The legal move it
// names, or why it names none: one line that says what to write instead.
std::variant<Move, std::string> read_ki2_move(const Position& pos, std::string_view text, Square previous_to);

}  // namespace shogi
