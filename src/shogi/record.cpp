#include "shogi/record.h"

#include <algorithm>
#include <cstdio>

#include "shogi/record_reading.h"

namespace shogi {

using namespace record_reading;

namespace {

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool looks_like_kif(const std::vector<std::string_view>& lines) {
  for (std::string_view raw : lines) {
    const std::string_view l = trim(raw);
    if (l.starts_with("手合割") || l.starts_with("手数----") || l.starts_with("先手の持駒") ||
        l.starts_with("後手の持駒") || l.starts_with("開始日時") || l.starts_with("先手：") || l.starts_with("後手："))
      return true;
    if (starts_with_digit(l)) {
      std::size_t i = 0;
      while (i < l.size() && l[i] >= '0' && l[i] <= '9') ++i;
      std::string_view rest = trim(l.substr(i));
      // The size comparison holds only if trim removed a blank after the number, so "1 ７六歩" counts
      // as KIF while "1７六歩" does not. It must come first, because consume_one_of shortens rest
      // when it matches.
      if (rest.size() < l.size() - i && (consume_one_of(rest, FULLWIDTH_DIGITS) >= 0 || rest.starts_with("同")))
        return true;
    }
  }
  return false;
}

bool looks_like_csa(const std::vector<std::string_view>& lines) {
  for (std::string_view raw : lines) {
    const std::string_view l = trim(raw);
    if (l.empty() || l.starts_with("'")) continue;
    // The first statement decides.
    if (l.starts_with("V2") || l.starts_with("V1") || l.starts_with("N+") || l.starts_with("N-") ||
        l.starts_with("PI") || l.starts_with("P1") || l.starts_with("P+") || l.starts_with("P-") ||
        l.starts_with("$") || l == "+" || l == "-")
      return true;
    // A move needs a side mark, a digit and at least seven bytes, as in "+7776FU". Anything else
    // here ends the scan with false, even if later lines look like CSA.
    return (l[0] == '+' || l[0] == '-') && l.size() >= 7 && l[1] >= '0' && l[1] <= '9';
  }
  return false;
}

bool looks_like_ki2(const std::vector<std::string_view>& lines) {
  for (std::string_view raw : lines) {
    const std::string_view l = trim(raw);
    // Comment and note lines are passed over because their free text could itself read like a
    // move.
    if (l.starts_with("*") || l.starts_with("#") || l.starts_with("&")) continue;
    if (is_ki2_move_line(l)) return true;
  }
  return false;
}

bool looks_like_usi(const std::vector<std::string_view>& lines) {
  for (std::string_view raw : lines) {
    const std::string_view l = trim(raw);
    if (l.empty()) continue;
    // Only the first line that is not blank is judged, so a "position" line further down does not
    // make the text USI.
    return l.starts_with("position ") || l.starts_with("startpos") || l.starts_with("sfen ") || l == "position";
  }
  return false;
}

}  // namespace

std::optional<RecordFormat> detect_record_format(std::string_view text, std::string_view extension) {
  const std::vector<std::string_view> lines = lines_of(text);
  // The order of these tests is the priority when the extension does not help: front() below picks
  // USI, then CSA, KIF and KI2.
  std::vector<RecordFormat> fits;
  if (looks_like_usi(lines)) fits.push_back(RecordFormat::USI);
  if (looks_like_csa(lines)) fits.push_back(RecordFormat::CSA);
  if (looks_like_kif(lines)) fits.push_back(RecordFormat::KIF);
  if (looks_like_ki2(lines)) fits.push_back(RecordFormat::KI2);
  if (fits.empty()) return std::nullopt;
  const std::string ext = lower_ascii(extension);
  std::optional<RecordFormat> hinted;
  if (ext == ".kif" || ext == ".kifu") hinted = RecordFormat::KIF;
  if (ext == ".ki2" || ext == ".ki2u" || ext == ".txt") hinted = RecordFormat::KI2;
  if (ext == ".csa") hinted = RecordFormat::CSA;
  if (ext == ".usi" || ext == ".sfen") hinted = RecordFormat::USI;
  // A hint counts only if the text passed that format's test. A ".csa" name on text that fits KIF
  // alone still gives KIF.
  if (hinted && std::find(fits.begin(), fits.end(), *hinted) != fits.end()) return hinted;
  return fits.front();
}

namespace {

RecordResult read_as(RecordFormat format, std::string_view text) {
  switch (format) {
    case RecordFormat::KIF:
      return read_kif(text);
    case RecordFormat::KI2:
      return read_ki2(text);
    case RecordFormat::CSA:
      return read_csa(text);
    case RecordFormat::USI:
      return read_usi_record(text);
  }
  return error("棋譜の形式（KIF、KI2、CSA、USI）が分かりません");
}

}  // namespace

RecordResult read_record(std::string_view text, std::string_view extension) {
  const std::optional<RecordFormat> format = detect_record_format(text, extension);
  if (!format) return error("棋譜の形式（KIF、KI2、CSA、USI）が分かりません");
  RecordResult result = read_as(*format, text);
  // Numbered lines of KI2 moves look like KIF, and a KIF file may be saved as .txt: when the
  // format chosen refuses the text, the other one that it fits may read it.
  if (std::holds_alternative<RecordError>(result) && (*format == RecordFormat::KIF || *format == RecordFormat::KI2)) {
    const std::vector<std::string_view> lines = lines_of(text);
    const RecordFormat other = *format == RecordFormat::KIF ? RecordFormat::KI2 : RecordFormat::KIF;
    // The other format must pass its own test before it is tried, so text with no sign of it keeps
    // the first refusal.
    if (other == RecordFormat::KIF ? looks_like_kif(lines) : looks_like_ki2(lines)) {
      RecordResult second = read_as(other, text);
      // Only a success replaces the first result. If both readers refuse, the caller gets the
      // reason from the format detected first.
      if (std::holds_alternative<GameRecord>(second)) return second;
    }
  }
  return result;
}

// ---- KIF writer ----


namespace {

// Display columns: ASCII one, every other character two.
int columns(std::string_view s) {
  // Bytes of the form 10xxxxxx continue a character and are skipped, so each character counts
  // once, at its lead byte. "７六歩(77)" gives 3 × 2 + 4 = 10.
  int n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) n += static_cast<unsigned char>(c) < 0x80 ? 1 : 2;
  return n;
}

// One move line: "   3 ２六歩(27)      ( 0:00/00:00:00)", with "+" when a branch follows.
std::string kif_move_line(std::size_t ply, Move m, Move previous, bool branch_follows) {
  // A declined promotion is written as a plain move, as common programs read it.
  const std::string text = to_kif(m, previous);
  char number[16];
  std::snprintf(number, sizeof number, "%4zu ", ply);
  return number + text + std::string(std::size_t(std::max(1, 13 - columns(text))), ' ') + "( 0:00/00:00:00)" +
         (branch_follows ? "+" : "") + "\n";
}

// The lines as a tree: each node a move, its children in the order the lines first play them.
struct MoveTree {
  struct Node {
    Move move;
    std::vector<std::size_t> children;
  };
  std::vector<Node> nodes{Node{}};  // nodes[0]: the start, no move

