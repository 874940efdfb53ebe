#include "ut/pixel/pixel_gamma.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ut/math/approx_inv_sqrt.h"
#include "ut/pixel/pixel_kind.h"

namespace {

struct GammaTables {
  float encode[256];
  float decode[256];

  GammaTables() {
    for (int i = 0; i < 255; ++i) {
      const double x = i / 254.0;
      encode[i] = static_cast<float>(std::pow(x * x, 1.0 / 2.2));
      decode[i] = static_cast<float>(std::pow(std::sqrt(x), 2.2));
    }
    encode[255] = 1.0f;
    decode[255] = 1.0f;
  }
};

// Built once, on first use (the initialisation of a function-local static is synchronised).
const GammaTables& Tables() {
  static const GammaTables tables;
  return tables;
}

// Table entry k plus the fraction of the way to entry k + 1; t lies in 0..254.
inline float Interpolate(const float* table, float t) {
  const int k = static_cast<int>(t);
  return table[k] + (table[k + 1] - table[k]) * (t - static_cast<float>(k));
}

inline float EncodeWith(const float* table, float x) {
  x = ClampChannel(x, 0.0f, 1.0f);
  return Interpolate(table, 254.0f * std::sqrt(x));
}

inline float DecodeWith(const float* table, float x) {
  x = ClampChannel(x, 0.0f, 1.0f);
  return Interpolate(table, x * x * 254.0f);
}

// sqrt(x) as x / sqrt(x) through the table reciprocal square root, which serves positive normal
// floats; the rest (denormals, infinities) take the exact root, and zero, negatives and NaN give 0.
inline float SquareRoot(float x) {
  if (!(x > 0.0f)) return 0.0f;
  if (x < FLT_MIN || x > FLT_MAX) return std::sqrt(x);
  return x * ApproxInvSqrt(x);
}

}  // namespace

const float* GammaEncodeTable() { return Tables().encode; }
const float* GammaDecodeTable() { return Tables().decode; }

float GammaEncode(float x) { return EncodeWith(GammaEncodeTable(), x); }
float GammaDecode(float x) { return DecodeWith(GammaDecodeTable(), x); }

#if defined(__SSE2__)
namespace {

// The rows' common case (red, green and blue through the tables) a texel at a time, its four
// channels side by side: the same single-precision operations as DecodeWith and EncodeWith in
// the same order (fused multiply-add is off), so every value is bit for bit the scalar one.
// Alpha is worked out too, from a clamped value that keeps the look-up in the tables, and then
// put back as it was.

// Clamps to 0..1 as ClampChannel does: max and min return their second operand when the
// comparison fails, so NaN becomes 0.
inline __m128 ClampUnit(__m128 x) {
  return _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), _mm_set1_ps(1.0f));
}

inline __m128 InterpolateLanes(const float* table, __m128 t) {
  const __m128i k = _mm_cvttps_epi32(t);
  alignas(16) int32_t at[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(at), k);
  const __m128 low = _mm_setr_ps(table[at[0]], table[at[1]], table[at[2]], table[at[3]]);
  const __m128 high =
      _mm_setr_ps(table[at[0] + 1], table[at[1] + 1], table[at[2] + 1], table[at[3] + 1]);
  return _mm_add_ps(low, _mm_mul_ps(_mm_sub_ps(high, low), _mm_sub_ps(t, _mm_cvtepi32_ps(k))));
}

// All ones in the red, green and blue lanes.
inline __m128 ColorLanes() { return _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)); }

inline __m128 KeepAlpha(__m128 curved, __m128 original) {
  const __m128 color = ColorLanes();
  return _mm_or_ps(_mm_and_ps(color, curved), _mm_andnot_ps(color, original));
}

void DecodeColorsSse2(const float* table, UtColor* row, unsigned n) {
  const __m128 steps = _mm_set1_ps(254.0f);
  float* at = &row[0].r;
  for (unsigned i = 0; i < n; ++i, at += 4) {
    const __m128 c = _mm_loadu_ps(at);
    const __m128 x = ClampUnit(c);
    _mm_storeu_ps(at, KeepAlpha(InterpolateLanes(table, _mm_mul_ps(_mm_mul_ps(x, x), steps)), c));
  }
}

void EncodeColorsSse2(const float* table, UtColor* out, const UtColor* in, unsigned n) {
  const __m128 steps = _mm_set1_ps(254.0f);
  const float* from = &in[0].r;
  float* to = &out[0].r;
  for (unsigned i = 0; i < n; ++i, from += 4, to += 4) {
    const __m128 c = _mm_loadu_ps(from);
    const __m128 t = _mm_mul_ps(steps, _mm_sqrt_ps(ClampUnit(c)));
    _mm_storeu_ps(to, KeepAlpha(InterpolateLanes(table, t), c));
  }
}

}  // namespace
#endif

void GammaDecodeRow(UtColor* row, unsigned n, bool colorChannels, bool approximate) {
  const float* table = GammaDecodeTable();
#if defined(__SSE2__)
  if (colorChannels && !approximate) return DecodeColorsSse2(table, row, n);
#endif
  for (unsigned i = 0; i < n; ++i) {
    UtColor& c = row[i];
    if (approximate) {
      if (colorChannels) {
        c.r = c.r * c.r;
        c.g = c.g * c.g;
        c.b = c.b * c.b;
      } else {
        c.a = c.a * c.a;
      }
    } else if (colorChannels) {
      c.r = DecodeWith(table, c.r);
      c.g = DecodeWith(table, c.g);
      c.b = DecodeWith(table, c.b);
    } else {
      c.a = DecodeWith(table, c.a);
    }
  }
}

void GammaEncodeRow(UtColor* out, const UtColor* in, unsigned n, bool colorChannels,
                    bool approximate) {
  const float* table = GammaEncodeTable();
#if defined(__SSE2__)
  if (colorChannels && !approximate) return EncodeColorsSse2(table, out, in, n);
#endif
  for (unsigned i = 0; i < n; ++i) {
    UtColor c = in[i];
    if (approximate) {
      if (colorChannels) {
        c.r = SquareRoot(c.r);
        c.g = SquareRoot(c.g);
        c.b = SquareRoot(c.b);
      } else {
        c.a = SquareRoot(c.a);
      }
    } else if (colorChannels) {
      c.r = EncodeWith(table, c.r);
      c.g = EncodeWith(table, c.g);
      c.b = EncodeWith(table, c.b);
    } else {
      c.a = EncodeWith(table, c.a);
    }
    out[i] = c;
  }
}
