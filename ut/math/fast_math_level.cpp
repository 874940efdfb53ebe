// Choosing the dispatch level from the registry switches and the processor.
#include "fast_math_table.h"
#include "ut/diag/registry_value.h"
#include "win32/win32.h"

namespace {

// The switch modes: 1 keeps the generic routines (with the x87 fast entries), 2 leaves out the
// AMD family only; every other value lets the processor decide.
constexpr DWORD kModeGenericOnly = 1;
constexpr DWORD kModeNoAmd = 2;

// A REG_DWORD value, or nothing. The reader may write its buffer even for a value of another
// type, so it reads into a scratch variable that is taken only on success.
bool ReadSwitch(LPCSTR name, DWORD* value) {
  DWORD scratch = 0;
  if (!ReadDirect3DRegistryValue(REG_DWORD, name, &scratch, sizeof scratch)) return false;
  *value = scratch;
  return true;
}

// "DisablePSGP" gives the mode, and "DisableD3IZPSGP", its successor, overrides it when present.
DWORD ReadMode() {
  DWORD mode = 0;
  ReadSwitch("DisablePSGP", &mode);
  ReadSwitch("DisableD3IZPSGP", &mode);
  return mode;
}

}  // namespace

uint32_t SelectFastMathLevel(FastMathTable* table) {
  // The x87 fast entries are taken on every processor, whatever the switches say.
  FillX87FastEntries(table);
  const DWORD mode = ReadMode();
  if (mode == kModeGenericOnly) return kFastMathLevelGeneric;

  // Tested in this order: a processor with both 3DNow! and SSE2 gets the AMD family, and the
  // SSE2 family replaces the SSE family rather than adding to it.
  if (mode != kModeNoAmd && IsProcessorFeaturePresent(PF_3DNOW_INSTRUCTIONS_AVAILABLE)) {
    FillAmdEntries(table);
    return kFastMathLevelAmd;
  }
  if (QuerySseSupport() & 8) {
    FillSse2Entries(table);
    return kFastMathLevelSse2;
  }
  if (IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE)) {
    FillSseEntries(table);
    return kFastMathLevelSse;
  }
  return kFastMathLevelGeneric;
}
