// DecodedImage::Load on arbitrary bytes, header-only and full. A full decode that succeeds must
// agree with the header-only answer (a TGA image's unused alpha aside), and every pixel byte it
// reports must be readable; pixels that point into the input (DDS levels and palettes, raw TGA
// images) must lie inside it.
//
// Image size is capped: a few hundred bytes can declare a 65500 x 65500 progressive JPEG, for
// which libjpeg asks for gigabytes before it reads a single coefficient, or a Radiance scanline
// of 2^31 pixels in a few old-style repeat records; such inputs only show that memory runs out,
// so they are skipped.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/common/declared_jpeg_pixels.h"
#include "ut/image/decoded_image.h"

namespace {

constexpr uint64_t kMaxPixels = 4096 * 4096;

// The largest pixel count that a line of a Radiance file's first 4 KiB declares as a resolution
// line ("-Y 16 +X 268435457"); 0 when no line looks like one.
uint64_t DeclaredHdrPixels(const uint8_t* data, size_t size) {
  if (size < 2 || data[0] != '#' || data[1] != '?') return 0;
  uint64_t most = 0;
  const size_t end = std::min<size_t>(size, 4096);
  for (size_t i = 0; i < end; ++i) {
    if (data[i] != '\n') continue;
    char line[64] = {};
    std::memcpy(line, data + i + 1, std::min<size_t>(sizeof line - 1, size - i - 1));
    unsigned long long a = 0, b = 0;
    char s0, x0, s1, x1;
    if (std::sscanf(line, " %c%c %llu %c%c %llu", &s0, &x0, &a, &s1, &x1, &b) == 6 && a <= UINT32_MAX &&
        b <= UINT32_MAX) {
      most = std::max<uint64_t>(most, uint64_t(a) * b);
    }
  }
  return most;
}

bool SameDescription(const UtImageInfo& a, const UtImageInfo& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Depth == b.Depth && a.MipLevels == b.MipLevels &&
         a.Format == b.Format && a.ResourceType == b.ResourceType && a.ImageFileFormat == b.ImageFileFormat;
}

// The one way a full decode may describe a file differently from its header: a TGA image whose
// alpha is zero throughout decodes without alpha.
bool TgaAlphaDropped(const UtImageInfo& header, const UtImageInfo& decoded) {
  if (header.ImageFileFormat != UT_IFF_TGA) return false;
  UtImageInfo withAlpha = decoded;
  if (decoded.Format == D3DFMT_X8R8G8B8 && header.Format == D3DFMT_A8R8G8B8)
    withAlpha.Format = D3DFMT_A8R8G8B8;
  else if (decoded.Format == D3DFMT_X1R5G5B5 && header.Format == D3DFMT_A1R5G5B5)
    withAlpha.Format = D3DFMT_A1R5G5B5;
  else
    return false;
  return SameDescription(header, withAlpha);
}

bool IsBlockFormat(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
         format == D3DFMT_DXT5;
}

// The bytes a record holds: its rows (rows of 4x4 blocks for the block formats) at rowPitch, in
// each of its slices at slicePitch.
uint64_t RecordBytes(const DecodedImage& level) {
  const uint64_t rows = IsBlockFormat(level.format) ? (uint64_t{level.height} + 3) / 4 : level.height;
  const uint64_t slice = rows * level.rowPitch;
  const uint64_t depth = level.depth ? level.depth : 1;
  return depth > 1 ? (depth - 1) * level.slicePitch + slice : slice;
}

// Reads every byte of every level's pixels, so the sanitizer sees any row that lies outside.
// Pixels and palettes that the record does not own must lie inside the input.
uint32_t TouchPixels(const DecodedImage& top, const uint8_t* data, size_t size) {
  auto inside = [&](const void* p, uint64_t bytes) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return b >= data && b <= data + size && bytes <= uint64_t(data + size - b);
  };
  uint32_t sum = 0;
  for (const DecodedImage* face = &top; face; face = face->nextFace) {
    for (const DecodedImage* level = face; level; level = level->nextLevel) {
      if (level->palette && !level->ownsPalette && !inside(level->palette, 256 * sizeof(PALETTEENTRY)))
        __builtin_trap();
      if (!level->pixels) continue;
      const uint64_t bytes = RecordBytes(*level);
      if (!level->ownsPixels && !inside(level->pixels, bytes)) __builtin_trap();
      const uint8_t* p = static_cast<const uint8_t*>(level->pixels);
      for (uint64_t i = 0; i < bytes; ++i) sum += p[i];
    }
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > UINT32_MAX) return 0;
  if (fuzz_jpeg::DeclaredJpegPixels(data, size) > kMaxPixels) return 0;
  if (DeclaredHdrPixels(data, size) > kMaxPixels) return 0;

  UtImageInfo header = {};
  DecodedImage described;
  const HRESULT headerResult = described.Load(data, UINT(size), &header, FALSE);

  UtImageInfo info = {};
  DecodedImage image;
  const HRESULT result = image.Load(data, UINT(size), &info, TRUE);
  if (SUCCEEDED(result)) {
    // A file that loads is one whose header reads, with the same description (but for TGA
    // alpha that decoding finds unused).
    if (FAILED(headerResult) || !(SameDescription(header, info) || TgaAlphaDropped(header, info)))
      __builtin_trap();
    volatile uint32_t sink = TouchPixels(image, data, size);
    (void)sink;
  }
  return 0;
}
