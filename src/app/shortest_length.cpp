#include "app/shortest_length.h"

#include <string>

#include "app/io_utils.h"
#include "search/search.h"
#include "support/console.h"

namespace quenlor {

std::optional<int64_t> shortest_length(const Problem& p, bool found_at_max_depth, bool& interrupted) {
  interrupted = false;
  // A ply changes the side to move: only lengths of MAX_DEPTH's parity keep the target's.
  for (int64_t n = p.max_depth % 2 == 0 ? 2 : 1; n < p.max_depth; n += 2) {
    SearchRequest request;
    request.max_depth = n;
    request.limit = 1;  // one solution settles the length
    request.fixed_rfs = p.fixed_rfs;
    request.tt_memory_mb = p.tt_memory_mb;
    request.margin = p.margin;
    request.mode = SearchMode::COMPLETE;  // only the complete search proves that a length has none
    request.threads = p.threads;
    request.stop = &console::interrupt_flag();
    // The search plays on its boards: fresh ones from the problem's text for each length.
    shogi::Position start, target;
    start.set_sfen(p.start_sfen);
    target.set_sfen(p.target_sfen);
    const SearchResult result = find_all_paths_to_target(start, target, request);
    if (result.interrupted) {
      interrupted = true;
      return std::nullopt;
    }
    if (!result.solutions.empty()) return n;
  }
  return found_at_max_depth ? std::optional<int64_t>(p.max_depth) : std::nullopt;
}

void write_shortest_length(const Problem& p, std::optional<int64_t> length) {
  const std::string depth = std::to_string(p.max_depth);
  if (!length) {
    out("最短手数：なし（" + depth + "手までに指定局面に着く手順はありません）", 0, true, true);
  } else if (*length == p.max_depth) {
    out("最短手数：" + depth + "手（指定手数と同じです。より短い手順はありません）", 0, true, true);
  } else {
    out("最短手数：" + std::to_string(*length) + "手（指定手数" + depth + "手より" + std::to_string(p.max_depth - *length) +
            "手短い手順があります）",
        0, true, true);
  }
}

}  // namespace quenlor
