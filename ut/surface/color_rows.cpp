#include "ut/surface/color_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void ClampColorsToKind(UtColor* row, size_t n, PixelKind kind) {
  if (kind == PIXEL_KIND_FLOAT) return;
  const float colorLow = kind == PIXEL_KIND_UNORM ? 0.0f : -1.0f;
  const float alphaLow = kind == PIXEL_KIND_SNORM ? -1.0f : 0.0f;
#if defined(__SSE2__)
  // maxps(x, lo) is x > lo ? x : lo and minps(x, hi) is x < hi ? x : hi, lane by lane: the
  // scalar ClampChannel, NaN included (it becomes the lower bound).
  const __m128 low = _mm_setr_ps(colorLow, colorLow, colorLow, alphaLow);
  const __m128 high = _mm_set1_ps(1.0f);
  for (size_t i = 0; i < n; ++i) {
    _mm_storeu_ps(&row[i].r, _mm_min_ps(_mm_max_ps(_mm_loadu_ps(&row[i].r), low), high));
  }
#else
  for (size_t i = 0; i < n; ++i) {
    UtColor& c = row[i];
    c.r = ClampChannel(c.r, colorLow, 1.0f);
    c.g = ClampChannel(c.g, colorLow, 1.0f);
    c.b = ClampChannel(c.b, colorLow, 1.0f);
    c.a = ClampChannel(c.a, alphaLow, 1.0f);
  }
#endif
}
