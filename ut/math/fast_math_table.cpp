// The live dispatch table, its first-call routines and its one-time initialisation.
#include "fast_math_table.h"

#include <mutex>

#include "float16_generic.h"
#include "matrix_generic.h"
#include "plane_generic.h"
#include "quaternion_generic.h"
#include "ut/diag/allocator_check.h"
#include "vector_generic.h"

const FastMathTable GenericMathTable = {
#define UT_FAST_MATH_GENERIC(slot, name, generic, result, params, args) generic,
    UT_FAST_MATH_SLOTS(UT_FAST_MATH_GENERIC)
#undef UT_FAST_MATH_GENERIC
};

std::atomic<uint32_t> g_fastMathLevel{kFastMathLevelUnset};

namespace {

// The first-call routine of each slot: make sure the table is published, then call what the
// slot holds now with the same arguments.
#define UT_FAST_MATH_FIRST_CALL(slot, name, generic, result, params, args) \
  result FirstCall_##name params;
UT_FAST_MATH_SLOTS(UT_FAST_MATH_FIRST_CALL)
#undef UT_FAST_MATH_FIRST_CALL

}  // namespace

constinit LiveMathTable g_liveMathTable = {
#define UT_FAST_MATH_STUB(slot, name, generic, result, params, args) FirstCall_##name,
    UT_FAST_MATH_SLOTS(UT_FAST_MATH_STUB)
#undef UT_FAST_MATH_STUB
};

namespace {

#define UT_FAST_MATH_FIRST_CALL(slot, name, generic, result, params, args) \
  result FirstCall_##name params {                                         \
    InitFastMathTable();                                                   \
    return g_liveMathTable.name.load(std::memory_order_acquire) args;      \
  }
UT_FAST_MATH_SLOTS(UT_FAST_MATH_FIRST_CALL)
#undef UT_FAST_MATH_FIRST_CALL

std::once_flag g_fastMathOnce;

// Builds the whole table privately, then stores it slot by slot and the level last. Callers
// that meet a first-call routine meanwhile wait in call_once, so none of them can find its own
// first-call routine still in the slot after InitFastMathTable returns.
void BuildAndPublish() {
  FastMathTable table = GenericMathTable;
  const uint32_t level = SelectFastMathLevel(&table);
#define UT_FAST_MATH_PUBLISH(slot, name, generic, result, params, args) \
  g_liveMathTable.name.store(table.name, std::memory_order_release);
  UT_FAST_MATH_SLOTS(UT_FAST_MATH_PUBLISH)
#undef UT_FAST_MATH_PUBLISH
  g_fastMathLevel.store(level, std::memory_order_release);
}

}  // namespace

uint32_t InitFastMathTable() {
  CheckAllocatorConformance();
  std::call_once(g_fastMathOnce, BuildAndPublish);
  return g_fastMathLevel.load(std::memory_order_acquire);
}

FastMathTable ReadFastMathTable() {
  FastMathTable table;
#define UT_FAST_MATH_READ(slot, name, generic, result, params, args) \
  table.name = g_liveMathTable.name.load(std::memory_order_acquire);
  UT_FAST_MATH_SLOTS(UT_FAST_MATH_READ)
#undef UT_FAST_MATH_READ
  return table;
}
