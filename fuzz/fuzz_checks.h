#pragma once
// What every fuzz target asks of the program's texts, and how a broken property is reported:
// a message on standard error and an abort, which libFuzzer records as a crash with its input.

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_setup.h"
#include "search/search.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"
#include "support/text_utils.h"

namespace quenlor::fuzz {

[[noreturn]] inline void fail(const char* property, std::string_view detail) {
  std::fprintf(stderr, "property broken: %s\n  %s\n", property, printable_text(detail).c_str());
  std::abort();
}

inline void require(bool holds, const char* property, std::string_view detail = {}) {
  if (!holds) fail(property, detail);
}

// A message fit for the console: valid UTF-8 without control characters; the line ends of a
// message of several lines are allowed where `lines` says so.
inline bool is_showable(std::string_view text, bool lines = false) {
  if (!is_valid_utf8(text)) return false;
  bool ok = true;
  for_each_code_point(text, [&](char32_t c) {
    if ((c < 0x20 && !(lines && c == '\n')) || (c >= 0x7F && c <= 0x9F)) ok = false;
  });
  return ok;
}

// Solutions the search could have found for the problem: legal moves from its start, exactly
// MAX_DEPTH of them, ending on the target, each once. `what` names them in a broken property.
inline void require_real_solutions(const std::vector<Solution>& solutions, const Problem& p, const std::string& what) {
  std::set<std::string> seen;
  for (const Solution& solution : solutions) {
    shogi::Position board;
    board.set_sfen(p.start_sfen);
    std::string line;
    for (const shogi::Move m : solution) {
      shogi::Move replayed;
      require(!shogi::parse_usi_move(board, shogi::to_usi(m), replayed) && replayed == m,
              (what + " replays as legal moves").c_str(), shogi::to_usi(m));
      board.make_move(m);
      line += shogi::to_usi(m) + " ";
    }
    require(int64_t(solution.size()) == p.max_depth, (what + " has MAX_DEPTH moves").c_str(), line);
    shogi::Position target = p.target;
    target.set_side_to_move(board.side_to_move());
    require(board.key() == target.key(), (what + " ends on the target").c_str(), line);
    require(seen.insert(line).second, (what + " appears once").c_str(), line);
  }
}

}  // namespace quenlor::fuzz
