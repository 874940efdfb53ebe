// ReadTga: colour-mapped, true-colour and grey TGA images, raw or run-length encoded, stored
// from any of the four corners. A TGA file has no signature, so the header's fields are the
// only test of whether the bytes are one: every field is checked, and the reader is tried
// after every format that has a signature.
//
// The stored pixels already have the layout of the formats produced (little-endian 16-bit
// words; B, G, R; B, G, R, A), so rows are copied byte for byte; a raw image stored top row
// first and left to right is used in place. Every size is worked out in 64 bits and compared
// with the bytes the file holds before anything is allocated.

#include <cstdint>
#include <cstring>

#include "ut/image/decoded_image.h"
#include "ut/image/reader_sizes.h"

namespace {

constexpr UINT kHeaderBytes = 18;

// Image type: bits 0-1 the kind, bit 3 run-length encoding; no other bit may be set.
constexpr BYTE kKindMask = 0x03;
constexpr BYTE kRunLength = 0x08;
constexpr BYTE kColourMapped = 1, kTrueColour = 2, kGrey = 3;

// Image descriptor: where the first stored row and pixel go.
constexpr BYTE kTopFirst = 0x20;
constexpr BYTE kRightToLeft = 0x10;

// A run-length packet writes at most 128 pixels from one header byte and one stored pixel,
// so encoded data can't describe more than 128 bytes of pixels per byte of file.
constexpr uint32_t kBestRunLengthRatio = 128;

struct TgaHeader {
  BYTE idLength;
  BYTE colourMapType;
  BYTE imageType;
  UINT firstEntry;
  UINT mapLength;
  BYTE entryBits;
  UINT width;
  UINT height;
  BYTE pixelBits;
  BYTE descriptor;
};

UINT Read16(const BYTE* p) { return UINT(p[0]) | UINT(p[1]) << 8; }

TgaHeader ParseHeader(const BYTE* p) {
  return {p[0], p[1],           p[2],           Read16(p + 3), Read16(p + 5),
          p[7], Read16(p + 12), Read16(p + 14), p[16],         p[17]};
}

// The formats an image kind and pixel depth give; any other pair is refused.
struct TgaFormat {
  BYTE kind;
  BYTE pixelBits;
  D3DFORMAT format;
};
constexpr TgaFormat kTgaFormats[] = {
    {kColourMapped, 8, D3DFMT_P8},      {kTrueColour, 15, D3DFMT_X1R5G5B5},
    {kTrueColour, 16, D3DFMT_A1R5G5B5}, {kTrueColour, 24, D3DFMT_R8G8B8},
    {kTrueColour, 32, D3DFMT_A8R8G8B8}, {kGrey, 8, D3DFMT_L8},
};

D3DFORMAT FormatOf(BYTE kind, BYTE pixelBits) {
  for (const TgaFormat& row : kTgaFormats)
    if (row.kind == kind && row.pixelBits == pixelBits) return row.format;
  return D3DFMT_UNKNOWN;
}

bool ValidEntryBits(BYTE bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

BYTE Expand5(UINT x) { return BYTE((x << 3) | (x >> 2)); }

// One stored colour-map entry (15- and 16-bit entries take two bytes).
PALETTEENTRY PaletteEntry(const BYTE* p, BYTE entryBits) {
  if (entryBits == 15 || entryBits == 16) {
    const UINT v = Read16(p);
    const BYTE alpha = entryBits == 15 || (v & 0x8000) ? 255 : 0;
    return {Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31), alpha};
  }
  return {p[2], p[1], p[0], entryBits == 32 ? p[3] : BYTE{255}};
}

// Writes `count` stored pixels (raw) or `count` copies of one (run) into output, one packet of
// the stored stream at a time. Stored pixels run through the image in storage order, row after
// row, and a packet that reaches past the end of its row goes on at the start of the next (some
// encoders write packets across rows); none may reach past the last row.
class PixelWriter {
 public:
  PixelWriter(BYTE* out, const TgaHeader& h, UINT bytesPerPixel)
      : out_(out),
        width_(h.width),
        height_(h.height),
        bpp_(bytesPerPixel),
        pitch_(size_t(h.width) * bytesPerPixel),
        topFirst_(h.descriptor & kTopFirst),
        rightToLeft_(h.descriptor & kRightToLeft) {}

