#include "ut/image/xrgb_row.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "win32/win32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Four bytes loaded at a pixel read little-endian R | G << 8 | B << 16 | next << 24; reversed
// and shifted down by one byte they are the packed pixel. The last pixel has no fourth byte
// after it and is packed by hand.
void PackXrgbRowGeneric(const BYTE* rgb, uint32_t* xrgb, UINT width, BYTE xByte) {
  static_assert(std::endian::native == std::endian::little);
  const uint32_t top = uint32_t{xByte} << 24;
  UINT x = 0;
  for (; x + 1 < width; ++x) {
    uint32_t fourBytes;
    std::memcpy(&fourBytes, rgb + 3 * size_t{x}, 4);
    xrgb[x] = (__builtin_bswap32(fourBytes) >> 8) | top;
  }
  for (; x < width; ++x) {
    const BYTE* p = rgb + 3 * size_t{x};
    xrgb[x] = top | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[2]};
  }
}

void CopyXrgbZeroX(const uint32_t* from, uint32_t* to, UINT width) {
  UINT x = 0;
#if defined(__SSE2__)
  const __m128i rgbBits = _mm_set1_epi32(0x00FFFFFF);
  for (; x + 4 <= width; x += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_and_si128(pixels, rgbBits));
  }
#endif
  for (; x < width; ++x) to[x] = from[x] & 0x00FFFFFFu;
}

void StreamXrgbZeroX(const uint32_t* from, uint32_t* to, UINT width) {
  UINT x = 0;
#if defined(__SSE2__)
  // Streaming stores need 16-byte aligned targets: the pixels before the first such one go
  // the usual way.
  for (; x < width && reinterpret_cast<uintptr_t>(to + x) % 16 != 0; ++x) to[x] = from[x] & 0x00FFFFFFu;
  const __m128i rgbBits = _mm_set1_epi32(0x00FFFFFF);
  for (; x + 4 <= width; x += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + x), _mm_and_si128(pixels, rgbBits));
  }
  // Later plain loads and stores of these bytes are ordered after the streamed ones.
  _mm_sfence();
#endif
  for (; x < width; ++x) to[x] = from[x] & 0x00FFFFFFu;
}

namespace {

// As for the pixel row kernels, UT_PIXEL_DISABLE names instruction sets to leave out, so that
// the portable path can be run end to end ("ssse3").
bool Ssse3Usable() {
  const char* disabled = std::getenv("UT_PIXEL_DISABLE");
  if (disabled && std::strstr(disabled, "ssse3")) return false;
  return IsProcessorFeaturePresent(PF_SSSE3_INSTRUCTIONS_AVAILABLE);
}

}  // namespace

PackXrgbRowFn SelectedPackXrgbRow() {
  // A function-local static: chosen once, safely even if two threads decode at once.
  static const PackXrgbRowFn selected = Ssse3Usable() ? PackXrgbRowSsse3 : PackXrgbRowGeneric;
  return selected;
}
