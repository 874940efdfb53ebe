// The dispatch table of the math library: one routine pointer (slot) per dispatched routine, in
// the order of fast_math_slots.h. Every public entry point jumps through its slot. The live
// table starts with a first-call routine in every slot; the first call of any dispatched routine
// builds the table for this processor and the registry switches, publishes it, and completes
// the call.
#pragma once

#include <atomic>
#include <cstdint>

#include "fast_math_slots.h"
#include "psgp_kernels.h"
#include "ut_math.h"

// Slot numbers, named after the public routines.
enum FastMathSlot : unsigned {
#define UT_FAST_MATH_ENUM(slot, name, generic, result, params, args) kSlot_##name = slot,
  UT_FAST_MATH_SLOTS(UT_FAST_MATH_ENUM)
#undef UT_FAST_MATH_ENUM
};
inline constexpr unsigned kFastMathSlotCount = 73;

// A table of routines, one member per slot with that slot's signature.
struct FastMathTable {
#define UT_FAST_MATH_MEMBER(slot, name, generic, result, params, args) result(*name) params;
  UT_FAST_MATH_SLOTS(UT_FAST_MATH_MEMBER)
#undef UT_FAST_MATH_MEMBER
};
static_assert(sizeof(FastMathTable) == kFastMathSlotCount * sizeof(void (*)()),
              "one pointer per slot");

// The generic routine of every slot.
extern const FastMathTable GenericMathTable;

// The table the public entry points jump through: atomics, so a slot is read whole while the
// first caller publishes it. Starts with the first-call routines.
struct LiveMathTable {
#define UT_FAST_MATH_LIVE(slot, name, generic, result, params, args) \
  std::atomic<result(*) params> name;
  UT_FAST_MATH_SLOTS(UT_FAST_MATH_LIVE)
#undef UT_FAST_MATH_LIVE
};
extern LiveMathTable g_liveMathTable;

// Levels of g_fastMathLevel.
inline constexpr uint32_t kFastMathLevelUnset = 0xFFFF;
inline constexpr uint32_t kFastMathLevelGeneric = 0;  // generic with the x87 fast entries
inline constexpr uint32_t kFastMathLevelAmd = 1;      // 3DNow!, K7 and AMD SSE arrays
inline constexpr uint32_t kFastMathLevelSse2 = 2;
inline constexpr uint32_t kFastMathLevelSse = 3;

// 0xFFFF until the table is published; stored after every slot, so a reader that sees a level
// also sees the whole table.
extern std::atomic<uint32_t> g_fastMathLevel;

// Builds and publishes the table once per process (later and concurrent calls wait for the
// first and find it done); returns the level. Runs the allocator check on every call. Called by
// the first-call routines.
uint32_t InitFastMathTable();

// What the live table holds now (first-call routines until it is published).
FastMathTable ReadFastMathTable();

// Fills `table` (which starts as the generic table) for this processor and the registry switches
// and returns the level. Does not publish anything.
uint32_t SelectFastMathLevel(FastMathTable* table);

// Bits of GetCpuFeatureFlags.
inline constexpr uint32_t CPU_FEATURE_CPUID = 0x1;
inline constexpr uint32_t CPU_FEATURE_STANDARD = 0x2;
inline constexpr uint32_t CPU_FEATURE_EXTENDED = 0x4;
inline constexpr uint32_t CPU_FEATURE_MMX = 0x20;
inline constexpr uint32_t CPU_FEATURE_SSE = 0x40;
inline constexpr uint32_t CPU_FEATURE_3DNOW = 0x80;
inline constexpr uint32_t CPU_FEATURE_3DNOW_EXT = 0x100;
inline constexpr uint32_t CPU_FEATURE_MMX_EXT = 0x200;

uint32_t GetCpuFeatureFlags();
// 4 when CPUID reports SSE, 8 when it reports SSE2, ORed; 0 without a standard leaf 1.
uint32_t QuerySseSupport();

// Each overwrites the slots of its family; FillAmdEntries decides by the CPUID bits which of its
// groups apply.
void FillX87FastEntries(FastMathTable* table);
void FillSseEntries(FastMathTable* table);
void FillSse2Entries(FastMathTable* table);
void FillAmdEntries(FastMathTable* table);
