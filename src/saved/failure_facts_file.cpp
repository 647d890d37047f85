#include "saved/failure_facts_file.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/paths.h"
#include "saved/saved_problem.h"
#include "support/file_io.h"

namespace quenlor {

namespace {

constexpr std::string_view MAGIC = "QNLRFCT2";
constexpr std::size_t CHUNK_BYTES = std::size_t(1) << 20;

// A check value over 8-byte words: a fact at a time, so that a checkpoint of millions of facts
// costs little beside writing them.
struct WordCheck {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  void add(uint64_t word) {
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
};

void put_number(std::string& out, uint64_t n) {
  char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = char(uint8_t(n >> (8 * i)));
  out.append(bytes, 8);
}

uint64_t number_at(std::string_view bytes, std::size_t at) {
  uint64_t n = 0;
  for (int i = 0; i < 8; ++i) n |= uint64_t(uint8_t(bytes[at + std::size_t(i)])) << (8 * i);
  return n;
}

}  // namespace

std::filesystem::path facts_path_for(const std::filesystem::path& state_path) {
  // One byte longer than the state's ".json": a state name that just fits the file system's
  // 255 bytes has its stem cut, at a character's start, so that its facts can be kept too.
  constexpr std::size_t NAME_LIMIT = 255;
  const std::string extension = ".facts";
  std::string stem = platform::text_of(state_path.stem());
  if (stem.size() + extension.size() > NAME_LIMIT) {
    std::size_t cut = NAME_LIMIT - extension.size();
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return state_path.parent_path() / platform::path_of(stem + extension);
}

uint64_t problem_fingerprint(const Problem& p) {
  uint64_t h = 14695981039346656037ull;
  for (const char c : problem_members(p.start_sfen, p.target_sfen, p.max_depth, p.limit, p.margin, p.fixed_rfs, true)
                          .dump())
    h = (h ^ uint8_t(c)) * 1099511628211ull;
  return h;
}

void write_failure_facts(const std::filesystem::path& path, uint64_t fingerprint, const ExactFailureTable& table) {
  replace_file_durably_by(path, "探索の記録ファイル", [&](const std::function<bool(std::string_view)>& put) {
    return put_failure_facts(put, fingerprint, table);
  });
}

bool put_failure_facts(const std::function<bool(std::string_view)>& put, uint64_t fingerprint,
                       const ExactFailureTable& table) {
  // One pass over the table: the count and the check value follow the facts.
  WordCheck check;
  check.add(fingerprint);
  std::string piece(MAGIC);
  piece.reserve(CHUNK_BYTES + 64);
  put_number(piece, fingerprint);
  uint64_t count = 0;
  bool ok = true;
  table.for_each_fact([&](uint64_t key, uint64_t depths) {
    put_number(piece, key);
    put_number(piece, depths);
    check.add(key);
    check.add(depths);
    ++count;
    if (piece.size() >= CHUNK_BYTES) {
      ok = ok && put(piece);
      piece.clear();
    }
  });
  put_number(piece, count);
  check.add(count);
  put_number(piece, check.h);
  return ok && put(piece);
}

std::shared_ptr<const std::vector<uint64_t>> read_failure_facts(const std::filesystem::path& path,
                                                                uint64_t fingerprint) {
  std::string bytes;
  try {
    bytes = read_file_bytes(path);
  } catch (const FileError&) {
    return nullptr;
  }
  return parse_failure_facts(bytes, fingerprint);
}

std::shared_ptr<const std::vector<uint64_t>> parse_failure_facts(std::string_view bytes, uint64_t fingerprint) {
  const std::size_t head = MAGIC.size() + 8, tail = 16;
  if (bytes.size() < head + tail || bytes.substr(0, MAGIC.size()) != MAGIC) return nullptr;
  if (number_at(bytes, MAGIC.size()) != fingerprint || (bytes.size() - head - tail) % 16 != 0) return nullptr;
  const uint64_t count = (bytes.size() - head - tail) / 16;
  if (number_at(bytes, bytes.size() - tail) != count) return nullptr;
  WordCheck check;
  check.add(fingerprint);
  auto facts = std::make_shared<std::vector<uint64_t>>();
  facts->reserve(std::size_t(count) * 2);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t key = number_at(bytes, head + i * 16), depths = number_at(bytes, head + i * 16 + 8);
    check.add(key);
    check.add(depths);
    facts->push_back(key);
    facts->push_back(depths);
  }
  check.add(count);
  if (check.h != number_at(bytes, bytes.size() - 8)) return nullptr;
  return facts;
}

}  // namespace quenlor
