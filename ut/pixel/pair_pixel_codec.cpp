#include "ut/pixel/pair_pixel_codec.h"

#include <array>
#include <cstring>
#include <new>

namespace {

UINT RoundDownToPair(UINT x) { return x & ~1u; }
UINT RoundUpToPair(UINT x) { return (x + 1) & ~1u; }

// BT.601 studio range, in the single-precision constants the format has always been decoded
// with: luma 16..235 spans 219 steps, chroma 16..240 around 128 spans 224.
constexpr float kLumaScale = 0.00456621f;      // 1 / 219
constexpr float kRedFromCr = 0.00625893f;      // 1.402 / 224
constexpr float kGreenFromCb = 0.00153632f;    // 0.344136 / 224
constexpr float kGreenFromCr = 0.00318811f;    // 0.714136 / 224
constexpr float kBlueFromCb = 0.00791071f;     // 1.772 / 224
constexpr float kOneOver255 = 0.003921569f;

float Unit(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

// The products of the decode for every byte value, each rounded to single precision as the
// arithmetic would round it, so that a pixel costs a few look-ups and additions.
struct YCbCrTables {
  float luma[256];         // (Y - 16) x kLumaScale
  float redFromCr[256];    // (Cr - 128) x kRedFromCr
  float greenFromCb[256];
  float greenFromCr[256];
  float blueFromCb[256];
};

const YCbCrTables& Tables() {
  static const YCbCrTables tables = [] {
    YCbCrTables t;
    for (int i = 0; i < 256; ++i) {
      const float chroma = static_cast<float>(i - 128);
      t.luma[i] = static_cast<float>(i - 16) * kLumaScale;
      t.redFromCr[i] = chroma * kRedFromCr;
      t.greenFromCb[i] = chroma * kGreenFromCb;
      t.greenFromCr[i] = chroma * kGreenFromCr;
      t.blueFromCb[i] = chroma * kBlueFromCb;
    }
    return t;
  }();
  return tables;
}

// red = y + v kRedFromCr; green = y - u kGreenFromCb - v kGreenFromCr; blue = y + u kBlueFromCb;
// each clamped to 0..1, alpha 1.
inline void DecodeYCbCr(const YCbCrTables& t, unsigned y0, unsigned y1, unsigned cb, unsigned cr,
                        UtColor* out) {
  const float red = t.redFromCr[cr], greenU = t.greenFromCb[cb], greenV = t.greenFromCr[cr];
  const float blue = t.blueFromCb[cb];
  const float l0 = t.luma[y0], l1 = t.luma[y1];
  out[0] = UtColor(Unit(l0 + red), Unit(l0 - greenU - greenV), Unit(l0 + blue), 1.0f);
  out[1] = UtColor(Unit(l1 + red), Unit(l1 - greenU - greenV), Unit(l1 + blue), 1.0f);
}

// trunc(sum + 0.5) + offset, clamped to a byte. The sum is truncated toward zero, so small
// negative sums round up to the offset: the bias stored files were made with.
unsigned ToCode(float sum, int offset) {
  float v = sum + 0.5f;
  // Keeps the conversion defined for huge values, infinities and NaN (which goes low).
  v = v > -1024.0f ? v : -1024.0f;
  v = v < 1024.0f ? v : 1024.0f;
  const int code = static_cast<int>(v) + offset;
  return static_cast<unsigned>(code < 0 ? 0 : code > 255 ? 255 : code);
}

// One pair's two 16-bit halves, first pixel first.
struct Halves {
  unsigned first;
  unsigned second;
};

Halves LoadHalves(const BYTE* p) {
  return {p[0] | unsigned{p[1]} << 8, p[2] | unsigned{p[3]} << 8};
}

void StoreHalves(BYTE* p, unsigned first, unsigned second) {
  p[0] = static_cast<BYTE>(first);
  p[1] = static_cast<BYTE>(first >> 8);
  p[2] = static_cast<BYTE>(second);
  p[3] = static_cast<BYTE>(second >> 8);
}

inline void EncodeYCbCrPair(const UtColor& p0, const UtColor& p1, unsigned* y0, unsigned* y1,
                     unsigned* cb, unsigned* cr) {
  *y0 = ToCode(65.481f * p0.r + 128.553f * p0.g + 24.966f * p0.b, 16);
  *y1 = ToCode(65.481f * p1.r + 128.553f * p1.g + 24.966f * p1.b, 16);
  // The pair's chroma is the first pixel's; the second contributes its luma alone.
  *cb = ToCode(112.0f * p0.b - 74.203f * p0.g - 37.797f * p0.r, 128);
  *cr = ToCode(112.0f * p0.r - (93.786f * p0.g + 18.214f * p0.b), 128);
}

struct PairLayout {
  D3DFORMAT format;
  UINT lumaShift;
  UINT chromaShift;
  bool yCbCr;  // else red and blue are shared and green is per pixel
};

constexpr PairLayout kPairLayouts[] = {
    {D3DFMT_YUY2, 0, 8, true},
    {D3DFMT_UYVY, 8, 0, true},
    {D3DFMT_R8G8_B8G8, 0, 8, false},
    {D3DFMT_G8R8_G8B8, 8, 0, false},
};

template <size_t Index>
class PairFormatCodec final : public PairPixelCodec {
 public:
  static constexpr PairLayout kLayout = kPairLayouts[Index];

  explicit PairFormatCodec(const PixelBlockDesc& desc)
      : PairPixelCodec(desc, kLayout.lumaShift, kLayout.chromaShift) {}
  ~PairFormatCodec() override { Flush(); }

 protected:
  void UnpackPairs(const BYTE* src, UtColor* out, UINT pairs) const override {
    const YCbCrTables& tables = Tables();
    for (UINT i = 0; i < pairs; ++i, src += 4, out += 2) {
      const Halves h = LoadHalves(src);
      const unsigned a0 = (h.first >> kLayout.lumaShift) & 0xFF;
      const unsigned a1 = (h.second >> kLayout.lumaShift) & 0xFF;
      const unsigned s0 = (h.first >> kLayout.chromaShift) & 0xFF;
      const unsigned s1 = (h.second >> kLayout.chromaShift) & 0xFF;
      if constexpr (kLayout.yCbCr) {
        DecodeYCbCr(tables, a0, a1, s0, s1, out);
      } else {
        const float red = static_cast<float>(s0) * kOneOver255;
        const float blue = static_cast<float>(s1) * kOneOver255;
        out[0] = UtColor(red, static_cast<float>(a0) * kOneOver255, blue, 1.0f);
        out[1] = UtColor(red, static_cast<float>(a1) * kOneOver255, blue, 1.0f);
      }
    }
  }

  void PackPairs(const UtColor* in, BYTE* dst, UINT pairs) const override {
    for (UINT i = 0; i < pairs; ++i, in += 2, dst += 4) {
      unsigned a0, a1, s0, s1;
      if constexpr (kLayout.yCbCr) {
        EncodeYCbCrPair(in[0], in[1], &a0, &a1, &s0, &s1);
      } else {
        // Red and blue come from the first pixel of the pair only.
        a0 = ToCode(in[0].g * 255.0f, 0);
        a1 = ToCode(in[1].g * 255.0f, 0);
        s0 = ToCode(in[0].r * 255.0f, 0);
        s1 = ToCode(in[0].b * 255.0f, 0);
      }
      StoreHalves(dst, a0 << kLayout.lumaShift | s0 << kLayout.chromaShift,
                  a1 << kLayout.lumaShift | s1 << kLayout.chromaShift);
    }
  }
};

template <size_t Index>
std::unique_ptr<PixelCodec> CreatePairCodec(const PixelBlockDesc& desc) {
  return std::unique_ptr<PixelCodec>(new (std::nothrow) PairFormatCodec<Index>(desc));
}

constexpr PixelCodecClass kPairClasses[] = {
    {kPairLayouts[0].format, &CreatePairCodec<0>},
    {kPairLayouts[1].format, &CreatePairCodec<1>},
    {kPairLayouts[2].format, &CreatePairCodec<2>},
    {kPairLayouts[3].format, &CreatePairCodec<3>},
};
static_assert(std::size(kPairClasses) == std::size(kPairLayouts));

}  // namespace

PairPixelCodec::PairPixelCodec(const PixelBlockDesc& desc, UINT luma, UINT chroma)
    : PixelCodec(desc, 0, PIXEL_KIND_UNORM, false),
      alignedLeft(RoundDownToPair(desc.region.Left)),
      cachedRowBegin(0),
      alignedRight(RoundUpToPair(desc.region.Right)),
      cachedRowEnd(0),
      cachedSliceBegin(0),
      cachedSliceEnd(0),
      alignedWidth(0),
      cacheDirty(FALSE),
      cacheValid(TRUE),
      lumaShift(luma),
      chromaShift(chroma) {
  if (alignedRight < alignedLeft) alignedRight = alignedLeft;  // an inverted region is empty
  alignedWidth = alignedRight - alignedLeft;
  rowCache.reset(new (std::nothrow) UtColor[size_t{alignedWidth} + 2]);
  if (!rowCache) cacheValid = FALSE;
}

PairPixelCodec::~PairPixelCodec() = default;

BYTE* PairPixelCodec::PairAddress(UINT r, UINT s) const {
  return bits + static_cast<size_t>(r) * rowPitch + static_cast<size_t>(s) * slicePitch +
         static_cast<size_t>(alignedLeft) * 2;
}

void PairPixelCodec::Flush() {
  if (!cacheDirty || !cacheValid) return;
  PackPairs(rowCache.get(), PairAddress(cachedRowBegin, cachedSliceBegin), alignedWidth / 2);
  cacheDirty = FALSE;
}

HRESULT PairPixelCodec::SelectRow(UINT r, UINT s, bool read) {
  if (!cacheValid) return E_OUTOFMEMORY;
  if (r >= cachedRowBegin && r < cachedRowEnd && s >= cachedSliceBegin && s < cachedSliceEnd) {
    return S_OK;
  }
  Flush();
  cachedRowBegin = r;
  cachedRowEnd = r + 1;
  cachedSliceBegin = s;
  cachedSliceEnd = s + 1;
  if (read) UnpackPairs(PairAddress(r, s), rowCache.get(), alignedWidth / 2);
  return S_OK;
}

HRESULT PairPixelCodec::DecodeRow(UINT y, UINT z, UtColor* out) {
  const HRESULT hr = SelectRow(y + region.Top, z + region.Front, true);
  if (FAILED(hr)) return hr;
  std::memcpy(out, rowCache.get() + (region.Left - alignedLeft), sizeof(UtColor) * width);
  FinishDecodeRow(out);
  return S_OK;
}

HRESULT PairPixelCodec::EncodeRow(UINT y, UINT z, UtColor* in) {
  if (!cacheValid) return E_OUTOFMEMORY;
  const UtColor* row = PrepareEncodeRow(in);
  // A pair cut by either end of the region is read first, so that its untouched pixel keeps
  // what is stored.
  const HRESULT hr = SelectRow(y + region.Top, z + region.Front, alignedWidth != width);
  if (FAILED(hr)) return hr;
  std::memcpy(rowCache.get() + (region.Left - alignedLeft), row, sizeof(UtColor) * width);
  cacheDirty = TRUE;
  return S_OK;
}

std::span<const PixelCodecClass> PairPixelCodecClasses() { return kPairClasses; }
