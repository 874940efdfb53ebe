// ReadBmp and ReadDib: Windows bitmaps with a core (12-byte) or info (40 bytes and more) header,
// of 1, 4, 8, 16, 24 and 32 bits, uncompressed, run-length coded or with bit fields. Palettized
// depths become D3DFMT_P8 with a 256-entry palette; the others keep their stored layout, or become
// D3DFMT_A32B32G32R32F when their bit fields match no format. Rows always start at the top.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "ut/image/bmp_rle.h"
#include "ut/image/decoded_image.h"
#include "ut/image/reader_sizes.h"

namespace {

constexpr UINT kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kHeaderWithMasks = 52;       // red, green and blue masks at 40, 44, 48
constexpr uint32_t kHeaderWithAlphaMask = 56;   // alpha mask at 52

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

// A two-byte run-length code writes at most 255 bytes.
constexpr uint32_t kRleBestRatio = 128;

// Bit-field layouts that a D3DFORMAT stores as they are; the first match wins.
struct BitfieldLayout {
  uint32_t bits;
  uint32_t red, green, blue, alpha;
  D3DFORMAT format;
  uint32_t skip;  // bytes to start each pixel later, so that its bytes land where the format wants
};

constexpr BitfieldLayout kBitfieldLayouts[] = {
    {16, 0xE0, 0x1C, 0x3, 0xFF00, D3DFMT_A8R3G3B2, 0},
    {16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4, 0},
    {16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4, 0},
    {16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5, 0},
    {16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5, 0},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5, 0},
    {16, 0xFF, 0xFF, 0xFF, 0xFF00, D3DFMT_A8L8, 0},
    {16, 0xFFFF, 0xFFFF, 0xFFFF, 0, D3DFMT_L16, 0},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8, 0},
    {32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16, 0},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8, 0},
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8, 0},
    {32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, D3DFMT_A2R10G10B10, 0},
    // Blue, green and red in the upper three bytes: read a byte later, the X byte is whatever
    // follows (the next pixel's first byte, or the byte after the row).
    {32, 0xFF000000, 0xFF0000, 0xFF00, 0, D3DFMT_X8R8G8B8, 1},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, D3DFMT_A8B8G8R8, 0},
    {32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_X8B8G8R8, 0},
    {32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, D3DFMT_A2B10G10R10, 0},
};

