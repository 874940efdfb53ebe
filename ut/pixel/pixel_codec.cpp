/*
 * Holds the base-class work shared by every pixel codec. The constructor turns a block description
 * into row geometry and options, and BindSource or BindSourceKind then prepares a destination
 * codec for its source. The remaining helpers are the steps that derived encoders and decoders run
 * around their own packing. Encoders start with PrepareEncodeRow (kind conversion, then gamma) and
 * add carried errors when diffusing; decoders end with colour keying, then gamma decoding.
 * QuantizeColorKey briefly points the codec at a one-pixel scratch buffer, runs the derived
 * EncodeRow and DecodeRow on the key, and restores every field it changed.
 */
#include "ut/pixel/pixel_codec.h"

#include <new>

#include "ut/pixel/pixel_gamma.h"

namespace {

// The colour key's bytes become channels through this single-precision constant.
constexpr float kOneOver255 = 0.003921569f;

// An empty or inverted range gives 0 instead of wrapping around: Left 10 and Right 4 give width 0.
UINT Span(UINT low, UINT high) { return high > low ? high - low : 0; }

}  // namespace

PixelCodec::PixelCodec(const PixelBlockDesc& desc, UINT bitsPerPixel, PixelKind codecKind,
                       bool isPalettized)
    : format(desc.format),
      kind(codecKind),
      byteAddressable(bitsPerPixel != 0),
      gamma(desc.gamma ? TRUE : FALSE),
      bothGamma(FALSE),
      colorKey(desc.colorKey),
      palettized(isPalettized ? TRUE : FALSE),
      bits(static_cast<BYTE*>(desc.bits)),
      keyColor(0.0f, 0.0f, 0.0f, 0.0f),
      ditherTable(desc.orderedDither ? kOrderedDitherTable : kNoDitherTable),
      region(desc.region),
      convertFromKind(PIXEL_KIND_NONE),
      rowPitch(desc.rowPitch),
      slicePitch(desc.slicePitch),
      width(Span(desc.region.Left, desc.region.Right)),
      height(Span(desc.region.Top, desc.region.Bottom)),
      depth(Span(desc.region.Front, desc.region.Back)),
      rowBytes(0),
      bytesPerPixel(bitsPerPixel / 8) {
  // Signed values have no gamma; the unsigned luminance of L6V5U5 is the one exception.
  if (kind == PIXEL_KIND_SNORM || (kind == PIXEL_KIND_SNORM_RGB && format != D3DFMT_L6V5U5)) {
    gamma = FALSE;
  }
  if (colorKey != 0) {
    // The key is read as ARGB: red from bits 16-23, green from 8-15, blue from 0-7, alpha from
    // 24-31. For example, 0x80FF0000 becomes (1, 0, 0, about 0.502).
    keyColor = UtColor(static_cast<float>((colorKey >> 16) & 0xFF) * kOneOver255,
                       static_cast<float>((colorKey >> 8) & 0xFF) * kOneOver255,
                       static_cast<float>(colorKey & 0xFF) * kOneOver255,
                       static_cast<float>(colorKey >> 24) * kOneOver255);
  }
  rowBytes = width * bytesPerPixel;
  // Moves bits to the region's first pixel, so RowAddress works from 0-based y and z. With Left 4,
  // 4 bytes per pixel, Top 2 and rowPitch 256, the offset is 16 + 512 = 528.
  if (byteAddressable) {
    bits += static_cast<size_t>(desc.region.Left) * bytesPerPixel +
            static_cast<size_t>(desc.region.Top) * rowPitch +
            static_cast<size_t>(desc.region.Front) * slicePitch;
    region = D3DBOX{0, 0, width, height, 0, depth};
  }
  // Without the row the encoders simply do not diffuse.
  if (desc.errorDiffusion) errorRow.reset(new (std::nothrow) UtColor[size_t{width} + 2]());
}

PixelCodec::~PixelCodec() = default;

bool PixelCodec::BuildPalette(const PALETTEENTRY* entries) {
  // Reads entries 0..255 when entries is non-null.
  palette.reset(new (std::nothrow) UtColor[256]);
  if (!palette) return false;
  for (int i = 0; i < 256; ++i) {
    palette[i] = entries ? UtColor(static_cast<float>(entries[i].peRed) * kOneOver255,
                                   static_cast<float>(entries[i].peGreen) * kOneOver255,
                                   static_cast<float>(entries[i].peBlue) * kOneOver255,
                                   static_cast<float>(entries[i].peFlags) * kOneOver255)
                         : UtColor(1.0f, 1.0f, 1.0f, 1.0f);
  }
  return true;
}

