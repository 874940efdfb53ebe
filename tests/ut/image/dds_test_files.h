// DDS files built on the spot for the tests, the fuzzer's seeds and the benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ut/image/dds_pixel_formats.h"

struct DdsLayout {
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  UINT width = 4;
  UINT height = 4;
  UINT depth = 0;     // a volume (DDSD_DEPTH and the depth field) when not 0
  UINT mipCount = 0;  // the header's count; 0 stores one level
  bool cube = false;  // all six face bits of caps 2
  uint32_t extraCaps2 = 0;
  uint32_t extraHeaderFlags = 0;
  // Stored instead of the table's row for `format` (for descriptions that other writers make).
  std::optional<DdsPixelFormat> pixelFormat;
  uint32_t pixelFormatSize = 32;
};

// The 128 bytes of magic and header.
std::vector<uint8_t> DdsHeader(const DdsLayout& layout);

// The bytes of one repeated unit (a pixel, a pixel pair or a 4x4 block) of `level` of `face`
// at `slice`; its size must divide the level's row pitch.
using DdsUnit = std::function<std::vector<uint8_t>(UINT face, UINT level, UINT slice)>;

// A whole file: the header, 256 palette entries for palettized formats (`palette`, or entry i
// = (i, 255 - i, i / 2, 255) when empty), then every face's levels, each slice filled by
// repeating its unit. The level count is max(mipCount, 1).
std::vector<uint8_t> BuildDds(const DdsLayout& layout, const DdsUnit& unit,
                              const std::vector<PALETTEENTRY>& palette = {});

// Bytes of a value in little-endian order, for units.
std::vector<uint8_t> LittleEndian(uint64_t value, int bytes);
