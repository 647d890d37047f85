#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace quenlor::platform {

namespace {
constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;
}

void* reserve_table_memory(std::size_t bytes) {
  // Anonymous pages arrive zeroed and are backed only once touched. One huge page more than
  // asked lets the block start on a huge-page boundary; the ends around it are given back.
  const std::size_t mapped = bytes + HUGE_PAGE;
  void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~std::uintptr_t(HUGE_PAGE - 1);
  if (aligned > start) munmap(p, aligned - start);
  const std::uintptr_t end = start + mapped;
  const std::uintptr_t used_end = (aligned + bytes + 4095) & ~std::uintptr_t(4095);  // munmap takes whole pages
  if (end > used_end) munmap(reinterpret_cast<void*>(used_end), end - used_end);
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);  // advice only
  return reinterpret_cast<void*>(aligned);
}

void release_table_memory(void* p, std::size_t bytes) {
  if (p) munmap(p, bytes);
}

}  // namespace quenlor::platform