HRESULT PixelCodec::BindSourceKind(PixelKind sourceKind) {
  // A floating-point destination takes any kind as it is, and equal kinds need no conversion.
  if (sourceKind != kind && kind != PIXEL_KIND_FLOAT) convertFromKind = sourceKind;
  // With neither conversion nor gamma, no row is allocated and PrepareEncodeRow returns its input
  // untouched.
  if (convertFromKind == PIXEL_KIND_NONE && !gamma) return S_OK;
  conversionRow.reset(new (std::nothrow) UtColor[width]);
  return conversionRow ? S_OK : E_OUTOFMEMORY;
}

HRESULT PixelCodec::BindSource(PixelCodec& source) {
  const HRESULT hr = BindSourceKind(source.kind);
  if (FAILED(hr)) return hr;
  // Both flags are set together so that the source decodes with x^2 and this codec encodes with
  // the matching square root.
  if (gamma && source.gamma) {
    // Both ends then use the cheap curve pair x^2 / sqrt(x), which cancel each other.
    bothGamma = TRUE;
    source.bothGamma = TRUE;
  }
  return S_OK;
}

void PixelCodec::QuantizeColorKey() {
  BYTE* const savedBits = bits;
  const float (*const savedDither)[8] = ditherTable;
  const D3DCOLOR savedKey = colorKey;
  const BOOL savedGamma = gamma;
  const UINT savedRowBytes = rowBytes;
  const UINT savedWidth = width;
  const PixelKind savedConvert = convertFromKind;
  // The key's own quantisation error must not reach the first real row.
  std::unique_ptr<UtColor[]> savedErrors = std::move(errorRow);

  alignas(16) BYTE scratch[16] = {};
  bits = scratch;
  width = 1;
  rowBytes = bytesPerPixel;
  // A zero key keeps the DecodeRow below from turning the key into (0, 0, 0, 0). Gamma, dithering
  // and conversion are switched off, so the round trip is a plain quantisation.
  colorKey = 0;
  gamma = FALSE;
  ditherTable = kNoDitherTable;
  convertFromKind = PIXEL_KIND_NONE;

  // The key is given in unsigned terms whatever the format.
  if (kind == PIXEL_KIND_SNORM_RGB || kind == PIXEL_KIND_SNORM) {
    ConvertPixelKind(&keyColor, &keyColor, 1, PIXEL_KIND_UNORM, kind);
  }
  UtColor key = keyColor;
  // After this round trip, keyColor holds exactly what a stored key pixel decodes to, which the
  // exact comparison in ApplyColorKey needs.
  EncodeRow(0, 0, &key);
  DecodeRow(0, 0, &keyColor);

  bits = savedBits;
  ditherTable = savedDither;
  colorKey = savedKey;
  gamma = savedGamma;
  rowBytes = savedRowBytes;
  width = savedWidth;
  convertFromKind = savedConvert;
  errorRow = std::move(savedErrors);
}

UtColor* PixelCodec::PrepareEncodeRow(UtColor* in) {
  UtColor* row = in;
  // Without a conversion row, both steps overwrite the caller's colours, as EncodeRow permits.
  UtColor* const scratch = conversionRow ? conversionRow.get() : in;
  if (convertFromKind != PIXEL_KIND_NONE) {
    ConvertPixelKind(scratch, row, width, convertFromKind, kind);
    row = scratch;
  }
  if (gamma) {
    GammaEncodeRow(scratch, row, width, GammaOnColorChannels(), bothGamma != FALSE);
    row = scratch;
  }
  return row;
}

void PixelCodec::ApplyColorKey(UtColor* out) const {
  if (colorKey == 0) return;
  const UtColor key = keyColor;
  for (UINT i = 0; i < width; ++i) {
    const UtColor c = out[i];
    // Exact float equality, so it matches only after QuantizeColorKey has run.
    if (c.r == key.r && c.g == key.g && c.b == key.b && c.a == key.a) {
      out[i] = UtColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
  }
}

void PixelCodec::ApplyGammaDecode(UtColor* out) const {
  if (gamma) GammaDecodeRow(out, width, GammaOnColorChannels(), bothGamma != FALSE);
}

void PixelCodec::AddCarriedErrors(UtColor* row) {
  UtColor* const errors = errorRow.get();
  for (UINT i = 0; i < width; ++i) {
    // Pixel i reads slot i + 1. Slots 0 and width + 1 are margins that this loop never adds.
    row[i].r += errors[i + 1].r;
    row[i].g += errors[i + 1].g;
    row[i].b += errors[i + 1].b;
    row[i].a += errors[i + 1].a;
  }
  // All width + 2 slots are cleared once read, so this row's own errors build up from zero.
  for (UINT i = 0; i < width + 2; ++i) errors[i] = UtColor(0.0f, 0.0f, 0.0f, 0.0f);
}
