#pragma once
// What a run may ask of the search, checked before it asks: the most threads, the checkpoint
// intervals, and the problem's positions and squares as the search needs them (a king on
// each side, fixed squares named by two digits).

#include "parallel/parallel_search.h"  // MAX_THREADS, resolve_thread_count
#include "walk/checkpoint.h"           // MAX_CHECKPOINT_SECONDS, DEFAULT_CHECKPOINT_SECONDS
#include "walk/validation.h"           // validate_sfen_has_king, validate_two_digits
