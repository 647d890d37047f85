#pragma once
// --kif-out DIR and --ki2-out DIR: every reported solution as a KIF or KI2 file that common
// shogi programs open (Shift_JIS, CR LF), named {stem}_{n}.kif or {stem}_{n}.ki2 after the
// problem's or record's file.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "saved/problem.h"
#include "search/search.h"

namespace quenlor {

// UTF-8 text as Shift_JIS with CR LF line ends. Throws std::runtime_error on a character that
// Shift_JIS cannot hold.
std::string shift_jis_with_crlf(std::string_view utf8);

// The file of the n-th solution (from 1): DIR/{stem}_{n}{extension}.
std::filesystem::path record_file_path(const std::filesystem::path& dir, const std::filesystem::path& problem_path,
                                       std::size_t n, std::string_view extension);

// Writes the files when the run asked for them (the folder made if missing), each through a
// temporary file and a rename. A file that cannot be written is named on the console and in the
// output file; the others are still written.
// For a check, --kif-out also writes DIR/{stem}_tree.kif: the intended line with every listed
// cook as a 変化 branch where it parts from the lines before it.
void write_kif_files(const Problem& p, const shogi::Position& start, const std::vector<Solution>& solutions);
std::filesystem::path tree_file_path(const std::filesystem::path& dir, const std::filesystem::path& problem_path);
void write_ki2_files(const Problem& p, const shogi::Position& start, const std::vector<Solution>& solutions);

}  // namespace quenlor
