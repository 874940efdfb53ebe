/*
 * Holds the one table that ties each D3DFORMAT to the pixel-format fields a DDS file stores for
 * it, and answers three questions from it: which format a stored description names, which row
 * stores a given format, and how many bytes one slice of a level takes. Matching walks the rows in
 * order and compares only the fields that the row's flags make meaningful, so the row order and
 * the flag sets below decide which format wins. The pitch sizes come from the DXT block size, the
 * 4-byte pixel pair, or the format's bits per pixel.
 */
#include "ut/image/dds_pixel_formats.h"

#include "ut/image/dds_header.h"
#include "ut/image/reader_sizes.h"
#include "ut/pixel/pixel_format.h"

namespace {

using namespace dds;

// The flags under which each field is compared; a field outside them may hold anything.
constexpr uint32_t kFourCCFlags = DDPF_FOURCC;
// A row's bit count is compared only when its flags include one of these; luminance and FourCC
// rows are told apart by other fields.
constexpr uint32_t kBitCountFlags = DDPF_ALPHA | DDPF_PALETTEINDEXED8 | DDPF_RGB | DDPF_ZBUFFER |
                                    DDPF_STENCILBUFFER | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV;
// Red doubles as the luminance and bump du mask, so it is compared for luminance and bump rows as
// well as RGB rows.
constexpr uint32_t kRedMaskFlags =
    DDPF_RGB | DDPF_STENCILBUFFER | DDPF_LUMINANCE | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV;
// Green doubles as the depth mask, which is why DDPF_ZBUFFER is here but not in the red or blue
// sets.
constexpr uint32_t kGreenMaskFlags =
    DDPF_RGB | DDPF_ZBUFFER | DDPF_STENCILBUFFER | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV;
constexpr uint32_t kBlueMaskFlags =
    DDPF_RGB | DDPF_STENCILBUFFER | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV;
// Alpha is compared only under these flags, so a DDPF_RGB description with any alpha mask still
// matches the X8R8G8B8 row when its other fields match.
constexpr uint32_t kAlphaMaskFlags = DDPF_ALPHAPIXELS | DDPF_ALPHA | DDPF_BUMPDUDV;
// Pins each combined set to a fixed value, so changing a flag constant or a set breaks the build
// instead of changing which rows match.
static_assert(kBitCountFlags == 0xC4462 && kRedMaskFlags == 0xE4040 &&
              kGreenMaskFlags == 0xC4440 && kBlueMaskFlags == 0xC4040 &&
              kAlphaMaskFlags == 0x80003);

// RGB with an alpha channel; rows using it compare the alpha mask too.
constexpr uint32_t RGBA = DDPF_RGB | DDPF_ALPHAPIXELS;
// Luminance with an alpha channel, as in A8L8 and A4L4.
constexpr uint32_t LUMA = DDPF_LUMINANCE | DDPF_ALPHAPIXELS;

// The rows for A2B10G10R10 and A2R10G10B10 carry each other's red and blue masks: red is
// 0x3FF00000 in the first and 0x3FF in the second, the opposite of the BMP bit fields. Files
// have been written with exactly these masks for years and are read back as the same formats,
// so the masks stay as they are.
// clang-format off
constexpr DdsPixelFormat kTable[] = {
  // format                flags            FourCC                 bits  red         green       blue        alpha
  {D3DFMT_R8G8B8,          DDPF_RGB,        0,                     24,   0xFF0000,   0xFF00,     0xFF,       0},
  {D3DFMT_A8R8G8B8,        RGBA,            0,                     32,   0xFF0000,   0xFF00,     0xFF,       0xFF000000},
  {D3DFMT_X8R8G8B8,        DDPF_RGB,        0,                     32,   0xFF0000,   0xFF00,     0xFF,       0},
  {D3DFMT_R5G6B5,          DDPF_RGB,        0,                     16,   0xF800,     0x7E0,      0x1F,       0},
  {D3DFMT_X1R5G5B5,        DDPF_RGB,        0,                     16,   0x7C00,     0x3E0,      0x1F,       0},
  {D3DFMT_A1R5G5B5,        RGBA,            0,                     16,   0x7C00,     0x3E0,      0x1F,       0x8000},
  {D3DFMT_A4R4G4B4,        RGBA,            0,                     16,   0xF00,      0xF0,       0xF,        0xF000},
  {D3DFMT_R3G3B2,          DDPF_RGB,        0,                     8,    0xE0,       0x1C,       0x3,        0},
  {D3DFMT_A8,              DDPF_ALPHA,      0,                     8,    0,          0,          0,          0xFF},
  {D3DFMT_A8R3G3B2,        RGBA,            0,                     16,   0xE0,       0x1C,       0x3,        0xFF00},
  {D3DFMT_X4R4G4B4,        DDPF_RGB,        0,                     16,   0xF00,      0xF0,       0xF,        0},
  {D3DFMT_A2B10G10R10,     RGBA,            0,                     32,   0x3FF00000, 0xFFC00,    0x3FF,      0xC0000000},
  {D3DFMT_A8B8G8R8,        RGBA,            0,                     32,   0xFF,       0xFF00,     0xFF0000,   0xFF000000},
  {D3DFMT_X8B8G8R8,        DDPF_RGB,        0,                     32,   0xFF,       0xFF00,     0xFF0000,   0},
  {D3DFMT_G16R16,          DDPF_RGB,        0,                     32,   0xFFFF,     0xFFFF0000, 0,          0},
  {D3DFMT_A2R10G10B10,     RGBA,            0,                     32,   0x3FF,      0xFFC00,    0x3FF00000, 0xC0000000},
  {D3DFMT_A8P8,            DDPF_PALETTEINDEXED8 | DDPF_ALPHAPIXELS,
                                            0,                     16,   0,          0,          0,          0xFF00},
  {D3DFMT_P8,              DDPF_PALETTEINDEXED8,
                                            0,                     8,    0,          0,          0,          0},
  {D3DFMT_L8,              DDPF_LUMINANCE,  0,                     8,    0xFF,       0,          0,          0},
  {D3DFMT_A8L8,            LUMA,            0,                     16,   0xFF,       0,          0,          0xFF00},
  {D3DFMT_A4L4,            LUMA,            0,                     8,    0xF,        0,          0,          0xF0},
  {D3DFMT_L16,             DDPF_LUMINANCE,  0,                     16,   0xFFFF,     0,          0,          0},
  {D3DFMT_V8U8,            DDPF_BUMPDUDV,   0,                     16,   0xFF,       0xFF00,     0,          0},
  {D3DFMT_L6V5U5,          DDPF_BUMPLUMINANCE,
                                            0,                     16,   0x1F,       0x3E0,      0xFC00,     0},
  {D3DFMT_X8L8V8U8,        DDPF_BUMPLUMINANCE,
                                            0,                     32,   0xFF,       0xFF00,     0xFF0000,   0},
  {D3DFMT_Q8W8V8U8,        DDPF_BUMPDUDV,   0,                     32,   0xFF,       0xFF00,     0xFF0000,   0xFF000000},
  {D3DFMT_V16U16,          DDPF_BUMPDUDV,   0,                     32,   0xFFFF,     0xFFFF0000, 0,          0},
  {D3DFMT_A2W10V10U10,     DDPF_BUMPDUDV | DDPF_ALPHAPIXELS,
                                            0,                     32,   0x3FF00000, 0xFFC00,    0x3FF,      0xC0000000},
  {D3DFMT_UYVY,            DDPF_FOURCC,     D3DFMT_UYVY,           0,    0,          0,          0,          0},
  {D3DFMT_R8G8_B8G8,       DDPF_FOURCC,     D3DFMT_R8G8_B8G8,      0,    0,          0,          0,          0},
  {D3DFMT_YUY2,            DDPF_FOURCC,     D3DFMT_YUY2,           0,    0,          0,          0,          0},
  {D3DFMT_G8R8_G8B8,       DDPF_FOURCC,     D3DFMT_G8R8_G8B8,      0,    0,          0,          0,          0},
  {D3DFMT_DXT1,            DDPF_FOURCC,     D3DFMT_DXT1,           0,    0,          0,          0,          0},
  {D3DFMT_DXT2,            DDPF_FOURCC,     D3DFMT_DXT2,           0,    0,          0,          0,          0},
  {D3DFMT_DXT3,            DDPF_FOURCC,     D3DFMT_DXT3,           0,    0,          0,          0,          0},
  {D3DFMT_DXT4,            DDPF_FOURCC,     D3DFMT_DXT4,           0,    0,          0,          0,          0},
  {D3DFMT_DXT5,            DDPF_FOURCC,     D3DFMT_DXT5,           0,    0,          0,          0,          0},
  {D3DFMT_D16_LOCKABLE,    DDPF_ZBUFFER,    0,                     16,   0,          0xFFFF,     0,          0},
  {D3DFMT_D32F_LOCKABLE,   DDPF_FOURCC,     D3DFMT_D32F_LOCKABLE,  0,    0,          0,          0,          0},
  {D3DFMT_A16B16G16R16,    DDPF_FOURCC,     D3DFMT_A16B16G16R16,   0,    0,          0,          0,          0},
  {D3DFMT_Q16W16V16U16,    DDPF_FOURCC,     D3DFMT_Q16W16V16U16,   0,    0,          0,          0,          0},
  {D3DFMT_R16F,            DDPF_FOURCC,     D3DFMT_R16F,           0,    0,          0,          0,          0},
  {D3DFMT_G16R16F,         DDPF_FOURCC,     D3DFMT_G16R16F,        0,    0,          0,          0,          0},
  {D3DFMT_A16B16G16R16F,   DDPF_FOURCC,     D3DFMT_A16B16G16R16F,  0,    0,          0,          0,          0},
  {D3DFMT_R32F,            DDPF_FOURCC,     D3DFMT_R32F,           0,    0,          0,          0,          0},
  {D3DFMT_G32R32F,         DDPF_FOURCC,     D3DFMT_G32R32F,        0,    0,          0,          0,          0},
  {D3DFMT_A32B32G32R32F,   DDPF_FOURCC,     D3DFMT_A32B32G32R32F,  0,    0,          0,          0,          0},
  {D3DFMT_CxV8U8,          DDPF_FOURCC,     D3DFMT_CxV8U8,         0,    0,          0,          0,          0},
};
// clang-format on

static_assert(std::size(kTable) == 48);

// Row flags must equal the stored flags exactly, so DDPF_RGB and DDPF_RGB | DDPF_ALPHAPIXELS never
// match each other's rows. Each field is then compared only if some flag in `flags` belongs to
// that field's set. For example, DDPF_LUMINANCE skips the bit count and compares the red mask, so
// 0xFF selects L8 and 0xFFFF selects L16.
bool Matches(const DdsPixelFormat& row, uint32_t flags, const DdsPixelFormat& stored) {
  if (row.flags != flags) return false;
  if ((flags & kFourCCFlags) && row.fourCC != stored.fourCC) return false;
  if ((flags & kBitCountFlags) && row.bitCount != stored.bitCount) return false;
  if ((flags & kRedMaskFlags) && row.redMask != stored.redMask) return false;
  if ((flags & kGreenMaskFlags) && row.greenMask != stored.greenMask) return false;
  if ((flags & kBlueMaskFlags) && row.blueMask != stored.blueMask) return false;
  if ((flags & kAlphaMaskFlags) && row.alphaMask != stored.alphaMask) return false;
  return true;
}

// Formats stored as 4x4 blocks; DXT1 blocks take 8 bytes and the others 16.
bool IsDxt(D3DFORMAT f) {
  return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 ||
         f == D3DFMT_DXT5;
}

// Formats that pack two horizontal pixels into 4 bytes.
bool IsPixelPair(D3DFORMAT f) {
  return f == D3DFMT_UYVY || f == D3DFMT_YUY2 || f == D3DFMT_R8G8_B8G8 ||
         f == D3DFMT_G8R8_G8B8;
}

}  // namespace

