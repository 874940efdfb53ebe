// ReadDds: a DDS file already holds its pixels in a Direct3D layout, so the reader copies
// nothing. It recognises the pixel format, lays out every level of every face (or every level
// of a volume) and builds the chain of records pointing into the file's bytes.
//
// Every size comes from the header and is checked before it is used: the whole layout is
// worked out and compared with the bytes the file holds before the first record is
// allocated, so a header can't make the reader allocate more than the file describes.

#include <array>
#include <cstring>
#include <new>

#include "ut/image/dds_header.h"
#include "ut/image/dds_pixel_formats.h"
#include "ut/image/decoded_image.h"
#include "ut/image/reader_sizes.h"
#include "ut/pixel/pixel_format.h"

namespace {

using namespace dds;

// No 32-bit size has a longer chain of halvings down to 1, so no texture has more levels; a
// larger count in a header is damage, not a file.
constexpr UINT kMaxLevels = 32;
constexpr UINT kMaxFaces = 6;

uint32_t Read32(const BYTE* bytes, uint32_t offset) {
  uint32_t value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;  // the library runs on little-endian processors only, like the files
}

struct LevelLayout {
  UINT width, height, depth;
  DdsLevelPitch pitch;
  uint64_t bytes;  // all slices
};

struct Layout {
  D3DFORMAT format;
  UINT faces;
  UINT levels;
  bool volume;
  bool palettized;
  std::array<LevelLayout, kMaxLevels> level;
  uint64_t faceBytes;
};

// Reads and checks the header; fills `layout` only for a file whose bytes hold every level of
// every face.
HRESULT ReadLayout(const BYTE* bytes, UINT size, Layout& layout) {
  if (size < kHeaderBytes || Read32(bytes, kOffsetMagic) != kMagic) return E_FAIL;

  const uint32_t flags = Read32(bytes, kOffsetFlags);
  const UINT width = Read32(bytes, kOffsetWidth);
  const UINT height = Read32(bytes, kOffsetHeight);
  layout.volume = (flags & DDSD_DEPTH) != 0;
  UINT depth = layout.volume ? Read32(bytes, kOffsetDepth) : 1;
  if (depth == 0) depth = 1;
  // A level without pixels has no size to lay out.
  if (width == 0 || height == 0) return E_FAIL;

  const uint32_t cubeFaces = Read32(bytes, kOffsetCaps2) & DDSCAPS2_CUBEMAP_ALLFACES;
  if (cubeFaces == DDSCAPS2_CUBEMAP_ALLFACES)
    layout.faces = kMaxFaces;
  else if (cubeFaces == 0)
    layout.faces = 1;
  else
    return E_FAIL;  // a cube map with faces missing

  // The count is used whatever the header flags say; 0 means the top level alone.
  layout.levels = Read32(bytes, kOffsetMipMapCount);
  if (layout.levels == 0) layout.levels = 1;
  if (layout.levels > kMaxLevels) return E_FAIL;

  DdsPixelFormat stored{};
  const uint32_t formatSize = Read32(bytes, kOffsetPixelFormat);
  stored.flags = Read32(bytes, kOffsetPixelFormat + 4);
  stored.fourCC = Read32(bytes, kOffsetPixelFormat + 8);
  stored.bitCount = Read32(bytes, kOffsetPixelFormat + 12);
  stored.redMask = Read32(bytes, kOffsetPixelFormat + 16);
  stored.greenMask = Read32(bytes, kOffsetPixelFormat + 20);
  stored.blueMask = Read32(bytes, kOffsetPixelFormat + 24);
  stored.alphaMask = Read32(bytes, kOffsetPixelFormat + 28);
  layout.format = MatchDdsPixelFormat(formatSize, stored);
  if (layout.format == D3DFMT_UNKNOWN) return E_FAIL;
  layout.palettized = GetPixelFormatInfo(layout.format)->family == FAMILY_PALETTE;

  UINT available = size - kHeaderBytes;
  if (layout.palettized) {
    if (available < kPaletteBytes) return E_FAIL;
    available -= kPaletteBytes;
  }

  // One face's levels, each half the size of the one before and at least 1. The running total
  // is compared with the file at every step, so it never grows past 32 bits plus one level.
  layout.faceBytes = 0;
  UINT w = width, h = height, d = depth;
  for (UINT l = 0; l < layout.levels; ++l) {
    const std::optional<DdsLevelPitch> pitch = GetDdsLevelPitch(layout.format, w, h);
    if (!pitch) return E_FAIL;
    const uint64_t levelBytes = uint64_t{pitch->slicePitch} * d;
    layout.faceBytes += levelBytes;
    if (!BytesCanDescribe(available, layout.faceBytes)) return E_FAIL;
    layout.level[l] = {w, h, d, *pitch, levelBytes};
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    d = d > 1 ? d / 2 : 1;
  }
  if (!BytesCanDescribe(available, layout.faceBytes * layout.faces)) return E_FAIL;
  return S_OK;
}

void DescribeLevel(DecodedImage& record, const DecodedImage& top, const LevelLayout& level,
                   D3DFORMAT format, const BYTE* pixels, const PALETTEENTRY* palette) {
  record.format = format;
  record.width = level.width;
  record.height = level.height;
  record.depth = level.depth;
  record.rowPitch = level.pitch.rowPitch;
  record.slicePitch = level.pitch.slicePitch;
  record.pixels = pixels;
  record.palette = palette;
  record.ownsPixels = FALSE;
  record.ownsPalette = FALSE;
  record.decodePixels = top.decodePixels;
  record.resourceType = top.resourceType;
  record.fileFormat = top.fileFormat;
}

}  // namespace

HRESULT DecodedImage::ReadDds(const void* data, UINT size) {
  if (!data) return E_FAIL;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  Layout layout;
  if (HRESULT hr = ReadLayout(bytes, size, layout); FAILED(hr)) return hr;

  // A volume even when the cube bits are set as well.
  if (layout.volume)
    resourceType = D3DRTYPE_VOLUMETEXTURE;
  else if (layout.faces == kMaxFaces)
    resourceType = D3DRTYPE_CUBETEXTURE;
  else
    resourceType = D3DRTYPE_TEXTURE;

  const PALETTEENTRY* palette = nullptr;
  const BYTE* at = bytes + kHeaderBytes;
  if (layout.palettized) {
    palette = reinterpret_cast<const PALETTEENTRY*>(at);
    at += kPaletteBytes;
  }

  // Every record points into the file; none owns pixels or a palette. Records built before a
  // failed allocation stay linked, and Load releases them.
  DecodedImage* faceTop = this;
  for (UINT face = 0; face < layout.faces; ++face) {
    if (face > 0) {
      faceTop->nextFace = new (std::nothrow) DecodedImage;
      if (!faceTop->nextFace) return E_OUTOFMEMORY;
      faceTop = faceTop->nextFace;
    }
    DecodedImage* record = faceTop;
    for (UINT l = 0; l < layout.levels; ++l) {
      if (l > 0) {
        record->nextLevel = new (std::nothrow) DecodedImage;
        if (!record->nextLevel) return E_OUTOFMEMORY;
        record = record->nextLevel;
      }
      DescribeLevel(*record, *this, layout.level[l], layout.format, at, palette);
      at += layout.level[l].bytes;
    }
  }
  return S_OK;
}
