// Pixels of the four formats that share one 32-bit unit between two horizontally adjacent
// pixels, as the hardware reads them: YUY2 (Y0 Cb Y1 Cr) and UYVY (Cb Y0 Cr Y1) through the
// BT.601 studio-range conversion, RGBG (G0 R G1 B) and GRGB (R G0 B G1) with red and blue
// shared by the pair. Alpha reads 1.
#pragma once

#include <cstdint>

#include "d3d9/d3d9_types.h"

namespace d3d9rt {

// True for D3DFMT_YUY2, D3DFMT_UYVY, D3DFMT_R8G8_B8G8 and D3DFMT_G8R8_G8B8.
bool IsPairFormat(D3DFORMAT format);

// Pixel `half` (0 or 1) of the pair at `pair` as a D3DCOLOR.
D3DCOLOR DecodePairPixel(D3DFORMAT format, const BYTE* pair, unsigned half);

}  // namespace d3d9rt
