#pragma once
// A program directory for the targets that go through the files: config.txt, the problem file
// and the output file in a fresh temporary directory that stands in for the program's own.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/config.h"
#include "app/main_cli.h"
#include "app/main_setup.h"

namespace quenlor::fuzz {

// Made once per process and removed at its end. Memory-backed /dev/shm where there is one: each
// input is written to a file, and a disk-backed file costs milliseconds per write.
inline std::filesystem::path make_workspace(std::string_view problem_text) {
  struct Directory {
    std::filesystem::path path;
    ~Directory() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  std::error_code ec;
  const std::filesystem::path base =
      access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path(ec);
  std::string pattern = (base / "quenlor_fuzz_XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  static Directory dir{pattern};
  config::BASE_DIR = dir.path;
  std::ofstream(dir.path / "config.txt") << "INPUT_FILE = problem.txt\nOUTPUT_FILE = out.txt\n";
  std::ofstream(dir.path / "problem.txt", std::ios::binary) << problem_text;
  return dir.path;
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

inline void close_output_file() {
  if (config::out_fp) std::fclose(config::out_fp);
  config::out_fp = nullptr;
}

// The four-ply sample problem (two solutions), set up in a fresh workspace as `cl` asks.
inline Problem sample_problem(const CommandLine& cl) {
  make_workspace(
      "TARGET_SFEN = lnsgkg1nl/1r5s1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL b Bb 5\n"
      "MAX_DEPTH = 4\nLIMIT = 10\nMARGIN = 0\n");
  Problem p = set_up_run(cl);
  close_output_file();
  return p;
}

}  // namespace quenlor::fuzz
