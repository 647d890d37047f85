#pragma once
// A game record file read for the composer's check: its bytes decoded (Shift_JIS, or UTF-8 for
// a .kifu or .ki2u file, a file with a byte order mark, or text that is UTF-8 and not Shift_JIS;
// UTF-16 with its byte order mark), its format told from the text, its moves replayed.

#include <filesystem>
#include <string>
#include <string_view>

#include "shogi/record.h"

namespace quenlor {

// The record's text in UTF-8. Throws InputError naming the file when it cannot be decoded.
std::string decode_record_text(std::string_view bytes, const std::filesystem::path& path);

// Reads, decodes and replays the record. Throws InputError: one line naming the file and what
// is wrong with it (the system's reason when it cannot be read).
shogi::GameRecord read_record_file(const std::filesystem::path& path);

// Reads the moves given on the command line (--check-line), as typed. Throws InputError: one
// line naming the option and what is wrong.
shogi::GameRecord read_record_line(std::string_view text);

}  // namespace quenlor