  bool done() const { return row_ == height_; }
  uint64_t left() const { return uint64_t(height_ - row_) * width_ - column_; }

  void Raw(const BYTE* stored, UINT count) {
    while (count > 0) {
      const UINT n = Span(count);
      BYTE* at = Row();
      if (!rightToLeft_) {
        std::memcpy(at + size_t(column_) * bpp_, stored, size_t(n) * bpp_);
      } else {
        BYTE* p = at + size_t(width_ - 1 - column_) * bpp_;
        for (UINT i = 0; i < n; ++i, p -= bpp_) std::memcpy(p, stored + size_t(i) * bpp_, bpp_);
      }
      stored += size_t(n) * bpp_;
      Advance(n);
      count -= n;
    }
  }

  void Run(const BYTE* pixel, UINT count) {
    while (count > 0) {
      const UINT n = Span(count);
      // The pixels a run covers in this row, leftmost first in memory whatever the direction.
      const UINT first = rightToLeft_ ? width_ - column_ - n : column_;
      BYTE* p = Row() + size_t(first) * bpp_;
      if (bpp_ == 1) {
        std::memset(p, pixel[0], n);
      } else {
        for (UINT i = 0; i < n; ++i, p += bpp_) std::memcpy(p, pixel, bpp_);
      }
      Advance(n);
      count -= n;
    }
  }

 private:
  UINT Span(UINT count) const { return count < width_ - column_ ? count : width_ - column_; }
  BYTE* Row() const { return out_ + pitch_ * (topFirst_ ? row_ : height_ - 1 - row_); }
  void Advance(UINT n) {
    column_ += n;
    if (column_ == width_) {
      column_ = 0;
      ++row_;
    }
  }

  BYTE* out_;
  UINT width_, height_, bpp_;
  size_t pitch_;
  bool topFirst_, rightToLeft_;
  UINT row_ = 0, column_ = 0;
};

HRESULT DecodeRunLength(PixelWriter& writer, const BYTE* at, const BYTE* end, UINT bpp) {
  while (!writer.done()) {
    if (at == end) return E_FAIL;
    const BYTE packet = *at++;
    const UINT count = (packet & 0x7F) + 1u;
    if (count > writer.left()) return E_FAIL;  // a packet past the last pixel
    const size_t stored = packet & 0x80 ? bpp : size_t(count) * bpp;
    if (size_t(end - at) < stored) return E_FAIL;
    if (packet & 0x80)
      writer.Run(at, count);
    else
      writer.Raw(at, count);
    at += stored;
  }
  return S_OK;
}

// True when some pixel has its alpha set: the top byte of a 32-bit pixel, bit 15 of a 16-bit
// one. Whole words are or-ed together, which the compiler turns into wide loads.
bool AnyAlpha(const BYTE* pixels, size_t count, D3DFORMAT format) {
  if (format == D3DFMT_A8R8G8B8) {
    uint32_t any = 0;
    for (size_t i = 0; i < count; ++i) {
      uint32_t word;
      std::memcpy(&word, pixels + 4 * i, 4);
      any |= word;
    }
    return (any >> 24) != 0;
  }
  uint16_t any = 0;
  for (size_t i = 0; i < count; ++i) {
    uint16_t word;
    std::memcpy(&word, pixels + 2 * i, 2);
    any |= word;
  }
  return (any & 0x8000) != 0;
}

}  // namespace

