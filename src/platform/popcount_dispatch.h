#pragma once
// Bit counts in the complete search's hottest functions. Built for any x86-64, a count is a call
// into the compiler's library; these functions are compiled twice, once with the processor's
// POPCNT instruction, and the loader picks that one where the processor has it. A build for a
// processor that always has it (-mpopcnt, -march=native) needs no clones, and neither do the
// sanitizer builds: the loader runs the picking function before a sanitizer's runtime is up,
// and ThreadSanitizer's instrumentation of it crashes the program at its start.

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define QUENLOR_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define QUENLOR_SANITIZED_BUILD 1
#endif
#endif

#if defined(__x86_64__) && !defined(__POPCNT__) && !defined(QUENLOR_SANITIZED_BUILD)
#define QUENLOR_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define QUENLOR_POPCOUNT_CLONES
#endif
