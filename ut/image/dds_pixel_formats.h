// The DDS pixel-format table: how each D3DFORMAT is described in a DDS file's pixel format.
// The reader matches stored descriptions against it and a writer stores descriptions from it,
// so both go through this one table. Also the size of a stored level of each format.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "d3d9/d3d9.h"

// One row: the pixel-format fields after the size field. For FourCC rows, `fourCC` is the
// D3DFORMAT value itself (four characters such as "DXT1", or a number such as 113).
struct DdsPixelFormat {
  D3DFORMAT format;
  uint32_t flags;
  uint32_t fourCC;
  uint32_t bitCount;
  uint32_t redMask;    // also luminance, bump du
  uint32_t greenMask;  // also depth, bump dv
  uint32_t blueMask;   // also bump luminance
  uint32_t alphaMask;
};

// The rows in the order a stored description is matched against them.
std::span<const DdsPixelFormat> DdsPixelFormatTable();

// The format that a stored pixel format of `size` bytes describes (the first matching row), or
// D3DFMT_UNKNOWN. Only the fields that the flags call for are compared; DDPF_FOURCC stands
// alone (other flags beside it are dropped); `stored.format` is not read.
D3DFORMAT MatchDdsPixelFormat(uint32_t size, const DdsPixelFormat& stored);

// The row that stores `format`, or null when DDS files can't hold it.
const DdsPixelFormat* FindDdsPixelFormat(D3DFORMAT format);

// The stored size of one slice of a level: bytes from one row (of 4x4 blocks for DXT, of pixel
// pairs for the pair formats) to the next, and of the whole slice.
struct DdsLevelPitch {
  UINT rowPitch;
  UINT slicePitch;
};

// The pitches of a `width` x `height` slice of `format`; nothing when a size is 0, the format
// has no size, or a pitch does not fit in 32 bits.
std::optional<DdsLevelPitch> GetDdsLevelPitch(D3DFORMAT format, UINT width, UINT height);
