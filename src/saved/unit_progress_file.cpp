#include "saved/unit_progress_file.h"

#include <cinttypes>
#include <cstdio>

#include "support/errors.h"

namespace quenlor {

namespace {

using Json = nlohmann::ordered_json;

// FNV-1a over the state's own text: the counts, each unit, then the solutions as written.
std::string check_value(int64_t begun, const std::vector<UnitLeft>& left, const Json& solutions) {
  std::string text = std::to_string(UNIT_PROGRESS_FORMAT) + "|" + std::to_string(begun) + "|";
  for (const UnitLeft& u : left) {
    for (const uint16_t place : u.key) text += std::to_string(place) + ",";
    text += std::to_string(u.hi) + ";";
  }
  text += "|" + solutions.dump();
  uint64_t h = 14695981039346656037ull;
  for (const char c : text) h = (h ^ uint8_t(c)) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, h);
  return hex;
}

}  // namespace

void put_unit_progress(Json& progress, const UnitProgress& units, const Json& solutions) {
  Json left = Json::array();
  for (const UnitLeft& u : units.left) {
    Json entry = Json::array();
    for (const uint16_t place : u.key) entry.push_back(place);
    entry.push_back(u.hi);
    left.push_back(std::move(entry));
  }
  progress["format"] = UNIT_PROGRESS_FORMAT;
  progress["begun_first_moves"] = units.begun_first_moves;
  progress["units_left"] = std::move(left);
  progress["done"] = units.done;
  progress["check"] = check_value(units.begun_first_moves, units.left, solutions);
}

std::string unit_progress_check(const UnitProgress& units, const Json& solutions) {
  return check_value(units.begun_first_moves, units.left, solutions);
}

std::optional<UnitProgress> read_unit_progress(const Json& progress, const Json& solutions,
                                               const std::string& file_kind) {
  std::optional<UnitProgress> units = parse_unit_progress(progress, file_kind);
  if (!units) return units;
  const auto check = progress.find("check");
  if (check == progress.end() || !check->is_string() || check->get<std::string>() != unit_progress_check(*units, solutions))
    throw InputError(file_kind + "が壊れています（検査値が内容と合いません）");
  return units;
}

std::optional<UnitProgress> parse_unit_progress(const Json& progress, const std::string& file_kind) {
  if (!progress.is_object() || !progress.contains("format")) return std::nullopt;
  const auto bad = [&](const std::string& why) { return InputError(file_kind + "の progress が正しくありません: " + why); };
  const Json& format = progress["format"];
  if (!format.is_number_integer() || format.get<int64_t>() != UNIT_PROGRESS_FORMAT)
    throw bad("この版が読めない形式です（format " + format.dump() + "）");
  UnitProgress units;
  const auto begun = progress.find("begun_first_moves");
  if (begun == progress.end() || !begun->is_number_integer() || begun->get<int64_t>() < 0 ||
      begun->get<int64_t>() > 65535)
    throw bad("begun_first_moves が 0 から 65535 までの整数ではありません");
  units.begun_first_moves = begun->get<int64_t>();
  const auto left = progress.find("units_left");
  if (left == progress.end() || !left->is_array()) throw bad("units_left が配列ではありません");
  for (const Json& entry : *left) {
    if (!entry.is_array() || entry.size() < 3) throw bad("units_left の要素が3つ以上の整数の配列ではありません");
    UnitLeft u;
    for (std::size_t i = 0; i < entry.size(); ++i) {
      const Json& n = entry[i];
      if (!n.is_number_integer() || n.get<int64_t>() < 0 || n.get<int64_t>() > 65535)
        throw bad("units_left に 0 から 65535 までの整数でない値があります: " + n.dump());
      if (i + 1 < entry.size())
        u.key.push_back(uint16_t(n.get<int64_t>()));
      else
        u.hi = uint16_t(n.get<int64_t>());
    }
    units.left.push_back(std::move(u));
  }
  const auto done = progress.find("done");
  if (done == progress.end() || !done->is_number() || !(done->get<double>() >= 0 && done->get<double>() <= 1))
    throw bad("done が 0 から 1 までの数ではありません");
  units.done = done->get<double>();
  return units;
}

}  // namespace quenlor
