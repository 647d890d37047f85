#include "platform/large_pages.h"

#include <windows.h>

#include <atomic>

namespace quenlor::platform {

namespace {

// The lock-pages privilege is in the token only when an administrator granted it; it must still
// be enabled before large pages can be had.
bool large_pages_enabled() {
  static const bool enabled = [] {
    if (GetLargePageMinimum() == 0) return false;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool ok = LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
              AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
              GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return ok;
  }();
  return enabled;
}

}  // namespace

void* reserve_table_memory(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  if (large_pages_enabled()) {
    const SIZE_T page = GetLargePageMinimum();
    const SIZE_T rounded = (bytes + page - 1) / page * page;
    if (void* p = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE)) return p;
  }
  // Committed pages are zeroed and get physical memory only once touched. VirtualAlloc gives
  // 64 KiB alignment: reserve a huge page more and commit the aligned part.
  constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;
  void* region = VirtualAlloc(nullptr, bytes + HUGE_PAGE, MEM_RESERVE, PAGE_NOACCESS);
  if (!region) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(region);
  const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~std::uintptr_t(HUGE_PAGE - 1);
  if (!VirtualAlloc(reinterpret_cast<void*>(aligned), bytes, MEM_COMMIT, PAGE_READWRITE)) {
    VirtualFree(region, 0, MEM_RELEASE);
    return nullptr;
  }
  return reinterpret_cast<void*>(aligned);
}

void release_table_memory(void* p, std::size_t) {
  if (!p) return;
  // A region is released from its own start, which may lie before the aligned block.
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(p, &info, sizeof info) != 0) VirtualFree(info.AllocationBase, 0, MEM_RELEASE);
}

}  // namespace quenlor::platform
