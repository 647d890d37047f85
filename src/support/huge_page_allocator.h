#pragma once
// An allocator for the search's large tables: blocks of 2 MiB or more are aligned to 2 MiB and
// marked for transparent huge pages, so that random probes over tens of megabytes do not
// spend their time walking page tables. Smaller blocks come from the ordinary heap.

#include <cstddef>
#include <cstdlib>
#include <new>

#include "platform/large_pages.h"

namespace quenlor {

template <typename T>
struct HugePageAllocator {
  using value_type = T;
  static constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < HUGE_PAGE) {
      if (void* p = std::malloc(bytes)) return static_cast<T*>(p);
      throw std::bad_alloc();
    }
    void* p = platform::reserve_table_memory(bytes);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < HUGE_PAGE)
      std::free(p);
    else
      platform::release_table_memory(p, bytes);
  }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }
};

}  // namespace quenlor
