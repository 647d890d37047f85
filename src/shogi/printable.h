#pragma once
// Outside text inside a message. A reason that quotes what the user wrote must stay one line of
// valid UTF-8: a control character in a file could otherwise move the terminal's cursor or clear
// its screen, a NUL would cut the message short, and a stray byte could not be shown at all.

#include <string>
#include <string_view>

namespace shogi {

// The text with each UTF-8 character kept, each control character (C0, DEL, C1) written as
// "<U+001B>" and each byte that is not part of a well-formed character as "<0xE6>".
std::string printable_text(std::string_view text);

// The character that starts at byte i: its whole UTF-8 sequence, or the ill-formed bytes that
// stand there in its place. Empty when i is at or past the end.
std::string_view character_at(std::string_view text, std::size_t i);

}  // namespace shogi
