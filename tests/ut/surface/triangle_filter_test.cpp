// The tent filter's stored bytes over a table of resizes (up and down, odd sizes, sides of one
// pixel, every filter option, the value kinds, 2D and 3D), against the plain form of the filter
// written out here: each source row (slice) in order, each source pixel in order spread over
// its (destination, weight) pairs, one multiply and one add per channel (AddScaledColor, the
// running sum first, as the filter always did), the accumulators
// clamped and encoded when their last contribution has arrived. However the engine arranges
// the work, every destination pixel must receive the same contributions in the same order, so
// the bytes are identical (error diffusion also depends on the order in which rows are encoded).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "tests/ut/surface/convert_test_support.h"
#include "ut/pixel/create_pixel_codec.h"
#include "ut/surface/color_rows.h"
#include "ut/surface/filter_flags.h"
#include "ut/surface/triangle_weights.h"

namespace {

struct Size3 {
  UINT width, height, depth;
};

struct TentCase {
  D3DFORMAT format;
  UINT bytesPerPixel;
  Size3 from, to;
  DWORD filter;
};

// Clamps like the engine: by the source's value kind.
void Clamp(UtColor* row, size_t n, PixelKind kind) { ClampColorsToKind(row, n, kind); }

// The plain form over a whole volume: accumulators of whole slices (one slice for 2D), opened
// when first reached and encoded in the order in which their last contribution arrives.
HRESULT PlainTent(PixelCodec& s, PixelCodec& d, DWORD filter, bool volume) {
  TriangleWeights xs, ys, zs;
  if (!BuildTriangleWeights(s.width, d.width, !(filter & UT_FILTER_MIRROR_U), &xs) ||
      !BuildTriangleWeights(s.height, d.height, !(filter & UT_FILTER_MIRROR_V), &ys)) {
    return E_FAIL;
  }
  if (volume && !BuildTriangleWeights(s.depth, d.depth, !(filter & UT_FILTER_MIRROR_W), &zs)) return E_FAIL;
  std::vector<UtColor> sourceRow(s.width);
  if (!volume) {
    std::map<UINT, std::vector<UtColor>> open;
    std::vector<UINT> pending(d.height, 0);
    for (UINT y = 0; y < s.height; ++y)
      for (const TriangleWeight* w = ys.begin(y); w != ys.end(y); ++w) ++pending[w->destination];
    for (UINT y = 0; y < s.height; ++y) {
      for (const TriangleWeight* w = ys.begin(y); w != ys.end(y); ++w)
        open.try_emplace(w->destination, d.width, UtColor(0, 0, 0, 0));
      if (FAILED(s.DecodeRow(y, 0, sourceRow.data()))) return E_FAIL;
      for (UINT p = 0; p < s.width; ++p) {
        for (const TriangleWeight* wx = xs.begin(p); wx != xs.end(p); ++wx) {
          for (const TriangleWeight* wy = ys.begin(y); wy != ys.end(y); ++wy) {
            AddScaledColor(open[wy->destination][wx->destination], sourceRow[p], wx->weight * wy->weight);
          }
        }
      }
      for (const TriangleWeight* w = ys.begin(y); w != ys.end(y); ++w) {
        if (--pending[w->destination] != 0) continue;
        std::vector<UtColor>& row = open[w->destination];
        Clamp(row.data(), d.width, s.kind);
        if (FAILED(d.EncodeRow(w->destination, 0, row.data()))) return E_FAIL;
        open.erase(w->destination);
      }
    }
    std::vector<UtColor> blank(d.width);
    for (UINT r = 0; r < d.height; ++r) {
      bool reached = false;
      for (UINT y = 0; y < s.height; ++y)
        for (const TriangleWeight* w = ys.begin(y); w != ys.end(y); ++w) reached |= w->destination == r;
      if (reached) continue;
      std::fill(blank.begin(), blank.end(), UtColor(0, 0, 0, 0));
      if (FAILED(d.EncodeRow(r, 0, blank.data()))) return E_FAIL;
    }
    return S_OK;
  }
  const size_t sliceSize = size_t{d.width} * d.height;
  std::map<UINT, std::vector<UtColor>> open;
  std::vector<UINT> pending(d.depth, 0);
  for (UINT z = 0; z < s.depth; ++z)
    for (const TriangleWeight* w = zs.begin(z); w != zs.end(z); ++w) ++pending[w->destination];
  auto encodeSlice = [&](std::vector<UtColor>& slice, UINT k) {
    for (UINT r = 0; r < d.height; ++r) {
      UtColor* row = slice.data() + size_t{r} * d.width;
      Clamp(row, d.width, s.kind);
      if (FAILED(d.EncodeRow(r, k, row))) return false;
    }
    return true;
  };
  for (UINT z = 0; z < s.depth; ++z) {
    for (const TriangleWeight* w = zs.begin(z); w != zs.end(z); ++w)
      open.try_emplace(w->destination, sliceSize, UtColor(0, 0, 0, 0));
    for (UINT y = 0; y < s.height; ++y) {
      if (FAILED(s.DecodeRow(y, z, sourceRow.data()))) return E_FAIL;
      for (UINT p = 0; p < s.width; ++p) {
        for (const TriangleWeight* wx = xs.begin(p); wx != xs.end(p); ++wx) {
          for (const TriangleWeight* wy = ys.begin(y); wy != ys.end(y); ++wy) {
            const float wxy = wx->weight * wy->weight;
            for (const TriangleWeight* wz = zs.begin(z); wz != zs.end(z); ++wz) {
              AddScaledColor(open[wz->destination][size_t{wy->destination} * d.width + wx->destination], sourceRow[p],
                             wxy * wz->weight);
            }
          }
        }
      }
    }
    for (const TriangleWeight* w = zs.begin(z); w != zs.end(z); ++w) {
      if (--pending[w->destination] != 0) continue;
      if (!encodeSlice(open[w->destination], w->destination)) return E_FAIL;
      open.erase(w->destination);
    }
  }
  for (UINT k = 0; k < d.depth; ++k) {
    bool reached = false;
    for (UINT z = 0; z < s.depth; ++z)
      for (const TriangleWeight* w = zs.begin(z); w != zs.end(z); ++w) reached |= w->destination == k;
    if (reached) continue;
    std::vector<UtColor> blank(sliceSize, UtColor(0, 0, 0, 0));
    if (!encodeSlice(blank, k)) return E_FAIL;
  }
  return S_OK;
}

// Sets up the codecs as the converter does and runs the plain form.
HRESULT ConvertPlain(TestImage& destination, TestImage& source, DWORD filter, bool volume) {
  PixelBlockDesc d = destination.Desc();
  PixelBlockDesc s = source.Desc();
  s.gamma = (filter & UT_FILTER_SRGB_IN) ? TRUE : FALSE;
  d.gamma = (filter & UT_FILTER_SRGB_OUT) ? TRUE : FALSE;
  d.orderedDither = (filter & UT_FILTER_DITHER) ? TRUE : FALSE;
  d.errorDiffusion = (filter & UT_FILTER_DITHER_DIFFUSION) ? TRUE : FALSE;
  std::unique_ptr<PixelCodec> dc = CreatePixelCodec(d);
  std::unique_ptr<PixelCodec> sc = CreatePixelCodec(s);
  if (!dc || !sc || FAILED(dc->BindSource(*sc))) return E_FAIL;
  return PlainTent(*sc, *dc, filter, volume);
}

constexpr DWORD kTent = UT_FILTER_TRIANGLE;
constexpr DWORD kDither = UT_FILTER_DITHER;
constexpr DWORD kDiffusion = UT_FILTER_DITHER_DIFFUSION;
constexpr DWORD kMirror = UT_FILTER_MIRROR;

const TentCase kCases[] = {
    // The texture path's resize, scaled down: up in both directions, wrapping, ordered dither.
    {D3DFMT_A8R8G8B8, 4, {100, 75, 1}, {128, 128, 1}, kTent | kDither},
    {D3DFMT_X8R8G8B8, 4, {100, 75, 1}, {128, 128, 1}, kTent | kDither | kMirror},
    // Down, odd, and mixed directions.
    {D3DFMT_A8R8G8B8, 4, {37, 29, 1}, {16, 11, 1}, kTent},
    {D3DFMT_A8R8G8B8, 4, {16, 11, 1}, {37, 29, 1}, kTent | UT_FILTER_MIRROR_U},
    {D3DFMT_A8R8G8B8, 4, {9, 40, 1}, {33, 7, 1}, kTent | UT_FILTER_MIRROR_V},
    {D3DFMT_A8R8G8B8, 4, {64, 64, 1}, {21, 63, 1}, kTent | kDither},
    // Strong reductions: many source pixels per destination pixel.
    {D3DFMT_A8R8G8B8, 4, {97, 61, 1}, {5, 3, 1}, kTent},
    {D3DFMT_A8R8G8B8, 4, {97, 61, 1}, {5, 3, 1}, kTent | kMirror},
    // Sides of one pixel, either end.
    {D3DFMT_A8R8G8B8, 4, {1, 1, 1}, {4, 4, 1}, kTent},
    {D3DFMT_A8R8G8B8, 4, {1, 9, 1}, {7, 1, 1}, kTent | kDither},
    {D3DFMT_A8R8G8B8, 4, {13, 1, 1}, {1, 6, 1}, kTent | kMirror},
    {D3DFMT_A8R8G8B8, 4, {5, 7, 1}, {1, 1, 1}, kTent},
    {D3DFMT_A8R8G8B8, 4, {2, 2, 1}, {3, 3, 1}, kTent},
    // Wrapped tents that reach their own destination pixel twice.
    {D3DFMT_A8R8G8B8, 4, {3, 2, 1}, {2, 3, 1}, kTent},
    {D3DFMT_A8R8G8B8, 4, {7, 5, 1}, {2, 2, 1}, kTent},
    // Error diffusion follows the order in which rows are encoded.
    {D3DFMT_R5G6B5, 2, {23, 17, 1}, {32, 32, 1}, kTent | kDiffusion},
    {D3DFMT_A4R4G4B4, 2, {31, 19, 1}, {12, 40, 1}, kTent | kDiffusion | kDither},
    {D3DFMT_R5G6B5, 2, {23, 17, 1}, {32, 32, 1}, kTent | kDither},
    // Gamma on either side and both.
    {D3DFMT_A8R8G8B8, 4, {19, 13, 1}, {32, 16, 1}, kTent | UT_FILTER_SRGB_IN},
    {D3DFMT_A8R8G8B8, 4, {19, 13, 1}, {32, 16, 1}, kTent | UT_FILTER_SRGB_OUT | kDither},
    {D3DFMT_A8R8G8B8, 4, {19, 13, 1}, {8, 16, 1}, kTent | UT_FILTER_SRGB},
    // The value kinds: signed (clamped to -1..1), floating point (not clamped; random bytes
    // give NaNs and infinities too), luminance, 16 bits per channel.
    {D3DFMT_Q8W8V8U8, 4, {17, 9, 1}, {24, 24, 1}, kTent},
    {D3DFMT_V8U8, 2, {17, 9, 1}, {6, 5, 1}, kTent | kMirror},
    {D3DFMT_A32B32G32R32F, 16, {11, 7, 1}, {16, 16, 1}, kTent},
    {D3DFMT_A16B16G16R16F, 8, {11, 7, 1}, {5, 3, 1}, kTent | kMirror},
    {D3DFMT_L8, 1, {33, 21, 1}, {64, 64, 1}, kTent | kDither},
    {D3DFMT_A16B16G16R16, 8, {10, 10, 1}, {17, 13, 1}, kTent},
    // Any filter type that reaches the tent filter.
    {D3DFMT_A8R8G8B8, 4, {6, 6, 1}, {4, 4, 1}, UT_FILTER_BOX},
    {D3DFMT_A8R8G8B8, 4, {6, 6, 1}, {4, 4, 1}, UT_FILTER_LINEAR | kDither},
    // Volumes.
    {D3DFMT_A8R8G8B8, 4, {7, 5, 3}, {8, 8, 4}, kTent},
    {D3DFMT_A8R8G8B8, 4, {9, 6, 5}, {4, 3, 2}, kTent | kMirror | kDither},
    {D3DFMT_A8R8G8B8, 4, {4, 4, 1}, {4, 4, 3}, kTent | UT_FILTER_MIRROR_W},
    {D3DFMT_R5G6B5, 2, {5, 4, 3}, {3, 7, 2}, kTent | kDiffusion},
    {D3DFMT_A32B32G32R32F, 16, {3, 3, 3}, {5, 2, 4}, kTent},
};

TEST(TentFilter, StoredBytesEqualThePlainFormOverATableOfResizes) {
  uint32_t seed = 1;
  for (const TentCase& c : kCases) {
    const bool volume = c.from.depth > 1 || c.to.depth > 1;
    for (const char* strategy : {"FilterTriangle2D", "FilterTriangle3D"}) {
      const bool volumeStrategy = std::strcmp(strategy, "FilterTriangle3D") == 0;
      if (volume && !volumeStrategy) continue;
      TestImage source(c.format, c.bytesPerPixel, c.from.width, c.from.height, c.from.depth);
      FillPattern(source, seed++);
      TestImage want(c.format, c.bytesPerPixel, c.to.width, c.to.height, c.to.depth, 0);
      TestImage got(c.format, c.bytesPerPixel, c.to.width, c.to.height, c.to.depth, 0);
      ASSERT_EQ(ConvertPlain(want, source, c.filter, volumeStrategy), S_OK);
      {
        ForcedStrategy only(strategy);
        ASSERT_EQ(ConvertImage(got, source, c.filter), S_OK) << strategy;
      }
      const std::vector<uint8_t> wantBytes = want.Pixels(), gotBytes = got.Pixels();
      ASSERT_EQ(gotBytes.size(), wantBytes.size());
      const size_t bpp = c.bytesPerPixel;
      for (size_t i = 0; i < gotBytes.size(); i += bpp) {
        const size_t pixel = i / bpp;
        ASSERT_EQ(HexBytes(&gotBytes[i], bpp), HexBytes(&wantBytes[i], bpp))
            << strategy << " format " << c.format << " " << c.from.width << "x" << c.from.height << "x"
            << c.from.depth << " -> " << c.to.width << "x" << c.to.height << "x" << c.to.depth << " filter 0x"
            << std::hex << c.filter << std::dec << " at pixel (" << pixel % c.to.width << ", "
            << pixel / c.to.width % c.to.height << ", " << pixel / (size_t{c.to.width} * c.to.height) << ")";
      }
    }
  }
}

// A random source of random size into a random size: the sizes that no table foresees.
TEST(TentFilter, StoredBytesEqualThePlainFormOverRandomSizes) {
  uint32_t state = 12345;
  auto next = [&](UINT limit) {
    state = state * 1664525u + 1013904223u;
    return 1 + (state >> 8) % limit;
  };
  const DWORD filters[] = {kTent, kTent | kDither, kTent | kMirror, kTent | kDiffusion, kTent | UT_FILTER_MIRROR_U};
  for (int trial = 0; trial < 40; ++trial) {
    const Size3 from{next(70), next(40), 1}, to{next(90), next(50), 1};
    const DWORD filter = filters[trial % std::size(filters)];
    TestImage source(D3DFMT_A8R8G8B8, 4, from.width, from.height);
    FillPattern(source, 100 + trial);
    TestImage want(D3DFMT_A8R8G8B8, 4, to.width, to.height, 1, 0);
    TestImage got(D3DFMT_A8R8G8B8, 4, to.width, to.height, 1, 0);
    ASSERT_EQ(ConvertPlain(want, source, filter, false), S_OK);
    {
      ForcedStrategy only("FilterTriangle2D");
      ASSERT_EQ(ConvertImage(got, source, filter), S_OK);
    }
    EXPECT_EQ(got.Pixels(), want.Pixels()) << from.width << "x" << from.height << " -> " << to.width << "x"
                                           << to.height << " filter 0x" << std::hex << filter;
  }
}

}  // namespace
