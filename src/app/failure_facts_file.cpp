#include "app/failure_facts_file.h"

#include <cstring>
#include <string>
#include <string_view>

#include "app/io_utils.h"
#include "support/file_io.h"

namespace quenlor {

namespace {

constexpr std::string_view MAGIC = "QNLRFCT1";
constexpr std::size_t CHUNK_FACTS = 1 << 16;

struct Fnv {
  uint64_t h = 14695981039346656037ull;
  void add(std::string_view bytes) {
    for (const char c : bytes) h = (h ^ uint8_t(c)) * 1099511628211ull;
  }
};

void put_number(std::string& out, uint64_t n) {
  for (int i = 0; i < 8; ++i) out += char(uint8_t(n >> (8 * i)));
}

uint64_t number_at(std::string_view bytes, std::size_t at) {
  uint64_t n = 0;
  for (int i = 0; i < 8; ++i) n |= uint64_t(uint8_t(bytes[at + std::size_t(i)])) << (8 * i);
  return n;
}

}  // namespace

std::filesystem::path facts_path_for(const std::filesystem::path& state_path) {
  std::filesystem::path path = state_path;
  return path.replace_extension(".facts");
}

uint64_t problem_fingerprint(const Problem& p) {
  Fnv fnv;
  fnv.add(problem_members(p.start_sfen, p.target_sfen, p.max_depth, p.limit, p.margin, p.fixed_rfs, true).dump());
  return fnv.h;
}

void write_failure_facts(const std::filesystem::path& path, uint64_t fingerprint, const ExactFailureTable& table) {
  // The count goes before the facts: counted first, then written. A fact the walkers store in
  // between is left out, and one they move is not counted twice: the number written is the
  // number counted.
  uint64_t count = 0;
  table.for_each_fact([&](uint64_t, uint64_t) { ++count; });
  replace_file_durably_by(path, "探索の記録ファイル", [&](const std::function<bool(std::string_view)>& put) {
    Fnv fnv;
    std::string piece(MAGIC);
    put_number(piece, fingerprint);
    put_number(piece, count);
    uint64_t written = 0;
    bool ok = true;
    auto flush = [&] {
      fnv.add(piece);
      ok = ok && put(piece);
      piece.clear();
    };
    table.for_each_fact([&](uint64_t key, uint64_t depths) {
      if (written == count) return;
      put_number(piece, key);
      put_number(piece, depths);
      ++written;
      if (piece.size() >= CHUNK_FACTS * 16) flush();
    });
    // Facts that moved away under a growth leave the count short: filled with empty facts,
    // which a reader skips.
    for (; written < count; ++written) {
      put_number(piece, 0);
      put_number(piece, 0);
    }
    flush();
    put_number(piece, fnv.h);
    return ok && put(piece);
  });
}

std::shared_ptr<const std::vector<uint64_t>> read_failure_facts(const std::filesystem::path& path,
                                                                uint64_t fingerprint) {
  std::string bytes;
  try {
    bytes = read_file_bytes(path);
  } catch (const FileError&) {
    return nullptr;
  }
  const std::size_t head = MAGIC.size() + 16;
  if (bytes.size() < head + 8 || std::string_view(bytes).substr(0, MAGIC.size()) != MAGIC) return nullptr;
  if (number_at(bytes, MAGIC.size()) != fingerprint) return nullptr;
  const uint64_t count = number_at(bytes, MAGIC.size() + 8);
  if (count > (bytes.size() - head - 8) / 16 || head + count * 16 + 8 != bytes.size()) return nullptr;
  Fnv fnv;
  fnv.add(std::string_view(bytes).substr(0, bytes.size() - 8));
  if (fnv.h != number_at(bytes, bytes.size() - 8)) return nullptr;
  auto facts = std::make_shared<std::vector<uint64_t>>();
  facts->reserve(std::size_t(count) * 2);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t key = number_at(bytes, head + i * 16), depths = number_at(bytes, head + i * 16 + 8);
    if (depths == 0) continue;
    facts->push_back(key);
    facts->push_back(depths);
  }
  return facts;
}

}  // namespace quenlor
