// Packing a row of R, G, B bytes (libjpeg's and libpng's RGB rows) into X8R8G8B8 pixels: 32-bit
// values (X << 24) | (R << 16) | (G << 8) | B with the X byte given (0 for JPEG, 255 for PNG). A
// portable routine and an SSSE3 one that must give the same bytes; PackXrgbRow uses the best one
// the processor runs.
#pragma once

#include <cstdint>

#include "win32/win32_types.h"

using PackXrgbRowFn = void (*)(const BYTE* rgb, uint32_t* xrgb, UINT width, BYTE x);

void PackXrgbRowGeneric(const BYTE* rgb, uint32_t* xrgb, UINT width, BYTE x);
void PackXrgbRowSsse3(const BYTE* rgb, uint32_t* xrgb, UINT width, BYTE x);

// The variant in use: chosen once, on first use, by the processor's features; the environment
// variable UT_PIXEL_DISABLE containing "ssse3" keeps the portable one.
PackXrgbRowFn SelectedPackXrgbRow();

// Copies `width` X8R8G8B8 pixels with their X byte set to 0: for rows that a decoder wrote
// four bytes a pixel with an X byte of its own choosing. The rows may not overlap.
// CopyXrgbZeroX stores as usual, leaving the row in the cache for whoever reads it next;
// StreamXrgbZeroX stores past the cache, for images that are not read again soon.
void CopyXrgbZeroX(const uint32_t* from, uint32_t* to, UINT width);
void StreamXrgbZeroX(const uint32_t* from, uint32_t* to, UINT width);

inline void PackXrgbRow(const BYTE* rgb, uint32_t* xrgb, UINT width, BYTE x) {
  SelectedPackXrgbRow()(rgb, xrgb, width, x);
}
