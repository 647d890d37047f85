#pragma once
// Runs a complete search whole and in parts, as the command line would: each part searched and
// written to its part file, then the part files merged.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_merge.h"
#include "app/main_setup.h"
#include "saved/part_file.h"
#include "search/search.h"
#include "shogi/notation.h"

namespace quenlor::testing {

inline std::vector<std::vector<std::string>> usi_lines(const std::vector<Solution>& solutions) {
  std::vector<std::vector<std::string>> lines;
  for (const Solution& s : solutions) {
    lines.emplace_back();
    for (const shogi::Move m : s) lines.back().push_back(shogi::to_usi(m));
  }
  return lines;
}

// A complete-search problem in `dir`, its file named `name`.
inline Problem split_problem(const std::filesystem::path& dir, const std::string& name, const std::string& start_sfen,
                             const std::string& target_sfen, int64_t max_depth, int64_t limit,
                             std::vector<int> fixed = {}) {
  Problem p;
  p.problem_path = dir / name;
  p.start_sfen = start_sfen;
  p.target_sfen = target_sfen;
  p.max_depth = max_depth;
  p.limit = limit;
  p.tt_memory_mb = 16;
  p.mode = SearchMode::COMPLETE;
  p.fixed_rfs = std::move(fixed);
  EXPECT_FALSE(p.start.set_sfen(start_sfen));
  EXPECT_FALSE(p.target.set_sfen(target_sfen));
  return p;
}

inline SearchRequest split_request(const Problem& p) {
  SearchRequest request;
  request.max_depth = p.max_depth;
  request.limit = p.limit;
  request.fixed_rfs = p.fixed_rfs;
  request.tt_memory_mb = p.tt_memory_mb;
  request.mode = SearchMode::COMPLETE;
  request.threads = p.threads;
  return request;
}

inline SearchResult single_run(const Problem& p) {
  shogi::Position start = p.start, target = p.target;
  return find_all_paths_to_target(start, target, split_request(p));
}

// Parts 1..count searched one after the other, each written beside the problem; then merged.
inline MergedParts parts_merged(Problem p, int64_t count) {
  for (int64_t k = 1; k <= count; ++k) {
    p.part = SearchPart{k, count, 0};
    SearchRequest request = split_request(p);
    request.part = p.part;
    shogi::Position start = p.start, target = p.target;
    const SearchResult part = find_all_paths_to_target(start, target, request);
    EXPECT_FALSE(part.interrupted);
    write_part_file(p, part, true, 0.5);
  }
  p.part.reset();
  p.merge = true;
  return merge_part_files(p);
}

}  // namespace quenlor::testing
