#include "app/main_report.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

#include "app/check_mode.h"
#include "app/config.h"
#include "app/io_utils.h"
#include "app/kif_out.h"
#include "app/main_merge.h"
#include "app/shortest_length.h"
#include "saved/part_file.h"
#include "platform/paths.h"
#include "shogi/ki2_notation.h"
#include "support/console.h"
#include "support/termination.h"
#include "support/text_utils.h"

namespace quenlor {

namespace {

std::string count(int64_t n) {
  // The magnitude in unsigned arithmetic: negating the smallest int64_t itself is undefined.
  return n < 0 ? "-" + with_thousands_separators(0 - uint64_t(n)) : with_thousands_separators(uint64_t(n));
}

std::string two_decimals(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", x);
  return text;
}

// A pruning counter as a share of all nodes: "12.34%".
std::string pct(int64_t x, int64_t total_nodes) {
  return two_decimals(total_nodes == 0 ? 0.0 : double(x) / double(total_nodes) * 100.0) + "%";
}

// Hits over lookups: "12.34 %".
std::string hit_rate(int64_t hits, int64_t lookups) {
  return two_decimals(lookups == 0 ? 0.0 : double(hits) / double(lookups) * 100.0) + " %";
}

// Labels are filled with blanks to twelve display columns before the full-width colon.
std::string label(const char* text) { return pad_to(text, 12) + "："; }

// Between the report's steps an interrupt ends the frame where it is. A termination signal
// does not: the search's answer is in hand, and writing it takes no longer than saving it.
void stop_if_interrupted() {
  if (console::interrupted() && !termination::received()) throw FrameInterrupted{};
}

// Only a search that ran to its end proves that no other solution exists.
std::string completeness_verdict(const SearchResult& result, int64_t limit) {
  if (int64_t(result.solutions.size()) >= limit) return "解数上限で打ち切り：ほかにも解がある可能性があります。";
  return "完全探索：解はこれですべてです。";
}

}  // namespace

std::string elapsed_text(double seconds) {
  // A time is never negative, and one summed from part files stays within what the whole
  // numbers below can hold.
  constexpr double LONGEST = 1e15;
  seconds = seconds > 0 ? std::min(seconds, LONGEST) : 0.0;
  const auto hours = int64_t(std::floor(seconds / 3600));
  const auto minutes = int64_t(std::floor(std::fmod(seconds, 3600) / 60));
  const auto secs = int64_t(std::floor(std::fmod(seconds, 60)));
  return std::to_string(hours) + "時間" + std::to_string(minutes) + "分" + std::to_string(secs) + "秒";
}

void write_statistics(const SearchStats& s, int64_t max_depth, int64_t tt_memory_mb, int64_t margin) {
  auto line = [](const std::string& text, int level) { out(text, level, false, true); };
  if (s.threads > 0) line("スレッド数：" + std::to_string(s.threads), 2);
  line("---- 枝刈り統計 ----", 2);
  line(label("総ノード数") + count(s.total_nodes), 1);
  line(label("盤上手数計算") + count(s.pruned_need_moves) + " (" + pct(s.pruned_need_moves, s.total_nodes) + ")", 2);
  line(label("先手持駒") + count(s.pruned_diff_hand_s) + " (" + pct(s.pruned_diff_hand_s, s.total_nodes) + ")", 2);
  line(label("後手持駒") + count(s.pruned_diff_hand_g) + " (" + pct(s.pruned_diff_hand_g, s.total_nodes) + ")", 2);
  line("---- 手数別 ----", 2);
  // One line per depth: skipped whole below level 2, since MAX_DEPTH may be huge.
  if (config::output_level >= 2) {
    for (int64_t d = 0; d <= max_depth; ++d) {
      line(std::to_string(d) + "手目での枝刈り：" + count(s.pruned_at(d)), 2);
      if (d % 4096 == 4095) stop_if_interrupted();
    }
  }
  line("---- 置換表 ----", 2);
  line(label("参照回数") + count(s.tt_lookups), 2);
  line(label("ヒット回数") + count(s.tt_hits), 2);
  line(label("ヒット率") + hit_rate(s.tt_hits, s.tt_lookups), 2);
  line(label("新規登録数") + count(s.tt_stores), 2);
  line(label("更新回数") + count(s.tt_store_updates), 2);
  line(label("追い出し回数") + count(s.tt_evictions), 2);
  line(label("最終サイズ") + count(s.tt_size), 2);
  line(label("登録数上限") + count(s.tt_max_size), 2);
  line(label("メモリ上限") + count(tt_memory_mb) + " MB", 2);
  line(label("ヒット猶予") + std::to_string(margin) + "手", 2);
  line("---- コスト計算 TT ----", 3);
  line(label("参照回数") + count(s.cost_tt_lookups), 3);
  line(label("ヒット回数") + count(s.cost_tt_hits), 3);
  line(label("ヒット率") + hit_rate(s.cost_tt_hits, s.cost_tt_lookups), 3);
  line(label("最終サイズ") + count(s.cost_tt_size), 3);
  line(label("登録数上限") + count(s.cost_tt_max_size), 3);
}

namespace {

// The report after a search that ran to its end or to LIMIT: the count, the verdict, the time,
// the statistics and every solution. `parts`: the statistics are summed over that many parts.
std::optional<int64_t> write_report(const Problem& p, const SearchResult& result, double elapsed, int64_t parts,
                                    const std::function<void()>& before_end) {
  stop_if_interrupted();
  out("", 0, true, false);
  out("検出解数：" + std::to_string(result.solutions.size()), 0, true, true);
  if (p.mode == SearchMode::COMPLETE) out(completeness_verdict(result, p.limit), 0, true, true);
  // The search played its moves on the start position: rebuild it from the problem's text.
  shogi::Position start;
  start.set_sfen(p.start_sfen);
  write_check_verdict(p, result.solutions, int64_t(result.solutions.size()) < p.limit);
  write_cooks_on_console(p, start, result.solutions);
  std::optional<int64_t> shortest;
  if (p.extras.shortest) {
    bool interrupted = false;
    shortest = shortest_length(p, !result.solutions.empty(), interrupted);
    if (interrupted) {
      // The verdict stands; only the length is left open.
      console::clear_interrupted();
      out("最短手数：調べる途中で中断しました", 0, true, true);
    } else {
      write_shortest_length(p, shortest);
    }
  }
  out("処理時間：" + elapsed_text(elapsed), 1, true, true);
  stop_if_interrupted();
  if (parts > 0) out("統計と処理時間は" + std::to_string(parts) + "個の部分の合計です", 2, false, true);
  write_statistics(result.stats, p.max_depth, p.tt_memory_mb, p.margin);
  for (std::size_t n = 0; n < result.solutions.size(); ++n) {
    stop_if_interrupted();
    out("=== 解 #" + std::to_string(n + 1) + " ===", 0, false, true);
    print_solution_kif(start, result.solutions[n]);
    // The line as a composer prints it, ready to copy; the default report keeps its form.
    if (p.mode == SearchMode::COMPLETE) out(shogi::to_ki2_line(start, result.solutions[n]), 0, false, true);
    write_departure(p, result.solutions[n]);
  }
  stop_if_interrupted();
  write_kif_files(p, start, result.solutions);
  write_ki2_files(p, start, result.solutions);
  if (before_end) before_end();
  out("【終了】" + local_time_text(), 0, true, true);
  out("", 0, true, true);
  return shortest;
}

}  // namespace

std::optional<int64_t> report_search(const Problem& p, const SearchRun& run) {
  std::function<void()> save_part;
  if (p.part) {
    // A finished part hands its solutions and counters to the merge through its part file.
    save_part = [&] {
      const std::filesystem::path path = write_part_file(p, run.result, true, run.elapsed);
      out("部分ファイルを保存しました：" + printable_text(platform::text_of(path.filename())), 0, true, true);
    };
  }
  return write_report(p, run.result, run.elapsed, 0, save_part);
}

void report_merged_parts(const Problem& p, const MergedParts& merged) {
  write_report(p, merged.result, merged.elapsed_seconds, merged.count, nullptr);
}

}  // namespace quenlor
