// The run-length decoder of Windows bitmaps (BI_RLE8 and BI_RLE4): expands the codes into rows
// of one byte per pixel, bottom-up or top-down.
#pragma once

#include <cstdint>

#include "win32/win32_types.h"

struct RleTarget {
  BYTE* pixels;       // the output buffer: `rows` rows of `rowPitch` bytes, zeroed by the caller
  uint32_t rowPitch;
  uint32_t rowBytes;  // bytes a row may receive; runs stop at its end
  uint32_t rows;
  bool bottomUp;      // the first coded row is the last output row
  bool fourBit;       // BI_RLE4: a pixel per nibble, high nibble first
};

// Decodes the codes in [codes, codes + size) into `target`. S_OK when an end-of-bitmap code is
// met or the rows are all passed; E_FAIL when the codes end first or a code reaches past them.
// Runs and deltas that leave their row or the image write nothing outside it.
HRESULT DecodeBitmapRle(const BYTE* codes, uint32_t size, const RleTarget& target);
