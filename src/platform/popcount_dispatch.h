#pragma once
// Bit counts in the complete search's hottest functions. Built for any x86-64, a count is a call
// into the compiler's library; such a function is compiled twice, once with the processor's
// POPCNT instruction, and a flag read once at the start picks that one where the processor has
// it. (Linux's loader could pick through an ifunc, but Windows has none: one way serves both.)
// A build for a processor that always has it (-mpopcnt, -march=native) needs no second copy.

namespace quenlor::platform {

#if defined(__x86_64__) && !defined(__POPCNT__)
constexpr bool HAS_POPCNT_VARIANT = true;
#define QUENLOR_WITH_POPCNT __attribute__((target("popcnt")))
#else
constexpr bool HAS_POPCNT_VARIANT = false;
#define QUENLOR_WITH_POPCNT
#endif
// The body shared by both copies is compiled into each, with its caller's instructions.
#define QUENLOR_ALWAYS_INLINE __attribute__((always_inline))

#if defined(__x86_64__) && !defined(__POPCNT__)
inline bool detect_popcnt() {
  __builtin_cpu_init();  // static initialisers may run before the compiler's own
  return __builtin_cpu_supports("popcnt") != 0;
}
// Read on every call: a plain load, set once before main.
inline const bool PROCESSOR_HAS_POPCNT = detect_popcnt();
#else
inline constexpr bool PROCESSOR_HAS_POPCNT = true;
#endif

}  // namespace quenlor::platform
