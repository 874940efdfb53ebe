// DDS files: the magic, the surface description with the pixel format from the table the DDS
// reader matches against, the palette of palettized formats, then every face's levels with all
// their slices, each level's rows (of blocks, of pixel pairs or of pixels) as stored.
#include "ut/image/dds_header.h"
#include "ut/image/dds_pixel_formats.h"
#include "ut/pixel/pixel_format.h"
#include "ut/surface/lock_units.h"
#include "ut/writers/image_writers.h"

namespace {

uint32_t CountLevels(const DecodedImage& top) {
  uint32_t levels = 0;
  for (const DecodedImage* level = &top; level; level = level->nextLevel) ++levels;
  return levels;
}

// The bytes of one level's stored rows, all slices; 0 when the level has no stored size.
uint64_t LevelBytes(const DecodedImage& level) {
  const std::optional<DdsLevelPitch> pitch = GetDdsLevelPitch(level.format, level.width, level.height);
  return pitch ? uint64_t{pitch->slicePitch} * level.depth : 0;
}

// The stored rows of one level's box, slice after slice.
HRESULT WriteLevel(const DecodedImage& level, ImageOutputStream& stream) {
  const std::optional<DdsLevelPitch> pitch = GetDdsLevelPitch(level.format, level.width, level.height);
  if (!pitch) return E_FAIL;
  const LockUnit* unit = FindLockUnit(level.format);
  const UINT unitWidth = unit ? unit->width : 1;
  const UINT unitHeight = unit ? unit->height : 1;
  const UINT unitBytes = unit ? unit->bytes : GetPixelFormatInfo(level.format)->bitsPerPixel / 8;
  const UINT rows = pitch->slicePitch / pitch->rowPitch;
  const BYTE* origin = static_cast<const BYTE*>(level.pixels) + size_t{level.box.Left / unitWidth} * unitBytes +
                       size_t{level.box.Top / unitHeight} * level.rowPitch;
  for (UINT slice = 0; slice < level.depth; ++slice) {
    const BYTE* rowStart = origin + size_t{level.box.Front + slice} * level.slicePitch;
    for (UINT row = 0; row < rows; ++row) {
      if (FAILED(stream.Write(rowStart + size_t{row} * level.rowPitch, pitch->rowPitch))) return stream.status();
    }
  }
  return S_OK;
}

}  // namespace

HRESULT WriteDds(const DecodedImage& image, ImageOutputStream& stream) {
  using namespace dds;
  const DdsPixelFormat* row = FindDdsPixelFormat(image.format);
  if (!row) return E_FAIL;

  uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  uint32_t caps = DDSCAPS_TEXTURE;
  uint32_t caps2 = 0;
  if (row->flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) caps |= 0x2;  // DDSCAPS_ALPHA
  if (row->flags & DDPF_PALETTEINDEXED8) caps |= 0x100;            // DDSCAPS_PALETTE
  uint32_t levels = 0;
  if (image.nextLevel) {
    caps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    flags |= DDSD_MIPMAPCOUNT;
    levels = CountLevels(image);
  }
  if (image.nextFace) {
    caps |= DDSCAPS_COMPLEX;
    caps2 |= DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES;
  }
  if (image.depth > 1) {
    flags |= DDSD_DEPTH;
    caps2 |= DDSCAPS2_VOLUME;
  }

  BYTE header[kHeaderBytes] = {};
  PutLe32(header + kOffsetMagic, kMagic);
  PutLe32(header + kOffsetHeaderSize, kSurfaceDescBytes);
  PutLe32(header + kOffsetFlags, flags);
  PutLe32(header + kOffsetHeight, image.height);
  PutLe32(header + kOffsetWidth, image.width);
  if (image.depth > 1) PutLe32(header + kOffsetDepth, image.depth);
  PutLe32(header + kOffsetMipMapCount, levels);
  BYTE* format = header + kOffsetPixelFormat;
  PutLe32(format + 0, kPixelFormatBytes);
  PutLe32(format + 4, row->flags);
  PutLe32(format + 8, row->fourCC);
  PutLe32(format + 12, row->bitCount);
  PutLe32(format + 16, row->redMask);
  PutLe32(format + 20, row->greenMask);
  PutLe32(format + 24, row->blueMask);
  PutLe32(format + 28, row->alphaMask);
  PutLe32(header + kOffsetCaps, caps);
  PutLe32(header + kOffsetCaps2, caps2);
  const bool palettized = GetPixelFormatInfo(image.format)->family == FAMILY_PALETTE;
  uint64_t fileBytes = sizeof header + (palettized ? kPaletteBytes : 0);
  for (const DecodedImage* face = &image; face; face = face->nextFace) {
    for (const DecodedImage* level = face; level; level = level->nextLevel) fileBytes += LevelBytes(*level);
  }
  stream.Reserve(fileBytes);
  if (FAILED(stream.Write(header, sizeof header))) return stream.status();

  if (palettized) {
    // A palettized image saved without its palette still gets one, so the file can be read.
    static constexpr BYTE kNoPalette[kPaletteBytes] = {};
    const void* palette = image.palette ? static_cast<const void*>(image.palette) : kNoPalette;
    if (FAILED(stream.Write(palette, kPaletteBytes))) return stream.status();
  }

  for (const DecodedImage* face = &image; face; face = face->nextFace) {
    for (const DecodedImage* level = face; level; level = level->nextLevel) {
      const HRESULT hr = WriteLevel(*level, stream);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}
