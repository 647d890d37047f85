/*
 * Supplies the rules both proven side bounds count with.
 */
#include "walk/complete_cuts.h"

#include "bounds/reach_tables.h"

namespace quenlor {

// ProvenBound dereferences the table pointer, so it must not be null.
BoundRules complete_bound_rules() { return {&exact_reach_tables(), true}; }

}  // namespace quenlor
