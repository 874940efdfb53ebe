// The block decoders and the 5:6:5 and premultiplication helpers they share with the encoders.
#include <cstring>

#include "ut/pixel/dxt_blocks.h"
#include "ut/pixel/dxt_constants.h"

using namespace dxt;

namespace {

// Builds the word from two bytes, low byte first, so the result is the same on any host byte
// order.
uint16_t Load16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// memcpy avoids an unaligned read; the four bytes are taken in the host's byte order.
uint32_t Load32(const BYTE* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A NaN fails the first comparison and comes out as 0.
float ClampUnit(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

}  // namespace

// Each field is scaled to 0..1 and alpha is always 1; for example, 0xF800 gives red 31/31 = 1 with
// green and blue 0.
UtColor UnpackR5G6B5(uint16_t word) {
  return UtColor(static_cast<float>((word >> 11) & 31) * kOneOver31,
                 static_cast<float>((word >> 5) & 63) * kOneOver63,
                 static_cast<float>(word & 31) * kOneOver31, 1.0f);
}

uint16_t PackR5G6B5(const UtColor& c) {
  // RoundHalf adds 0.5 and truncates, so red 0.5 gives 15.5, which is stored as 16.
  const int32_t r = RoundHalf(31.0f * ClampUnit(c.r));
  const int32_t g = RoundHalf(63.0f * ClampUnit(c.g));
  const int32_t b = RoundHalf(31.0f * ClampUnit(c.b));
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

HRESULT DecodeDxt1Block(const BYTE* block, UtColor* colors) {
  const uint16_t word0 = Load16(block);
  const uint16_t word1 = Load16(block + 2);
  UtColor palette[4];
  palette[0] = UnpackR5G6B5(word0);
  palette[1] = UnpackR5G6B5(word1);
  const UtColor delta = palette[1] - palette[0];
  // The raw words are compared as integers: a larger first word selects the four-colour mode,
  // otherwise three colours and transparent black.
  if (word0 > word1) {
    palette[2] = palette[0] + delta * kOneThird;
    palette[3] = palette[0] + delta * kTwoThirds;
  } else {
    palette[2] = palette[0] + delta * 0.5f;
    // Index 3 of the three-colour mode has alpha 0.
    palette[3] = UtColor(0.0f, 0.0f, 0.0f, 0.0f);
  }
  const uint32_t indices = Load32(block + 4);
  // Pixel i reads bits 2i and 2i+1, so pixel 0 sits in the lowest two bits.
  for (int i = 0; i < 16; ++i) colors[i] = palette[(indices >> (2 * i)) & 3];
  return S_OK;
}

HRESULT DecodeDxt3Block(const BYTE* block, UtColor* colors) {
  // The colour part is decoded first, and the loop below then replaces every pixel's alpha,
  // including the 0 of a three-colour index 3.
  DecodeDxt1Block(block + 8, colors);
  uint64_t alphas;
  std::memcpy(&alphas, block, 8);
  for (int i = 0; i < 16; ++i) {
    // A 4-bit value of 15 gives 1; a value of 8 gives 8/15, about 0.533.
    colors[i].a = static_cast<float>(static_cast<int>((alphas >> (4 * i)) & 15)) * kOneOver15;
  }
  return S_OK;
}

HRESULT DecodeDxt5Block(const BYTE* block, UtColor* colors) {
  DecodeDxt1Block(block + 8, colors);
  const float a0 = static_cast<float>(block[0]) * kOneOver255;
  const float a1 = static_cast<float>(block[1]) * kOneOver255;
  float palette[8] = {a0, a1};
  // With endpoints 1 and 0, entries 2 to 7 come out as 6/7 down to 1/7.
  if (block[0] > block[1]) {
    for (int i = 1; i <= 6; ++i) {
      palette[i + 1] =
          (static_cast<float>(7 - i) * a0 + static_cast<float>(i) * a1) * kOneOver7;
    }
  } else {
    for (int i = 1; i <= 4; ++i) {
      palette[i + 1] = (static_cast<float>(5 - i) * a0 + static_cast<float>(i) * a1) * 0.2f;
    }
    palette[6] = 0.0f;
    palette[7] = 1.0f;
  }
  uint64_t indices = 0;
  // The 48 index bits are gathered from bytes 2 to 7, low byte first; pixel i then reads bits 3i
  // to 3i+2.
  for (int i = 0; i < 6; ++i) indices |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) colors[i].a = palette[(indices >> (3 * i)) & 7];
  return S_OK;
}

void PremultiplyAlpha(UtColor* out, const UtColor* colors) {
  for (int i = 0; i < 16; ++i) {
    const UtColor c = colors[i];
    out[i] = UtColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
  }
}

void UnpremultiplyAlpha(UtColor* colors) {
  for (int i = 0; i < 16; ++i) {
    UtColor& c = colors[i];
    // Alpha at or above 1 leaves the colour as stored.
    if (c.a >= 1.0f) continue;
    // This also catches negative and NaN alpha, whose colour becomes black.
    if (!(c.a > 0.0f)) {
      c.r = c.g = c.b = 0.0f;
      continue;
    }
    // A stored colour at or above its alpha could only have come from full intensity.
    const float inverse = 1.0f / c.a;
    // For example, r = 0.25 with a = 0.5 gives 0.5.
    c.r = c.r < c.a ? c.r * inverse : 1.0f;
    c.g = c.g < c.a ? c.g * inverse : 1.0f;
    c.b = c.b < c.a ? c.b * inverse : 1.0f;
  }
}
