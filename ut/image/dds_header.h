// The layout of a DDS file's header: a magic number, a 124-byte surface description with a
// 32-byte pixel format inside it, then (for palettized formats) 256 palette entries and the
// pixel data. All fields are little-endian u32 at the offsets below.
#pragma once

#include <cstdint>

namespace dds {

inline constexpr uint32_t kMagic = 0x20534444;  // "DDS " with its blank
inline constexpr uint32_t kHeaderBytes = 128;   // magic and the surface description
inline constexpr uint32_t kPaletteBytes = 256 * 4;

// Offsets from the start of the file.
inline constexpr uint32_t kOffsetMagic = 0;
inline constexpr uint32_t kOffsetHeaderSize = 4;
inline constexpr uint32_t kOffsetFlags = 8;
inline constexpr uint32_t kOffsetHeight = 12;
inline constexpr uint32_t kOffsetWidth = 16;
inline constexpr uint32_t kOffsetPitchOrLinearSize = 20;
inline constexpr uint32_t kOffsetDepth = 24;
inline constexpr uint32_t kOffsetMipMapCount = 28;
inline constexpr uint32_t kOffsetPixelFormat = 76;  // size, flags, FourCC, bits, 4 masks
inline constexpr uint32_t kOffsetCaps = 108;
inline constexpr uint32_t kOffsetCaps2 = 112;

inline constexpr uint32_t kSurfaceDescBytes = 124;
inline constexpr uint32_t kPixelFormatBytes = 32;

// Header flags.
inline constexpr uint32_t DDSD_CAPS = 0x1;
inline constexpr uint32_t DDSD_HEIGHT = 0x2;
inline constexpr uint32_t DDSD_WIDTH = 0x4;
inline constexpr uint32_t DDSD_PITCH = 0x8;
inline constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
inline constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
inline constexpr uint32_t DDSD_LINEARSIZE = 0x80000;
inline constexpr uint32_t DDSD_DEPTH = 0x800000;  // a volume

// Pixel-format flags.
inline constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
inline constexpr uint32_t DDPF_ALPHA = 0x2;
inline constexpr uint32_t DDPF_FOURCC = 0x4;
inline constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x20;
inline constexpr uint32_t DDPF_RGB = 0x40;
inline constexpr uint32_t DDPF_ZBUFFER = 0x400;
inline constexpr uint32_t DDPF_STENCILBUFFER = 0x4000;
inline constexpr uint32_t DDPF_LUMINANCE = 0x20000;
inline constexpr uint32_t DDPF_BUMPLUMINANCE = 0x40000;
inline constexpr uint32_t DDPF_BUMPDUDV = 0x80000;

// Caps.
inline constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
inline constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
inline constexpr uint32_t DDSCAPS_MIPMAP = 0x400000;

// Caps 2: the cube map and its six faces, +X, -X, +Y, -Y, +Z, -Z, in the order the faces are
// stored; the volume bit.
inline constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
inline constexpr uint32_t DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00;
inline constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;

}  // namespace dds