// Returns the rows in matching order, for a writer that stores descriptions from the same rows.
std::span<const DdsPixelFormat> DdsPixelFormatTable() { return kTable; }

D3DFORMAT MatchDdsPixelFormat(uint32_t size, const DdsPixelFormat& stored) {
  if (size != kPixelFormatBytes) return D3DFMT_UNKNOWN;
  // With DDPF_FOURCC set, every other flag is dropped, and only the FourCC field is compared
  // against rows whose flags are exactly DDPF_FOURCC. DDPF_FOURCC | DDPF_ALPHAPIXELS with FourCC
  // D3DFMT_DXT5 therefore still finds the DXT5 row.
  const uint32_t flags = (stored.flags & DDPF_FOURCC) ? DDPF_FOURCC : stored.flags;
  // The first matching row wins, so an earlier row shadows any later row with the same compared
  // fields.
  for (const DdsPixelFormat& row : kTable)
    if (Matches(row, flags, stored)) return row.format;
  return D3DFMT_UNKNOWN;
}

// Searches by format and returns the first row that lists it.
const DdsPixelFormat* FindDdsPixelFormat(D3DFORMAT format) {
  for (const DdsPixelFormat& row : kTable)
    if (row.format == format) return &row;
  return nullptr;
}

std::optional<DdsLevelPitch> GetDdsLevelPitch(D3DFORMAT format, UINT width, UINT height) {
  std::optional<UINT> rowPitch;
  UINT rows = height;
  // A 5x5 DXT1 level takes (5 + 3) / 4 = 2 blocks across and 2 block rows, so rowPitch is 2 * 8 =
  // 16 and slicePitch is 16 * 2 = 32.
  if (IsDxt(format)) {
    // Whole 4x4 blocks: a 1x1 or 2x2 level still takes one block.
    rowPitch = CheckedByteCount({(uint64_t{width} + 3) / 4, format == D3DFMT_DXT1 ? 8u : 16u});
    // A whole block row is counted even when the height is not a multiple of 4.
    rows = static_cast<UINT>((uint64_t{height} + 3) / 4);
  } else if (IsPixelPair(format)) {
    // An odd width still takes a full pair: width 3 gives (3 + 1) / 2 = 2 pairs of 4 bytes, a
    // rowPitch of 8. The row count stays at the height.
    rowPitch = CheckedByteCount({(uint64_t{width} + 1) / 2, 4});
  } else {
    // Whole bytes per pixel from the shared format info; the format must be known to
    // GetPixelFormatInfo, which the table rows ensure for matched formats.
    rowPitch = CheckedByteCount({width, GetPixelFormatInfo(format)->bitsPerPixel / 8});
  }
  // A zero height is refused here, because for block formats it would otherwise give a zero-row
  // slice.
  if (!rowPitch || height == 0) return std::nullopt;
  // The slice size is checked on its own, since a rowPitch that fits in 32 bits can still overflow
  // once multiplied by the rows.
  const std::optional<UINT> slicePitch = CheckedByteCount({*rowPitch, rows});
  if (!slicePitch) return std::nullopt;
  return DdsLevelPitch{*rowPitch, *slicePitch};
}