  void add(std::span<const Move> line) {
    std::size_t at = 0;
    for (const Move m : line) {
      std::size_t next = 0;
      for (const std::size_t c : nodes[at].children)
        if (nodes[c].move == m) next = c;
      if (next == 0) {
        next = nodes.size();
        nodes.push_back(Node{m, {}});
        nodes[at].children.push_back(next);
      }
      at = next;
    }
  }
};

// From `first` (a child of `parent`, at `ply`) down the first children: the moves, then each
// branch beside them from the deepest ply up.
void write_branch_line(const MoveTree& tree, std::size_t parent, std::size_t first, std::size_t ply, Move previous,
                       std::string& s) {
  struct Step {
    std::size_t parent, node, ply;
    Move previous;
  };
  std::vector<Step> steps;
  for (std::size_t at = parent, node = first;; ++ply) {
    const auto& siblings = tree.nodes[at].children;
    const bool branch_follows = siblings.size() > 1 && node != siblings.back();
    s += kif_move_line(ply, tree.nodes[node].move, previous, branch_follows);
    steps.push_back({at, node, ply, previous});
    previous = tree.nodes[node].move;
    if (tree.nodes[node].children.empty()) break;
    at = node;
    node = tree.nodes[node].children.front();
  }
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    const auto& siblings = tree.nodes[step->parent].children;
    // Only the first child of each node lies on this line: its later siblings branch off here.
    if (siblings.front() != step->node) continue;
    for (std::size_t i = 1; i < siblings.size(); ++i) {
      s += "\n変化：" + std::to_string(step->ply) + "手\n";
      write_branch_line(tree, step->parent, siblings[i], step->ply, step->previous, s);
    }
  }
}

}  // namespace

std::string write_kif(const Position& start, std::span<const Move> moves, std::string_view start_time) {
  std::string s = "#KIF version=2.0 encoding=Shift_JIS\n" + record_start_lines(start, start_time);
  s += "手数----指手---------消費時間--\n";
  Move previous = Move::none();
  std::size_t n = 0;
  for (const Move m : moves) {
    s += kif_move_line(++n, m, previous, false);
    previous = m;
  }
  s += "まで" + std::to_string(moves.size()) + "手\n";
  return s;
}

std::string write_kif_tree(const Position& start, std::span<const std::vector<Move>> lines, std::string_view start_time) {
  MoveTree tree;
  for (const auto& line : lines) tree.add(line);
  std::string s = "#KIF version=2.0 encoding=Shift_JIS\n" + record_start_lines(start, start_time);
  s += "手数----指手---------消費時間--\n";
  if (tree.nodes[0].children.empty()) return s + "まで0手\n";
  // The main line first, then its "まで" line, then the branches.
  std::string branches;
  write_branch_line(tree, 0, tree.nodes[0].children.front(), 1, Move::none(), branches);
  const std::size_t main_length = lines.empty() ? 0 : lines.front().size();
  const std::size_t split = branches.find("\n変化：");
  s += branches.substr(0, split);
  s += "まで" + std::to_string(main_length) + "手\n";
  if (split != std::string::npos) s += branches.substr(split);
  return s;
}

}  // namespace shogi
