// Generic conversions between floats and UtFloat16, on the bit patterns.
#include "float16_generic.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline uint32_t FloatBits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

inline float BitsFloat(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// Drops the low 13 bits of a float significand, rounding to nearest with ties to even: adding
// 0xFFF plus the lowest kept bit carries into the kept bits exactly when the discarded part is
// above half, or exactly half with an odd kept part. A carry out of the mantissa raises the
// exponent, which is the right result.
inline uint32_t RoundShift13(uint32_t v) { return (v + 0xFFFu + ((v >> 13) & 1u)) >> 13; }

inline UtFloat16 Encode(float f) {
  const uint32_t b = FloatBits(f);
  const uint32_t sign = (b >> 16) & 0x8000u;
  const uint32_t a = b & 0x7FFFFFFFu;
  if (a > 0x47FFEFFFu) {
    // 131040 and up, infinities and NaNs: saturate to +-131008 (there is no infinity).
    return static_cast<UtFloat16>(sign | 0x7FFFu);
  }
  if (a >= 0x38800000u) {
    // 2^-14 and up: re-bias the exponent from 127 to 15 and round away 13 mantissa bits.
    return static_cast<UtFloat16>(sign | RoundShift13(a - 0x38000000u));
  }
  // Denormal result: line the significand (with its leading 1) up with 2^-24 units plus 13
  // guard bits. Bits shifted past the guard bits are lost, not kept as a sticky bit, so a value
  // just above a midpoint can round down.
  const uint32_t shift = 113u - (a >> 23);
  const uint32_t m = shift < 24u ? ((a & 0x7FFFFFu) | 0x800000u) >> shift : 0u;
  return static_cast<UtFloat16>(sign | RoundShift13(m));
}

inline float Decode(UtFloat16 h) {
  const uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
  const uint32_t e = (h >> 10) & 0x1Fu;
  uint32_t m = h & 0x3FFu;
  if (e != 0) return BitsFloat(sign | ((e + 112u) << 23) | (m << 13));
  if (m == 0) return BitsFloat(sign);
  // A denormal half is a normal float: shift the leading 1 up to bit 10 and drop it.
  int exponent = -14;
  while ((m & 0x400u) == 0) {
    m <<= 1;
    --exponent;
  }
  return BitsFloat(sign | (static_cast<uint32_t>(exponent + 127) << 23) | ((m & 0x3FFu) << 13));
}

#if defined(__SSE2__)
// The magnitude's rounded 16-bit pattern for four lanes, before saturation: above the
// saturation threshold it is 0x8000 or more (the saturating pack caps it at 0x7FFF). The
// denormal path's significand shifted right by 113 - e, bits discarded, equals |x| * 2^37
// truncated (the product is exact, below 2^23), so the hardware's truncating conversion gives it
// without per-lane shifts; magnitudes far below 2^-24 give less than 2^12 there, which rounds to
// 0 as the shift to nothing does.
inline __m128i EncodeMagnitudes(__m128i b) {
  const __m128i a = _mm_and_si128(b, _mm_set1_epi32(0x7FFFFFFF));
  // a is at most 0x7FFFFFFF, so the signed comparison orders it correctly.
  const __m128i normal = _mm_cmpgt_epi32(a, _mm_set1_epi32(0x387FFFFF));
  const __m128i rebiased = _mm_sub_epi32(a, _mm_set1_epi32(0x38000000));
  const __m128i denormal =
      _mm_cvttps_epi32(_mm_mul_ps(_mm_castsi128_ps(a), _mm_set1_ps(137438953472.0f)));
  const __m128i v =
      _mm_or_si128(_mm_and_si128(normal, rebiased), _mm_andnot_si128(normal, denormal));
  const __m128i odd = _mm_and_si128(_mm_srli_epi32(v, 13), _mm_set1_epi32(1));
  return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(v, _mm_set1_epi32(0xFFF)), odd), 13);
}

// Encode for eight values at once, by the same rules. The rounded magnitude is at most
// 0x3C000 (for NaN patterns), positive, so the signed saturating pack gives exactly
// min(magnitude, 0x7FFF), the saturation rule: a > 0x47FFEFFF is exactly the set of patterns
// that round to 0x8000 or more. The arithmetic shift keeps each float's top 16 bits as a
// signed value the pack carries over unchanged, so its sign bit lands in place.
inline void EncodeEight(UtFloat16* out, const float* in) {
  const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4));
  const __m128i magnitude = _mm_packs_epi32(EncodeMagnitudes(b0), EncodeMagnitudes(b1));
  const __m128i sign = _mm_and_si128(
      _mm_packs_epi32(_mm_srai_epi32(b0, 16), _mm_srai_epi32(b1, 16)),
      _mm_set1_epi16(static_cast<short>(0x8000)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(magnitude, sign));
}
#endif

}  // namespace

UtFloat16* GenericFloat32To16Array(UtFloat16* out, const float* in, unsigned n) {
  unsigned i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) EncodeEight(out + i, in + i);
#endif
  for (; i < n; ++i) out[i] = Encode(in[i]);
  return out;
}

float* GenericFloat16To32Array(float* out, const UtFloat16* in, unsigned n) {
  for (unsigned i = 0; i < n; ++i) out[i] = Decode(in[i]);
  return out;
}
