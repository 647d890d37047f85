#pragma once
// Memory for the search's large tables: zeroed, backed only once touched where the system does
// so, and on large pages where they are to be had (transparent huge pages on Linux; on Windows
// only with the lock-pages privilege, otherwise ordinary pages, quietly).

#include <cstddef>

namespace quenlor::platform {

// `bytes` of zeroed memory, aligned to 2 MiB; nullptr when the system has none to give.
void* reserve_table_memory(std::size_t bytes);
void release_table_memory(void* p, std::size_t bytes);

}  // namespace quenlor::platform
