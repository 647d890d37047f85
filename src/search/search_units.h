#pragma once
// The complete search's work units as its saved states and its parts name them: the units'
// list in the one-thread order, the unit a solution lies in, and the units left rebuilt from
// their saved keys.

#include "parallel/search_parts.h"  // complete_search_units, unit_of
#include "parallel/work_units.h"    // WorkUnit, line_key, units_from_keys
