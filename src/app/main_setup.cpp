#include "app/main_setup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <regex>

#include "app/check_mode.h"
#include "app/config.h"
#include "app/io_utils.h"
#include "board/board_utils.h"
#include "search/search_limits.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "shogi/notation.h"
#include "support/errors.h"
#include "support/file_io.h"
#include "support/text_utils.h"

namespace quenlor {

namespace {

constexpr const char* SETTINGS_ERROR = "設定エラー";

using Values = std::map<std::string, std::string>;

// The pointer leads into the map and is good only while the map lives. Null means the key is
// absent, which callers tell apart from a key with an empty value.
const std::string* find(const Values& values, const std::string& key) {
  const auto it = values.find(key);
  return it == values.end() ? nullptr : &it->second;
}

// The fallback stands in for an absent key only; a value that is present, even an empty one, goes
// to parse_integer.
int64_t integer_setting(const Values& values, const std::string& key, int64_t fallback) {
  const std::string* v = find(values, key);
  return v ? parse_integer(*v, key) : fallback;
}

// 0 or absent: the default search; 1: the complete search.
bool complete_search_setting(const Values& values) {
  const int64_t v = integer_setting(values, "COMPLETE_SEARCH", 0);
  if (v != 0 && v != 1) throw InputError("COMPLETE_SEARCH の値は 0 か 1 です: '" + std::to_string(v) + "'");
  return v == 1;
}

// 0: one per logical processor; absent: `absent`.
int64_t threads_setting(const Values& values, int64_t absent) {
  const int64_t v = integer_setting(values, "THREADS", absent);
  if (v < 0 || v > MAX_THREADS)
    throw InputError("THREADS の値は 0 から " + std::to_string(MAX_THREADS) + " までです: '" + std::to_string(v) + "'");
  return v;
}

// The option wins over the setting; without either, the complete search writes checkpoints
// and the default search, whose run stays as it always was, does not.
int64_t checkpoint_seconds(const Values& values, const CommandLine& cl, SearchMode mode) {
  // Kept optional so that a written 0 differs from no setting: CHECKPOINT_SECONDS = 0 gives 0 even
  // in the complete mode, where an absent key gives the default. The range is checked before the
  // option is looked at, so a bad setting fails even when the option overrides it.
  std::optional<int64_t> set;
  if (find(values, "CHECKPOINT_SECONDS")) {
    set = integer_setting(values, "CHECKPOINT_SECONDS", 0);
    if (*set < 0 || *set > MAX_CHECKPOINT_SECONDS)
      throw InputError("CHECKPOINT_SECONDS の値は 0 から " + std::to_string(MAX_CHECKPOINT_SECONDS) + " までです: '" +
                       std::to_string(*set) + "'");
  }
  if (cl.checkpoint_seconds) return *cl.checkpoint_seconds;
  if (set) return *set;
  return mode == SearchMode::COMPLETE ? DEFAULT_CHECKPOINT_SECONDS : 0;
}

// --part K/N with 1 <= K <= N.
SearchPart part_option(const std::string& value) {
  // At most nine digits a side keep std::stoll within range. The whole text must match, so signs
  // and blanks are refused. "2/3" gives part 2 of 3, while "0/3" and "4/3" have the right form but
  // fail the range test and reach the throw.
  static const std::regex FORM("([0-9]{1,9})/([0-9]{1,9})");
  std::smatch m;
  if (std::regex_match(value, m, FORM)) {
    const int64_t index = std::stoll(m[1]), count = std::stoll(m[2]);
    if (index >= 1 && index <= count) return SearchPart{index, count, 0};
  }
  throw InputError("--part の値は K/N（1 ≤ K ≤ N の整数）で指定します: '" + printable_text(value) + "'");
}

// Parts add up to a single run only in the complete mode: the default search's cuts depend on
// the order in which positions are met.
void split_search_options(const CommandLine& cl, Problem& p) {
  // Needs p.mode already settled from the setting and --complete, since the test below reads it.
  if (cl.part && cl.merge) throw InputError("--part と --merge は同時に指定できません。");
  const char* option = cl.part ? "--part" : cl.merge ? "--merge" : nullptr;
  if (option && p.mode != SearchMode::COMPLETE)
    throw InputError(std::string(option) +
                     " は完全探索モード（--complete または COMPLETE_SEARCH = 1）でのみ使えます。");
  if (cl.part) p.part = part_option(*cl.part);
  p.merge = cl.merge;
}

// The reference leads into `values`. Only absence is refused here: an empty TARGET_SFEN passes and
// is caught by the later test. The message is just the quoted key, and in_phase supplies the
// prefix.
const std::string& required(const Values& values, const std::string& key) {
  const std::string* v = find(values, key);
  if (!v) throw InputError("'" + key + "'");
  return *v;
}

// A name written with '/' shows with Windows' own separator there (a no-op elsewhere).
std::filesystem::path joined(const std::string& name) {
  return (config::BASE_DIR / platform::path_of(name)).make_preferred();
}

// What only the check's and the result files' options name (--check RECORD, --json, --kif-out,
// --ki2-out, and the files named after a --check-line) is taken from the working directory, as
// a composer types it after `cd`; the settings' and -i/-o names keep the program's directory.
std::filesystem::path from_working_directory(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return ((ec ? config::BASE_DIR : here) / platform::path_of(name)).lexically_normal().make_preferred();
}

void open_output_file(const std::filesystem::path& path) {
  std::FILE* f = platform::open_for_append(path);
  if (!f) {
    const int err = errno;
    const std::string why = err == ENOENT ? "フォルダが存在しません" : system_reason(err);
    throw InputError("出力ファイルを開けません: " + printable_text(platform::text_of(path)) + "（" + why + "）");
  }
  config::out_fp = f;
}

// Steps 2 to 11; every failure carries the settings prefix.
void read_settings_and_problem(const CommandLine& cl, Problem& p, std::vector<int64_t>& fixed_items) {
  const Values settings = load_kv_file(joined("config.txt"));
  config::output_level = integer_setting(settings, "OUTPUT_LEVEL", 1);
  p.st_pos_output_mode = integer_setting(settings, "ST_POS_OUTPUT_MODE", 1);
  p.tt_memory_mb = integer_setting(settings, "TT_MEMORY_MB", 256);
  p.mode = complete_search_setting(settings) || cl.complete ? SearchMode::COMPLETE : SearchMode::DEFAULT;
  // Without THREADS or --threads the complete search and the check take the whole machine, as a
  // composer who starts the program expects; the default search keeps its one thread, and a part
  // of a split search one too, since its scheduler runs parts side by side, one per core.
  const bool whole_machine = (p.mode == SearchMode::COMPLETE || cl.check || cl.check_line) && !cl.part && !cl.merge;
  const int64_t threads = threads_setting(settings, whole_machine ? 0 : 1);
  p.threads = resolve_thread_count(cl.threads.value_or(threads));
  split_search_options(cl, p);
  // A check is a complete search too, though it becomes one only once its record is read.
  p.checkpoint_seconds =
      checkpoint_seconds(settings, cl, cl.check || cl.check_line ? SearchMode::COMPLETE : p.mode);
  p.resume = cl.resume;
  const std::string* input_setting = find(settings, "INPUT_FILE");
  const std::string* output_setting = find(settings, "OUTPUT_FILE");
  const std::string input = cl.check        ? *cl.check
                            : cl.check_line ? std::string("-")
                            : !cl.input.empty() ? cl.input
                            : input_setting     ? *input_setting
                                                : "";
  const std::string output = !cl.output.empty() ? cl.output : output_setting ? *output_setting : "";
  if (input.empty()) throw InputError("入力ファイルが指定されていません。");
  if (output.empty()) throw InputError("出力ファイルが指定されていません。");
  // Only a setting can hold a NUL (a command-line argument cannot), and no file name can.
  for (const auto& [name, key] : {std::pair{&input, "INPUT_FILE"}, std::pair{&output, "OUTPUT_FILE"}})
    if (name->find('\0') != std::string::npos)
      throw InputError(std::string(key) + " のファイル名に NUL 文字があります: '" + printable_text(*name) + "'");
  p.problem_path = cl.check ? from_working_directory(input) : joined(input);
  for (const std::string& file : cl.merge_files) p.merge_files.push_back(joined(file));
  if (cl.kif_out && !cl.kif_out->empty()) p.extras.kif_out_dir = from_working_directory(*cl.kif_out);
  if (cl.ki2_out && !cl.ki2_out->empty()) p.extras.ki2_out_dir = from_working_directory(*cl.ki2_out);
  if (cl.json && !cl.json->empty()) p.extras.json_path = from_working_directory(*cl.json);
  p.extras.output_path = joined(output);
  p.extras.shortest = cl.shortest;
  if (cl.check_line) {
    set_up_check_line(*cl.check_line, from_working_directory("."), cl.limit.value_or(CHECK_DEFAULT_LIMIT), p);
    open_output_file(p.extras.output_path);
    return;
  }
  if (cl.check) {
    // A record that cannot be checked leaves the output file as it was.
    set_up_check(p.problem_path, cl.limit.value_or(CHECK_DEFAULT_LIMIT), p);
    open_output_file(p.extras.output_path);
    return;
  }
  open_output_file(p.extras.output_path);

  const Values problem = load_kv_file(p.problem_path);
  const std::string* start = find(problem, "START_SFEN");
  p.start_sfen = start ? *start : "";
  p.target_sfen = required(problem, "TARGET_SFEN");
  p.max_depth = parse_integer(required(problem, "MAX_DEPTH"), "MAX_DEPTH");
  p.limit = parse_integer(required(problem, "LIMIT"), "LIMIT");
  p.margin = parse_integer(required(problem, "MARGIN"), "MARGIN");
  if (const std::string* fixed = find(problem, "FIXED_PIECES"); fixed && !fixed->empty()) {
    std::size_t from = 0;
    for (;;) {
      const std::size_t comma = fixed->find(',', from);
      const int64_t x = parse_integer(trim(std::string_view(*fixed).substr(from, comma - from)), "FIXED_PIECES");
      if (std::find(fixed_items.begin(), fixed_items.end(), x) == fixed_items.end()) fixed_items.push_back(x);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }

  const std::string path = printable_text(platform::text_of(p.problem_path));
  if (p.target_sfen.empty()) throw InputError(path + " に TARGET_SFEN が設定されていません。");
  if (p.max_depth == 0) throw InputError(path + " に MAX_DEPTH が設定されていません。");
  if (p.max_depth < 0) throw InputError(path + " の MAX_DEPTH は 1 以上である必要があります。");
  if (p.limit == 0) throw InputError(path + " に LIMIT が設定されていません。");
  if (p.margin < 0) throw InputError(path + " の MARGIN は 0 以上である必要があります。");
  p.debug_usis = load_debug_sol(p.problem_path);
}

shogi::Position build_position(const std::string& sfen) {
  validate_sfen_has_king(sfen);
  shogi::Position pos;
  if (auto reason = pos.set_sfen(sfen)) throw InputError(*reason);
  return pos;
}

// Each fixed square must hold a piece of the start position; its display names side and piece.
void check_fixed_squares(const std::vector<int64_t>& fixed_items, Problem& p) {
  // Needs p.start, so it runs after the start position's phase.
  for (const int64_t x : fixed_items) {
    const auto [file, rank] = validate_two_digits(x);
    const int code = p.start.piece_on(file_rank_to_sq(file, rank));
    if (code == 0) throw InputError(std::to_string(x) + "に駒がありません。");
    const std::string name = piece_value_to_name(code);  // side (two characters) + piece (one)
    // A name such as 先手歩 is 9 bytes, so piece_at is 6 and square 77 is shown as 先手77歩.
    const std::size_t piece_at = name.size() - 3;        // each of these characters is 3 bytes in UTF-8
    p.fixed_rfs.push_back(int(x));
    p.display_fixed_rfs.emplace_back(int(x), name.substr(0, piece_at) + std::to_string(x) + name.substr(piece_at));
  }
}

// Only InputError is given the prefix; unrelated exceptions pass through unchanged.
template <typename F>
void in_phase(const char* prefix, F&& step) {
  try {
    step();
  } catch (const InputError& e) {
    throw SetupFailure{prefix, e.what()};
  }
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// Mode 2: both diagrams; mode 1: both unless the start is the initial position; else the target.
std::string header_diagram(const Problem& p) {
  const bool both = p.st_pos_output_mode == 2 || (p.st_pos_output_mode == 1 && p.start.sfen() != INI_SFEN);
  return both ? joined_lines(get_boards_side_by_side(p.start, p.target)) : shogi::to_bod(p.target);
}

}  // namespace

Problem set_up_run(const CommandLine& cl) {
  Problem p;
  std::vector<int64_t> fixed_items;
  in_phase(SETTINGS_ERROR, [&] { read_settings_and_problem(cl, p, fixed_items); });
  if (p.start_sfen.empty()) p.start_sfen = INI_SFEN;
  // Out-of-range values are adjusted without an error: a LIMIT of 25 becomes 10, -3 becomes 1, and
  // a MARGIN of 8 becomes 5. The limit of a check goes through the same clamp.
  p.limit = std::clamp<int64_t>(p.limit, 1, 10);
  p.margin = std::min<int64_t>(p.margin, 5);
  in_phase("開始局面エラー", [&] { p.start = build_position(p.start_sfen); });
  in_phase("指定局面エラー", [&] { p.target = build_position(p.target_sfen); });
  in_phase("不動駒設定エラー", [&] { check_fixed_squares(fixed_items, p); });
  return p;
}

void write_header(const Problem& p) {
  out("【開始】Quenlor " + std::string(config::VERSION) + ", " + local_time_text(), 0, true, true);
  out("入力ファイル：" + printable_text(platform::text_of(p.problem_path)), 1, false, true);
  out("開始局面：" + p.start.sfen(), 0, true, true);
  out("指定局面：" + p.target.sfen(), 0, true, true);
  out(header_diagram(p), 1, true, true);
  out("指定手数：" + std::to_string(p.max_depth), 0, true, true);
  out("解数上限：" + std::to_string(p.limit), 1, true, true);
  if (p.mode == SearchMode::COMPLETE) {
    out("探索モード：完全", 1, true, true);
    out("完全探索モードでは MARGIN を使いません", 1, true, true);
    if (p.threads > 1) out("スレッド数：" + std::to_string(p.threads), 1, true, true);
    if (p.merged_parts > 0) out("分割探索の統合：" + std::to_string(p.merged_parts) + "個の部分", 1, true, true);
    if (p.part)
      out("分割探索：" + std::to_string(p.part->count) + "個の部分の" + std::to_string(p.part->index) + "番目", 1, true,
          true);
  } else if (p.threads != 1) {
    out("並列探索は完全探索モードでのみ行います", 1, true, true);
  }
  if (!p.display_fixed_rfs.empty()) {
    std::string list;
    for (const auto& [rf, text] : p.display_fixed_rfs) list += (list.empty() ? "" : "、") + text;
    out("不動駒：" + list, 0, true, true);
  }
  out("--------------------", 1, true, true);
  log_system_info();
}

}  // namespace quenlor
