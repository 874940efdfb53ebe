/*
 * Decodes one pixel of a format that packs two horizontal pixels into one 4-byte unit. YUY2 and
 * UYVY take that pixel's own luma and the pair's shared chroma and run them through a fixed-point
 * BT.601 conversion. The RGBG layouts take that pixel's own green and the shared red and blue.
 */
#include "d3d9/runtime/pair_texel.h"

namespace d3d9rt {
namespace {

uint32_t ClampByte(int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// BT.601 studio range in 16.16 fixed point: luma 16..235 to 0..255 (x 255 / 219), chroma
// around 128 with the usual weights scaled by 255 / 224.
D3DCOLOR YCbCrToColor(int y, int cb, int cr) {
  // Each product is scaled by 65536, and adding 32768 before the shift rounds to nearest. Results
  // outside 0..255, such as full-range inputs, are clamped by ClampByte.
  const int l = (y - 16) * 76309;                 // 1.164383
  const int u = cb - 128, v = cr - 128;
  const int r = (l + 104597 * v + 32768) >> 16;              // 1.596027
  const int g = (l - 25675 * u - 53279 * v + 32768) >> 16;   // 0.391762, 0.812968
  const int b = (l + 132202 * u + 32768) >> 16;              // 2.017232
  return 0xff000000u | ClampByte(r) << 16 | ClampByte(g) << 8 | ClampByte(b);
}

}  // namespace

bool IsPairFormat(D3DFORMAT format) {
  return format == D3DFMT_YUY2 || format == D3DFMT_UYVY || format == D3DFMT_R8G8_B8G8 ||
         format == D3DFMT_G8R8_G8B8;
}

D3DCOLOR DecodePairPixel(D3DFORMAT format, const BYTE* pair, unsigned half) {
  switch (format) {
    case D3DFMT_YUY2:
      // `half` selects the luma byte: bytes 0 or 2 for YUY2, bytes 1 or 3 for UYVY. The chroma
      // bytes are shared by both halves.
      return YCbCrToColor(pair[2 * half], pair[1], pair[3]);
    case D3DFMT_UYVY:
      return YCbCrToColor(pair[2 * half + 1], pair[0], pair[2]);
    case D3DFMT_R8G8_B8G8:
      return 0xff000000u | uint32_t{pair[1]} << 16 | uint32_t{pair[2 * half]} << 8 | pair[3];
    default:  // D3DFMT_G8R8_G8B8
      return 0xff000000u | uint32_t{pair[0]} << 16 | uint32_t{pair[2 * half + 1]} << 8 | pair[2];
  }
}

}  // namespace d3d9rt
