#include "parallel/walker_counters.h"

#include <cstdio>

#include "support/text_utils.h"

namespace quenlor {

void WalkerCounters::add(const WalkerCounters& o) {
  walking_ns += o.walking_ns;
  unit_wait_ns += o.unit_wait_ns;
  split_wait_ns += o.split_wait_ns;
  nodes += o.nodes;
  units += o.units;
  prefix_plies += o.prefix_plies;
  splits_asked += o.splits_asked;
  splits_given += o.splits_given;
  splits_declined += o.splits_declined;
  proved_again += o.proved_again;
  proved_again_nodes += o.proved_again_nodes;
  dropped_nodes += o.dropped_nodes;
}

namespace {

std::string count(int64_t n) { return with_thousands_separators(uint64_t(n < 0 ? 0 : n)); }

std::string seconds_and_share(int64_t ns, int64_t wall_ns) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f秒 (%.1f%%)", double(ns) / 1e9,
                wall_ns > 0 ? 100.0 * double(ns) / double(wall_ns) : 0.0);
  return text;
}

std::string line_of(const std::string& who, const WalkerCounters& c, int64_t wall_ns) {
  return who + " 探索 " + seconds_and_share(c.walking_ns, wall_ns) + " 単位待ち " +
         seconds_and_share(c.unit_wait_ns - c.split_wait_ns, wall_ns) + " 分割待ち " +
         seconds_and_share(c.split_wait_ns, wall_ns) + " 局面 " + count(c.nodes) + " 単位 " + count(c.units) +
         " 前置手 " + count(c.prefix_plies) + " 分割要求 " + count(c.splits_asked) + " 分割提供 " +
         count(c.splits_given) + " 分割なし " + count(c.splits_declined) + " 再証明 " + count(c.proved_again) +
         " 再証明局面 " + count(c.proved_again_nodes) + " 破棄局面 " + count(c.dropped_nodes);
}

}  // namespace

std::vector<std::string> walker_counter_lines(const std::vector<WalkerCounters>& walkers, int64_t wall_ns) {
  std::vector<std::string> lines{"---- スレッド別 ----"};
  WalkerCounters sum;
  for (std::size_t i = 0; i < walkers.size(); ++i) {
    lines.push_back("#" + std::to_string(i + 1) + line_of("", walkers[i], wall_ns));
    sum.add(walkers[i]);
  }
  const auto n = int64_t(walkers.size());
  lines.push_back("合計" + line_of("", sum, wall_ns * n));
  return lines;
}

}  // namespace quenlor