uint16_t U16(const BYTE* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Everything the decoder needs, derived from the header with 64-bit arithmetic.
struct DibLayout {
  uint32_t headerSize;
  uint32_t bitCount;
  uint32_t compression;
  uint32_t masks[4];  // red, green, blue, alpha
  uint32_t width;
  uint32_t height;
  bool topDown;
  uint32_t entrySize;    // bytes of one colour-table entry
  uint32_t colourCount;  // entries in the colour table
  uint64_t pixelOffset;  // from the start of the info header
  D3DFORMAT format;
  uint64_t sourceRowBytes;
  uint64_t sourcePitch;
  uint64_t outputRowBytes;
  uint32_t rowPitch;
};

// Reads and checks the header and derives the layout. E_FAIL for anything the decoder can't
// take: a header or colour table past the data, sizes of 0 or below, a colour count the bit
// depth can't index, buffers whose size needs more than 32 bits.
HRESULT ParseDib(const BYTE* data, UINT size, DibLayout& d) {
  if (size < 4) return E_FAIL;
  d.headerSize = U32(data);
  if (d.headerSize != kCoreHeaderSize && d.headerSize < kInfoHeaderSize) return E_FAIL;
  if (size < d.headerSize) return E_FAIL;

  int64_t width, height;
  uint32_t planes, coloursUsed = 0;
  d.compression = kRgb;
  std::fill(std::begin(d.masks), std::end(d.masks), 0u);
  if (d.headerSize == kCoreHeaderSize) {
    width = int16_t(U16(data + 4));
    height = int16_t(U16(data + 6));
    planes = U16(data + 8);
    d.bitCount = U16(data + 10);
    d.entrySize = 3;
  } else {
    width = int32_t(U32(data + 4));
    height = int32_t(U32(data + 8));
    planes = U16(data + 12);
    d.bitCount = U16(data + 14);
    d.compression = U32(data + 16);
    coloursUsed = U32(data + 32);
    d.entrySize = 4;
    if (d.headerSize >= kHeaderWithMasks) {
      for (int i = 0; i < 3; ++i) d.masks[i] = U32(data + 40 + 4 * i);
    }
    if (d.headerSize >= kHeaderWithAlphaMask) d.masks[3] = U32(data + 52);
  }
  // An image with no pixels, or a negative width, describes nothing to decode.
  if (width <= 0 || height == 0) return E_FAIL;
  d.width = uint32_t(width);
  d.topDown = height < 0;
  d.height = uint32_t(height < 0 ? -height : height);

  if (d.bitCount <= 8 && coloursUsed > (1u << d.bitCount)) return E_FAIL;
  d.colourCount = coloursUsed != 0 ? coloursUsed : d.bitCount <= 8 ? 1u << d.bitCount : 0;
  // The pixel bits follow the colour table directly; the file header's offset is not used.
  d.pixelOffset = d.headerSize + uint64_t{d.colourCount} * d.entrySize;
  if (d.pixelOffset > size || planes != 1) return E_FAIL;

  switch (d.compression) {
    case kRgb:
    case kRle8:
    case kRle4:
      switch (d.bitCount) {
        case 1: case 4: case 8: d.format = D3DFMT_P8; break;
        case 16: d.format = D3DFMT_X1R5G5B5; break;
        case 24: d.format = D3DFMT_R8G8B8; break;
        case 32: d.format = D3DFMT_X8R8G8B8; break;
        default: return E_FAIL;
      }
      break;
    case kBitfields: {
      if (d.bitCount != 16 && d.bitCount != 24 && d.bitCount != 32) return E_FAIL;
      if (d.headerSize < kHeaderWithMasks) return E_FAIL;
      d.format = D3DFMT_A32B32G32R32F;
      for (const BitfieldLayout& l : kBitfieldLayouts) {
        if (l.bits == d.bitCount && l.red == d.masks[0] && l.green == d.masks[1] && l.blue == d.masks[2] &&
            l.alpha == d.masks[3]) {
          d.format = l.format;
          d.pixelOffset += l.skip;
          break;
        }
      }
      break;
    }
    default:
      return E_FAIL;
  }

  switch (d.bitCount) {
    case 1: d.sourceRowBytes = (uint64_t{d.width} + 7) / 8; break;
    case 4: d.sourceRowBytes = (uint64_t{d.width} + 1) / 2; break;
    default: d.sourceRowBytes = uint64_t{d.bitCount / 8} * d.width; break;
  }
  d.sourcePitch = (d.sourceRowBytes + 3) & ~uint64_t{3};
  d.outputRowBytes = d.format == D3DFMT_A32B32G32R32F ? 16 * uint64_t{d.width}
                     : d.bitCount <= 8                ? d.width
                                                      : d.sourceRowBytes;
  // The whole buffer's size must fit 32 bits (and with it the pitch, as there is a row at least).
  const uint64_t rowPitch = (d.outputRowBytes + 3) & ~uint64_t{3};
  if (!CheckedByteCount({rowPitch, d.height})) return E_FAIL;
  d.rowPitch = uint32_t(rowPitch);

  const UINT dataBytes = UINT(size - d.pixelOffset);
  if (d.compression == kRgb || d.compression == kBitfields) {
    // Every row must be present (the last without its padding).
    if (!RangeInside(d.pixelOffset, (uint64_t{d.height} - 1) * d.sourcePitch + d.sourceRowBytes, size)) return E_FAIL;
  } else if (!BytesCanDescribe(dataBytes, uint64_t{d.rowPitch} * d.height, kRleBestRatio)) {
    return E_FAIL;
  }
  return S_OK;
}

// A 32-bit bitmap whose fourth bytes are not all zero carries alpha.
bool AnyFourthByteSet(const BYTE* pixels, const DibLayout& d) {
  for (uint32_t y = 0; y < d.height; ++y) {
    const BYTE* row = pixels + y * d.sourcePitch;
    BYTE any = 0;
    for (uint32_t x = 0; x < d.width; ++x) any |= row[4 * x + 3];
    if (any) return true;
  }
  return false;
}

void BuildPalette(PALETTEENTRY* palette, const BYTE* table, const DibLayout& d) {
  const uint32_t count = std::min(d.colourCount, 256u);
  for (uint32_t i = 0; i < count; ++i) {
    const BYTE* e = table + i * d.entrySize;
    palette[i] = {e[2], e[1], e[0], 255};
  }
  for (uint32_t i = count; i < 256; ++i) palette[i] = {255, 255, 255, 255};
}

// One source row to one output row of one index byte per pixel, most significant bits first.
void ExpandIndices(const BYTE* source, BYTE* out, uint32_t width, uint32_t bitCount) {
  if (bitCount == 1) {
    for (uint32_t x = 0; x < width; ++x) out[x] = (source[x / 8] >> (7 - x % 8)) & 1;
  } else {
    for (uint32_t x = 0; x < width; ++x) out[x] = (x & 1) ? source[x / 2] & 0xF : source[x / 2] >> 4;
  }
}

// Bit fields that no format stores: each channel is (value >> shift) & fieldMask scaled to 0..1.
struct ChannelField {
  uint32_t shift;
  uint32_t mask;
  float scale;
  bool absent;  // no mask: the channel decodes as 1.0
};

ChannelField MakeField(uint32_t mask) {
  if (mask == 0) return {0, 0, 0.0f, true};
  const uint32_t shift = std::countr_zero(mask);
  const uint32_t field = mask >> shift;
  return {shift, field, 1.0f / float(field), false};
}

void ExpandBitfieldRow(const BYTE* source, float* out, uint32_t width, uint32_t bytesPerPixel,
                       const ChannelField (&fields)[4]) {
  for (uint32_t x = 0; x < width; ++x) {
    const BYTE* p = source + x * bytesPerPixel;
    uint32_t value = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    if (bytesPerPixel >= 3) value |= uint32_t(p[2]) << 16;
    if (bytesPerPixel == 4) value |= uint32_t(p[3]) << 24;
    for (int c = 0; c < 4; ++c) {
      const ChannelField& f = fields[c];
      out[4 * x + c] = f.absent ? 1.0f : float((value >> f.shift) & f.mask) * f.scale;
    }
  }
}

HRESULT DecodeRows(const BYTE* data, UINT size, const DibLayout& d, BYTE* pixels) {
  const BYTE* bits = data + d.pixelOffset;
  if (d.compression == kRle8 || d.compression == kRle4) {
    // Rows or pixels the codes skip stay index 0, never stale memory.
    std::memset(pixels, 0, size_t{d.rowPitch} * d.height);
    const RleTarget target = {pixels, d.rowPitch, uint32_t(d.outputRowBytes), d.height, !d.topDown,
                              d.compression == kRle4};
    return DecodeBitmapRle(bits, uint32_t(size - d.pixelOffset), target);
  }

  ChannelField fields[4] = {};
  if (d.format == D3DFMT_A32B32G32R32F) {
    for (int c = 0; c < 4; ++c) fields[c] = MakeField(d.masks[c]);
    if (d.masks[0] == 0 && d.masks[1] == 0 && d.masks[2] == 0) {
      for (int c = 0; c < 3; ++c) fields[c] = {0, 1, 0.0f, false};
    }
  }
  const size_t padding = d.rowPitch - d.outputRowBytes;
  for (uint32_t y = 0; y < d.height; ++y) {
    const BYTE* source = bits + y * d.sourcePitch;
    BYTE* out = pixels + size_t{d.topDown ? y : d.height - 1 - y} * d.rowPitch;
    if (d.format == D3DFMT_A32B32G32R32F) {
      ExpandBitfieldRow(source, reinterpret_cast<float*>(out), d.width, d.bitCount / 8, fields);
    } else if (d.bitCount < 8) {
      ExpandIndices(source, out, d.width, d.bitCount);
    } else {
      std::memcpy(out, source, d.outputRowBytes);
    }
    std::memset(out + d.outputRowBytes, 0, padding);
  }
  return S_OK;
}

}  // namespace

