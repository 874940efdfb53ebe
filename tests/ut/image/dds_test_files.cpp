/*
 * Builds DDS files in memory for tests. DdsHeader fills a zeroed kHeaderBytes buffer with the
 * magic, the surface fields, the eight pixel-format words and the caps; the pixel format comes
 * from the layout or else from the format table. BuildDds appends a 256-entry palette for P8 and
 * A8P8, then, for each face, every level and every depth slice, each slice made by repeating the
 * bytes its DdsUnit returns. LittleEndian turns values into such units.
 */
#include "tests/ut/image/dds_test_files.h"

#include <cstring>
#include <stdexcept>

#include "ut/image/dds_header.h"

namespace {

// Copies the host representation of value, so offset + 4 must not pass bytes.size().
void Put32(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, 4);
}

}  // namespace

// Byte i holds bits 8i to 8i+7: LittleEndian(0x0102, 3) gives {0x02, 0x01, 0x00}.
std::vector<uint8_t> LittleEndian(uint64_t value, int bytes) {
  std::vector<uint8_t> out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return out;
}

std::vector<uint8_t> DdsHeader(const DdsLayout& layout) {
  using namespace dds;
  std::vector<uint8_t> h(kHeaderBytes, 0);
  Put32(h, kOffsetMagic, kMagic);
  Put32(h, kOffsetHeaderSize, kSurfaceDescBytes);
  uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | layout.extraHeaderFlags;
  // Set only for nonzero counts; extraHeaderFlags can still add either flag on its own.
  if (layout.mipCount) flags |= DDSD_MIPMAPCOUNT;
  if (layout.depth) flags |= DDSD_DEPTH;
  Put32(h, kOffsetFlags, flags);
  Put32(h, kOffsetHeight, layout.height);
  Put32(h, kOffsetWidth, layout.width);
  Put32(h, kOffsetDepth, layout.depth);
  Put32(h, kOffsetMipMapCount, layout.mipCount);
  DdsPixelFormat pf{};
  if (layout.pixelFormat) {
    pf = *layout.pixelFormat;
  } else if (const DdsPixelFormat* row = FindDdsPixelFormat(layout.format)) {
    pf = *row;
  } else {
    throw std::invalid_argument("format without a DDS pixel format");
  }
  // The first word is layout.pixelFormatSize rather than a constant, so a file can declare a size
  // other than 32.
  const uint32_t fields[] = {layout.pixelFormatSize, pf.flags,     pf.fourCC,    pf.bitCount,
                             pf.redMask,           pf.greenMask, pf.blueMask, pf.alphaMask};
  for (uint32_t i = 0; i < 8; ++i) Put32(h, kOffsetPixelFormat + 4 * i, fields[i]);
  // A mipCount of 1 still sets DDSD_MIPMAPCOUNT, but neither COMPLEX nor MIPMAP.
  Put32(h, kOffsetCaps, DDSCAPS_TEXTURE | (layout.mipCount > 1 ? DDSCAPS_COMPLEX | DDSCAPS_MIPMAP : 0));
  uint32_t caps2 = layout.extraCaps2;
  if (layout.cube) caps2 |= DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES;
  if (layout.depth) caps2 |= DDSCAPS2_VOLUME;
  Put32(h, kOffsetCaps2, caps2);
  return h;
}

std::vector<uint8_t> BuildDds(const DdsLayout& layout, const DdsUnit& unit,
                              const std::vector<PALETTEENTRY>& palette) {
  std::vector<uint8_t> file = DdsHeader(layout);
  if (layout.format == D3DFMT_P8 || layout.format == D3DFMT_A8P8) {
    // Each entry is four bytes: red, green, blue, flags. A non-empty palette shorter than 256
    // makes at() throw. Default entry 10 is (10, 245, 5, 255).
    for (int i = 0; i < 256; ++i) {
      const PALETTEENTRY e = palette.empty()
                                 ? PALETTEENTRY{BYTE(i), BYTE(255 - i), BYTE(i / 2), 255}
                                 : palette.at(i);
      file.insert(file.end(), {e.peRed, e.peGreen, e.peBlue, e.peFlags});
    }
  }
  const UINT faces = layout.cube ? 6 : 1;
  const UINT levels = layout.mipCount ? layout.mipCount : 1;
  for (UINT face = 0; face < faces; ++face) {
    UINT w = layout.width, h = layout.height, d = layout.depth ? layout.depth : 1;
    for (UINT level = 0; level < levels; ++level) {
      const std::optional<DdsLevelPitch> pitch = GetDdsLevelPitch(layout.format, w, h);
      if (!pitch) throw std::invalid_argument("level without a size");
      for (UINT slice = 0; slice < d; ++slice) {
        const std::vector<uint8_t> u = unit(face, level, slice);
        if (u.empty() || pitch->rowPitch % u.size() != 0)
          throw std::invalid_argument("unit does not divide the row pitch");
        // Writes whole units until slicePitch is reached: a 16-byte row pitch, a 4-byte unit and a
        // 64-byte slice pitch give 16 copies.
        for (UINT at = 0; at < pitch->slicePitch; at += UINT(u.size()))
          file.insert(file.end(), u.begin(), u.end());
      }
      // Each size halves and stops at 1, so 5 goes 5, 2, 1; depth shrinks along with the levels.
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
      d = d > 1 ? d / 2 : 1;
    }
  }
  return file;
}
