#include "app/json_out.h"

#include <cstdio>
#include <stdexcept>

#include "app/check_mode.h"
#include "platform/paths.h"
#include "shogi/ki2_notation.h"
#include "shogi/notation.h"
#include "support/file_io.h"
#include "support/text_utils.h"

namespace quenlor {

namespace {

using Json = nlohmann::ordered_json;

Json usi_moves(const Solution& moves) {
  // Starts as an array, so a solution without moves is written as [] and not null.
  Json line = Json::array();
  for (const shogi::Move m : moves) line.push_back(shogi::to_usi(m));
  return line;
}

const char* mode_name(const Problem& p) {
  // Tested before the mode, because a check also runs as COMPLETE.
  if (p.extras.check) return "check";
  return p.mode == SearchMode::COMPLETE ? "complete" : "default";
}

Json counters(const SearchStats& s) {
  return Json{{"total_nodes", s.total_nodes},
              {"pruned_need_moves", s.pruned_need_moves},
              {"pruned_diff_hand_s", s.pruned_diff_hand_s},
              {"pruned_diff_hand_g", s.pruned_diff_hand_g},
              {"tt_lookups", s.tt_lookups},
              {"tt_hits", s.tt_hits},
              {"tt_stores", s.tt_stores},
              {"tt_store_updates", s.tt_store_updates},
              {"tt_evictions", s.tt_evictions},
              {"tt_size", s.tt_size},
              {"threads", s.threads}};
}

}  // namespace

Json result_document(const Problem& p, const RunOutcome& o) {
  Json doc;
  doc["problem"] = Json{{"file", platform::text_of(p.problem_path)}, {"start_sfen", p.start_sfen}, {"target_sfen", p.target_sfen},
                        {"max_depth", p.max_depth},        {"limit", p.limit},           {"mode", mode_name(p)}};
  doc["interrupted"] = !o.reported;
  Json solutions = Json::array();
  for (const Solution& s : o.solutions) solutions.push_back(usi_moves(s));
  doc["solutions"] = std::move(solutions);
  // The same lines in KI2, as a composer prints them.
  shogi::Position start;
  const bool start_read = !start.set_sfen(p.start_sfen).has_value();
  Json ki2 = Json::array();
  for (const Solution& s : o.solutions) ki2.push_back(start_read ? shogi::to_ki2_line(start, s) : "");
  doc["solutions_ki2"] = std::move(ki2);
  if (o.reported && p.mode == SearchMode::COMPLETE) doc["verdict"] = o.all_found ? "all" : "limit";
  if (p.extras.check) {
    const Solution& intended = p.extras.check->record.moves;
    Json check{{"intended", usi_moves(intended)}};
    if (o.reported) {
      check["unique"] = check_exit_status(p, o) == 0;
      Json cooks = Json::array();
      for (std::size_t n = 0; n < o.solutions.size(); ++n)
        if (const auto ply = departure_ply(intended, o.solutions[n]))
          cooks.push_back(Json{{"solution", n + 1}, {"departure_ply", *ply}});
      check["cooks"] = std::move(cooks);
    }
    doc["check"] = std::move(check);
  }
  if (p.extras.shortest && o.reported) doc["shortest"] = o.shortest ? Json(*o.shortest) : Json(nullptr);
  doc["counters"] = counters(o.stats);
  doc["elapsed_seconds"] = o.elapsed_seconds;
  return doc;
}

bool write_result_json(const Problem& p, const RunOutcome& outcome) {
  if (p.extras.json_path.empty() || !outcome.searched) return true;
  try {
    // Paths and SFEN texts of the problem may hold bytes that are not UTF-8: replaced, not thrown.
    const std::string text = result_document(p, outcome).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    replace_file_durably(p.extras.json_path, text, "JSONファイル");
    return true;
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "%s\n", printable_text(e.what()).c_str());
    return false;
  }
}

}  // namespace quenlor