HRESULT DecodedImage::ReadBmp(const void* data, UINT size) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if (!bytes || size < kFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') return E_FAIL;
  if (U32(bytes + 2) > size) return E_FAIL;
  return ReadDib(bytes + kFileHeaderSize, size - kFileHeaderSize);
}

HRESULT DecodedImage::ReadDib(const void* data, UINT size) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if (!bytes) return E_FAIL;
  DibLayout d;
  if (const HRESULT hr = ParseDib(bytes, size, d); FAILED(hr)) return hr;

  if (decodePixels && d.format == D3DFMT_P8) {
    PALETTEENTRY* entries = AllocatePalette();
    if (!entries) return E_OUTOFMEMORY;
    BuildPalette(entries, bytes + d.headerSize, d);
  }

  D3DFORMAT decodedFormat = d.format;
  if (d.compression == kRgb && d.format == D3DFMT_X8R8G8B8 && AnyFourthByteSet(bytes + d.pixelOffset, d)) {
    decodedFormat = D3DFMT_A8R8G8B8;
  }
  format = decodedFormat;
  rowPitch = d.rowPitch;
  width = d.width;
  height = d.height;
  depth = 1;
  slicePitch = 0;
  if (!decodePixels) return S_OK;

  // Top-down rows of whole bytes are already in the layout the record describes: use them in
  // place, as long as every row with its padding lies inside the data.
  const bool uncompressed = d.compression == kRgb || d.compression == kBitfields;
  if (uncompressed && d.topDown && d.bitCount >= 8 && d.format != D3DFMT_A32B32G32R32F &&
      RangeInside(d.pixelOffset, uint64_t{d.rowPitch} * d.height, size)) {
    pixels = bytes + d.pixelOffset;
    return S_OK;
  }
  BYTE* buffer = AllocatePixels(d.rowPitch, d.height);
  if (!buffer) return E_OUTOFMEMORY;
  return DecodeRows(bytes, size, d, buffer);
}
