// Public entry points of the dispatched math routines: each jumps through its slot of the live
// table, arguments and result untouched. The slot holds the first-call routine until the table
// is published, so the entry points need no test of their own.
#include "fast_math_table.h"

#define UT_FAST_MATH_ENTRY(slot, name, generic, result, params, args) \
  result name params { return g_liveMathTable.name.load(std::memory_order_acquire) args; }
UT_FAST_MATH_SLOTS(UT_FAST_MATH_ENTRY)
#undef UT_FAST_MATH_ENTRY