HRESULT DecodedImage::ReadTga(const void* data, UINT size) {
  if (!data || size < kHeaderBytes) return E_FAIL;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  const TgaHeader h = ParseHeader(bytes);
  const BYTE kind = h.imageType & kKindMask;
  if (h.colourMapType > 1 || (h.imageType & ~(kKindMask | kRunLength)) != 0 || kind == 0 ||
      h.width == 0 || h.height == 0)
    return E_FAIL;
  if (h.colourMapType == 1 && !ValidEntryBits(h.entryBits)) return E_FAIL;
  const D3DFORMAT chosen = FormatOf(kind, h.pixelBits);
  if (chosen == D3DFMT_UNKNOWN || (kind == kColourMapped && h.colourMapType != 1)) return E_FAIL;

  const UINT bpp = (h.pixelBits + 7u) / 8u;
  // The whole image must fit the record's 32-bit sizes (65535 x 65535 x 4 does not, and
  // 32768 x 32768 x 4 is 0 modulo 2^32).
  const std::optional<UINT> imageBytes = CheckedByteCount({h.width, h.height, bpp});
  if (!imageBytes) return E_FAIL;

  // The image ID and the colour map (sized from its header fields whatever its type) come
  // before the pixels.
  const UINT entryBytes = (h.entryBits + 7u) / 8u;
  const uint64_t mapBytes = uint64_t{h.mapLength} * entryBytes;
  UINT available = size - kHeaderBytes;
  if (available < h.idLength) return E_FAIL;
  available -= h.idLength;
  if (available < mapBytes) return E_FAIL;
  const BYTE* map = bytes + kHeaderBytes + h.idLength;
  const BYTE* stored = map + mapBytes;
  available -= static_cast<UINT>(mapBytes);

  if (decodePixels && chosen == D3DFMT_P8) {
    if (h.firstEntry + h.mapLength > 256) return E_FAIL;
    PALETTEENTRY* entries = AllocatePalette();
    if (!entries) return E_OUTOFMEMORY;
    std::memset(entries, 255, 256 * sizeof(PALETTEENTRY));
    bool anyAlpha = false;
    for (UINT i = 0; i < h.mapLength; ++i) {
      entries[h.firstEntry + i] = PaletteEntry(map + size_t(i) * entryBytes, h.entryBits);
      anyAlpha |= entries[h.firstEntry + i].peFlags != 0;
    }
    // A map whose alpha is zero throughout was written without alpha: it is opaque.
    if (!anyAlpha)
      for (UINT i = 0; i < h.mapLength; ++i) entries[h.firstEntry + i].peFlags = 255;
  }

  format = chosen;
  pixels = stored;
  width = h.width;
  height = h.height;
  depth = 1;
  rowPitch = h.width * bpp;
  slicePitch = 0;
  if (!decodePixels) return S_OK;

  const bool runLength = h.imageType & kRunLength;
  if (!BytesCanDescribe(available, *imageBytes, runLength ? kBestRunLengthRatio : 1)) return E_FAIL;
  const bool inPlace = !runLength && (h.descriptor & kTopFirst) && !(h.descriptor & kRightToLeft);
  if (!inPlace) {
    BYTE* out = AllocatePixels(rowPitch, height);
    if (!out) return E_OUTOFMEMORY;
    PixelWriter writer(out, h, bpp);
    if (runLength) {
      if (HRESULT hr = DecodeRunLength(writer, stored, stored + available, bpp); FAILED(hr))
        return hr;
    } else {
      for (UINT row = 0; row < height; ++row) writer.Raw(stored + size_t(row) * rowPitch, width);
    }
  }

  // Alpha that is zero everywhere was never written: the image has none.
  const size_t count = size_t(width) * height;
  const BYTE* decoded = static_cast<const BYTE*>(pixels);
  if (format == D3DFMT_A8R8G8B8 && !AnyAlpha(decoded, count, format)) format = D3DFMT_X8R8G8B8;
  if (format == D3DFMT_A1R5G5B5 && !AnyAlpha(decoded, count, format)) format = D3DFMT_X1R5G5B5;
  return S_OK;
}
