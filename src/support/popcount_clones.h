#pragma once
// Bit counts in the complete search's hottest functions. Built for any x86-64, a count is a call
// into the compiler's library; these functions are compiled twice, once with the processor's
// POPCNT instruction, and the loader picks that one where the processor has it. A build for a
// processor that always has it (-mpopcnt, -march=native) needs no clones.

#if defined(__x86_64__) && !defined(__POPCNT__) && !defined(QUENLOR_NO_CLONES)
#define QUENLOR_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define QUENLOR_POPCOUNT_CLONES
#endif
