// The block encoders: alpha quantisation per format, then the colour block.
#include <cstring>

#include "ut/pixel/dxt_block_diffusion.h"
#include "ut/pixel/dxt_blocks.h"
#include "ut/pixel/dxt_constants.h"

using namespace dxt;

namespace {

// Low byte first, the mirror of Load16.
void Store16(BYTE* p, uint16_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

// Scales each channel by its weight, so that Sub and Dot measure distances in the weighted space.
DxtPoint Weighted(float r, float g, float b) { return {r * kWeightR, g * kWeightG, b * kWeightB}; }

DxtPoint Sub(const DxtPoint& a, const DxtPoint& b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }

float Dot(const DxtPoint& a, const DxtPoint& b) { return a.r * b.r + a.g * b.g + a.b * b.b; }

// The alpha palette of a DXT5 block: the 8-value form when the first endpoint is the larger,
// else the 6-value form with 0 and 1 at indices 6 and 7.
void AlphaPalette(float a0, float a1, int steps, float* palette) {
  // The same formulas as DecodeDxt5Block, so the errors measured against this palette are those of
  // the decoded block. With steps 6, a0 = 0.2 and a1 = 0.7, entries 2 to 5 are 0.3, 0.4, 0.5 and
  // 0.6.
  palette[0] = a0;
  palette[1] = a1;
  if (steps == 8) {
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
}

// The index of alpha a' for endpoints a0 (first stored) and a1 and scale s.
int AlphaIndex(float a, float a0, float a1, float s, int steps) {
  const float last = static_cast<float>(steps - 1);
  if (steps == 6 && a0 == a1) {
    // Equal endpoints give no scale to measure along; the pixel still gets whichever of 0,
    // the endpoint and 1 the thresholds below put it nearest to, so that opaque and clear
    // pixels of such a block keep their alpha.
    if (a <= a0 * 0.5f) return 6;
    if (a >= (a1 + 1.0f) * 0.5f) return 7;
    return 0;
  }
  // t is the position along the ramp in palette steps, running from 0 at a0 to steps - 1 at a1.
  // With a0 = 0.2, a1 = 0.7 and steps 6, s is 10, so a = 0.45 gives t = 2.5, which rounds to
  // position 3.
  const float t = (a - a0) * s;
  // Below a0, the six-value mode takes the explicit 0 when a is nearer to 0 than to a0.
  if (t <= 0.0f) return steps == 6 && a <= a0 * 0.5f ? 6 : 0;
  // Beyond a1, the pixel takes index 1, which holds a1, or else 1 when a is nearer to 1.
  if (t >= last) return steps == 6 && a >= (a1 + 1.0f) * 0.5f ? 7 : 1;
  // The clamp only matters to NaN, which no comparison above catches.
  const int k = ClampCode(RoundHalf(t), 0, steps - 1);
  // The table turns the ramp position into the index the format stores for it.
  return steps == 6 ? kAlpha6Index[k] : kAlpha8Index[k];
}

}  // namespace

HRESULT EncodeDxt1Block(BYTE* block, const UtColor* colors, bool dither) {
  // Without dithering, EncodeColorBlock applies its own 0.5 alpha threshold.
  if (!dither) {
    EncodeColorBlock(block, colors, true, false);
    return S_OK;
  }
  // The alpha threshold of the three-colour mode is itself a quantisation to 0 or 1.
  UtColor copy[16];
  BlockDiffusion<1> diffusion;
  for (int i = 0; i < 16; ++i) {
    copy[i] = colors[i];
    const float a = colors[i].a + diffusion.Carried(i, 0);
    const float q = static_cast<float>(RoundHalf(a));
    copy[i].a = q;
    // For example, a = 0.4 rounds to 0 and leaves an error of 0.4, of which 7/16 (0.175) goes to
    // the pixel on the right. The copies then hold alpha 0 or 1, which the colour encoder's
    // threshold reads.
    diffusion.Spread(i, 0, a - q);
  }
  EncodeColorBlock(block, copy, true, true);
  return S_OK;
}

HRESULT EncodeDxt3Block(BYTE* block, const UtColor* colors, bool dither) {
  uint64_t alphas = 0;
  BlockDiffusion<1> diffusion;
  for (int i = 0; i < 16; ++i) {
    const float a = dither ? colors[i].a + diffusion.Carried(i, 0) : colors[i].a;
    // Dithering can carry a value half a step past either end; it is kept within 4 bits.
    const int32_t q = ClampCode(RoundHalf(15.0f * a), 0, 15);
    alphas |= static_cast<uint64_t>(q) << (4 * i);
    // The error is measured against the decoded value q / 15.
    if (dither) diffusion.Spread(i, 0, a - static_cast<float>(q) * kOneOver15);
  }
  // The 64 bits are copied in host byte order; pixel i occupies bits 4i to 4i+3.
  std::memcpy(block, &alphas, 8);
  // With transparency off, the colour block always uses the four-colour mode.
  EncodeColorBlock(block + 8, colors, false, dither);
  return S_OK;
}

HRESULT EncodeDxt5Block(BYTE* block, const UtColor* colors, bool dither) {
  float quantized[16];
  float smallest = colors[0].a;
  float largest = colors[0].a;
  {
    BlockDiffusion<1> diffusion;
    for (int i = 0; i < 16; ++i) {
      const float a = dither ? colors[i].a + diffusion.Carried(i, 0) : colors[i].a;
      // Alpha is rounded to the 8-bit grid, so the fit and the tests below see values that can be
      // stored.
      const float qa = static_cast<float>(RoundHalf(255.0f * a)) * kOneOver255;
      quantized[i] = qa;
      if (dither) diffusion.Spread(i, 0, a - qa);
      smallest = qa < smallest ? qa : smallest;
      largest = qa > largest ? qa : largest;
    }
  }
  EncodeColorBlock(block + 8, colors, false, dither);
  // The indices are cleared first, so each early return leaves every pixel at index 0, which
  // decodes to the first endpoint.
  std::memset(block + 2, 0, 6);
  // Every pixel is opaque here, so both endpoints of 255 with index 0 reproduce alpha 1.
  if (smallest == 1.0f) {
    block[0] = block[1] = 255;
    return S_OK;
  }
  // A block that reaches 0 or 1 uses the six-value mode, in which those values are exact palette
  // entries.
  const int steps = smallest == 0.0f || largest == 1.0f ? 6 : 8;
  float lo, hi;
  FitAlphaEndpoints(quantized, steps, &lo, &hi);
  const int32_t low = RoundHalf(255.0f * lo);
  const int32_t high = RoundHalf(255.0f * hi);
  float a0, a1;
  if (steps == 8) {
    // Equal bytes make the decoder pick the six-value form, but index 0 still decodes to the
    // endpoint.
    if (low == high) {
      block[0] = static_cast<BYTE>(low);
      block[1] = static_cast<BYTE>(high);
      return S_OK;
    }
    // Storing the larger value first is what makes the decoder choose the eight-value mode.
    block[0] = static_cast<BYTE>(high);
    block[1] = static_cast<BYTE>(low);
    a0 = static_cast<float>(high) * kOneOver255;
    a1 = static_cast<float>(low) * kOneOver255;
  } else {
    // Storing the smaller value first (or equal values) selects the six-value mode.
    block[0] = static_cast<BYTE>(low);
    block[1] = static_cast<BYTE>(high);
    a0 = static_cast<float>(low) * kOneOver255;
    a1 = static_cast<float>(high) * kOneOver255;
  }
  float palette[8];
  AlphaPalette(a0, a1, steps, palette);
  // With equal endpoints s stays 0, and only the six-value mode reaches this point, where
  // AlphaIndex handles that case separately.
  const float s = a0 != a1 ? static_cast<float>(steps - 1) / (a1 - a0) : 0.0f;
  uint64_t indices = 0;
  BlockDiffusion<1> diffusion;
  for (int i = 0; i < 16; ++i) {
    const float a = dither ? colors[i].a + diffusion.Carried(i, 0) : colors[i].a;
    const int index = AlphaIndex(a, a0, a1, s, steps);
    indices |= static_cast<uint64_t>(index) << (3 * i);
    // The error is taken against the palette value that will actually be decoded.
    if (dither) diffusion.Spread(i, 0, a - palette[index]);
  }
  for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<BYTE>(indices >> (8 * i));
  return S_OK;
}

void EncodeColorBlock(BYTE* block, const UtColor* colors, bool transparencyAllowed, bool dither) {
  int steps = 4;
  if (transparencyAllowed) {
    int transparent = 0;
    // Counts the pixels that the three-colour mode must store as transparent.
    for (int i = 0; i < 16; ++i) transparent += colors[i].a < 0.5f ? 1 : 0;
    if (transparent == 16) {
      // A first word of 0 below 0xFFFF selects the three-colour mode, and every index of 3 decodes
      // to transparent black.
      Store16(block, 0x0000);
      Store16(block + 2, 0xFFFF);
      std::memset(block + 4, 0xFF, 4);
      return;
    }
    if (transparent > 0) steps = 3;
  }

  // The fit sees the colours as they can be stored.
  DxtPoint points[16];
  {
    BlockDiffusion<3> diffusion;
    for (int i = 0; i < 16; ++i) {
      float r = colors[i].r, g = colors[i].g, b = colors[i].b;
      if (dither) {
        r += diffusion.Carried(i, 0);
        g += diffusion.Carried(i, 1);
        b += diffusion.Carried(i, 2);
      }
      // Snaps each channel to the 5:6:5 grid; for example, r = 0.5 gives 15.5, which is stored as
      // 16 and read back as 16/31.
      const float rq = static_cast<float>(RoundHalf(31.0f * r)) * kOneOver31;
      const float gq = static_cast<float>(RoundHalf(63.0f * g)) * kOneOver63;
      const float bq = static_cast<float>(RoundHalf(31.0f * b)) * kOneOver31;
      if (dither) {
        diffusion.Spread(i, 0, r - rq);
        diffusion.Spread(i, 1, g - gq);
        diffusion.Spread(i, 2, b - bq);
      }
      points[i] = Weighted(rq, gq, bq);
    }
  }

  DxtPoint e0, e1;
  FitColorEndpoints(points, steps, &e0, &e1);
  // The endpoints are taken back out of the weighted space before packing.
  uint16_t c0 = PackR5G6B5(UtColor(e0.r * kInverseWeightR, e0.g * kInverseWeightG,
                                   e0.b * kInverseWeightB, 1.0f));
  uint16_t c1 = PackR5G6B5(UtColor(e1.r * kInverseWeightR, e1.g * kInverseWeightG,
                                   e1.b * kInverseWeightB, 1.0f));
  // Equal words would make the decoder use the three-colour mode, but index 0 avoids its
  // transparent entry.
  if (steps == 4 && c0 == c1) {
    Store16(block, c0);
    Store16(block + 2, c1);
    std::memset(block + 4, 0, 4);
    return;
  }
  // The four-colour mode needs c0 > c1 and the three-colour mode needs c0 <= c1; the words are
  // swapped when their order does not match the chosen mode.
  if ((steps == 4) != (c0 > c1)) {
    const uint16_t t = c0;
    c0 = c1;
    c1 = t;
  }
  Store16(block, c0);
  Store16(block + 2, c1);
  // The palette is rebuilt from the stored words, so it matches what the decoder produces.
  const UtColor u0 = UnpackR5G6B5(c0), u1 = UnpackR5G6B5(c1);
  const DxtPoint E0 = Weighted(u0.r, u0.g, u0.b);
  const DxtPoint E1 = Weighted(u1.r, u1.g, u1.b);
  const DxtPoint D = Sub(E1, E0);
  DxtPoint palette[4];
  palette[0] = E0;
  palette[1] = E1;
  if (steps == 4) {
    palette[2] = {E0.r + D.r * kOneThird, E0.g + D.g * kOneThird, E0.b + D.b * kOneThird};
    palette[3] = {E0.r + D.r * kTwoThirds, E0.g + D.g * kTwoThirds, E0.b + D.b * kTwoThirds};
  } else {
    palette[2] = {E0.r + D.r * 0.5f, E0.g + D.g * 0.5f, E0.b + D.b * 0.5f};
    palette[3] = {0.0f, 0.0f, 0.0f};
  }
  const float last = static_cast<float>(steps - 1);
  DxtPoint s = {0.0f, 0.0f, 0.0f};
  // Equal words reach this point only in the three-colour mode; s then stays 0, t stays 0 and
  // every opaque pixel takes index 0.
  if (c0 != c1) {
    const float length2 = Dot(D, D);
    // The projection is scaled so that t runs from 0 at E0 to steps - 1 at E1; with steps 4, t =
    // 1.4 rounds to ramp position 1.
    s = {D.r * last / length2, D.g * last / length2, D.b * last / length2};
  }

  uint32_t indices = 0;
  BlockDiffusion<3> diffusion;
  for (int i = 0; i < 16; ++i) {
    int index;
    if (steps == 3 && colors[i].a < 0.5f) {
      // Transparent pixels take index 3 and pass no error on.
      index = 3;
    } else {
      // Indices use the original colours plus carried error, not the pre-quantised points used in
      // the fit.
      DxtPoint p = Weighted(colors[i].r, colors[i].g, colors[i].b);
      if (dither) {
        p.r += diffusion.Carried(i, 0);
        p.g += diffusion.Carried(i, 1);
        p.b += diffusion.Carried(i, 2);
      }
      const float t = Dot(Sub(p, E0), s);
      if (t <= 0.0f) {
        index = 0;
      } else if (t >= last) {
        index = 1;
      } else {
        const int k = ClampCode(RoundHalf(t), 0, steps - 1);
        index = steps == 4 ? kColor4Index[k] : kColor3Index[k];
      }
      if (dither) {
        diffusion.Spread(i, 0, p.r - palette[index].r);
        diffusion.Spread(i, 1, p.g - palette[index].g);
        diffusion.Spread(i, 2, p.b - palette[index].b);
      }
    }
    indices |= static_cast<uint32_t>(index) << (2 * i);
  }
  // The index word is copied in host byte order.
  std::memcpy(block + 4, &indices, 4);
}
