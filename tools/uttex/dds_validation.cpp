/*
 * Reads the first 128 bytes of a file and, when they start with "DDS ", checks the header's fields
 * against each other, adding one sentence to `issues` for each inconsistency. U32 decodes the
 * little-endian fields at fixed offsets. BlockBytes supplies the expected linear size of
 * compressed formats, and ChainLength supplies the longest possible level count. The result is
 * false only when the file can't be opened or lacks the magic; a header cut short gives a single
 * note.
 */
#include "dds_validation.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace uttex {
namespace {

// Header flags.
constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8;
constexpr uint32_t kPixelFormat = 0x1000, kMipMapCount = 0x20000, kLinearSize = 0x80000;
constexpr uint32_t kDepth = 0x800000;
// Pixel format flags, caps and caps2.
constexpr uint32_t kFourCC = 0x4;
constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
constexpr uint32_t kCaps2Cubemap = 0x200, kCaps2Volume = 0x200000;

// Builds the value byte by byte, least significant first, so the result does not depend on the
// host's byte order or alignment; offset + 3 must stay inside the buffer.
uint32_t U32(const unsigned char* bytes, size_t offset) {
  return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
         uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}

// Bytes per 4 x 4 block of the block-compressed formats, 0 for others.
uint32_t BlockBytes(uint32_t fourcc) {
  // Zero-initialised with room for five bytes, so the four copied fourcc bytes form a terminated
  // string; on a little-endian host they come out in file order.
  char name[5] = {};
  std::memcpy(name, &fourcc, 4);
  if (!std::strcmp(name, "DXT1")) return 8;
  if (!std::strcmp(name, "DXT2") || !std::strcmp(name, "DXT3") || !std::strcmp(name, "DXT4") ||
      !std::strcmp(name, "DXT5"))
    return 16;
  // Any other code, including fourccs of uncompressed formats, gives 0, and the caller then skips
  // the block-size checks.
  return 0;
}

// Counts halvings of the longest side down to 1, plus the top level: 256 x 64 x 1 halves 8 times,
// giving 9 levels; all sides 0 gives 1.
uint32_t ChainLength(uint32_t width, uint32_t height, uint32_t depth) {
  uint32_t longest = width > height ? width : height;
  if (depth > longest) longest = depth;
  uint32_t levels = 1;
  while (longest > 1) longest /= 2, ++levels;
  return levels;
}

}  // namespace

bool ValidateDdsHeader(const std::string& path, std::vector<std::string>* issues) {
  unsigned char bytes[128] = {};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  const size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  // Too short for the magic, or the wrong magic: not a DDS file, so no notes are added.
  if (got < 4 || std::memcmp(bytes, "DDS ", 4) != 0) return false;
  // The fields past the bytes read can't be checked, so a short header is the only note and still
  // counts as a DDS file.
  if (got < sizeof bytes) {
    issues->push_back("the header is cut short: " + std::to_string(got) + " of 128 bytes");
    return true;
  }
  auto note = [&](const std::string& text) { issues->push_back(text); };
  const uint32_t size = U32(bytes, 4), flags = U32(bytes, 8), height = U32(bytes, 12),
                 width = U32(bytes, 16), pitch = U32(bytes, 20), depth = U32(bytes, 24),
                 mips = U32(bytes, 28), pf_size = U32(bytes, 76), pf_flags = U32(bytes, 80),
                 fourcc = U32(bytes, 84), bit_count = U32(bytes, 88), caps = U32(bytes, 108),
                 caps2 = U32(bytes, 112);
  if (size != 124) note("header size " + std::to_string(size) + ", expected 124");
  if (pf_size != 32) note("pixel format size " + std::to_string(pf_size) + ", expected 32");
  std::string missing;
  // Collects the absent required flags into one comma-separated list; flags with only CAPS and
  // WIDTH set give "flags lack HEIGHT, PIXELFORMAT".
  for (auto [bit, name] : {std::pair{kCaps, "CAPS"},
                           {kHeight, "HEIGHT"},
                           {kWidth, "WIDTH"},
                           {kPixelFormat, "PIXELFORMAT"}})
    if (!(flags & bit)) missing += std::string(missing.empty() ? "" : ", ") + name;
  if (!missing.empty()) note("flags lack " + missing);
  if (!(caps & kCapsTexture)) note("caps lack TEXTURE");

  const bool volume = caps2 & kCaps2Volume;
  if (volume && !(flags & kDepth)) note("a volume without the DEPTH flag");
  // A depth of 0 or 1 beside the DEPTH flag passes on a texture that is not a volume.
  if (!volume && (flags & kDepth) && depth > 1)
    note("the DEPTH flag on a texture that is no volume");
  if ((caps2 & kCaps2Cubemap) && !(caps & kCapsComplex)) note("a cube map without caps COMPLEX");

  // Depth counts toward the full chain only for volumes.
  const uint32_t full = ChainLength(width, height, volume ? depth : 1);
  if ((flags & kMipMapCount) && mips == 0) note("the MIPMAPCOUNT flag with a count of 0");
  if (!(flags & kMipMapCount) && mips > 1)
    note(std::to_string(mips) + " levels without the MIPMAPCOUNT flag");
  // For example, 256 x 256 allows 9 levels, so a count of 10 is noted.
  if (mips > full)
    note(std::to_string(mips) + " levels, more than the " + std::to_string(full) +
         " of a full chain");
  if (mips > 1 && !(caps & kCapsMipMap)) note("several levels without caps MIPMAP");
  if (mips > 1 && !(caps & kCapsComplex)) note("several levels without caps COMPLEX");

  const uint32_t block = (pf_flags & kFourCC) ? BlockBytes(fourcc) : 0;
  if (block) {
    // Blocks across times blocks down times bytes per block, with a side of 4 or less counting as
    // one block. For 10 x 6 DXT1 this is 3 x 2 x 8 = 48. The 64-bit product cannot overflow.
    const uint64_t linear =
        uint64_t(width > 4 ? (width + 3) / 4 : 1) * (height > 4 ? (height + 3) / 4 : 1) * block;
    if (flags & kPitch) note("the PITCH flag on a block-compressed format");
    // The linear size is stored in the pitch field, and it is compared only when LINEARSIZE is
    // set.
    if ((flags & kLinearSize) && pitch != linear)
      note("linear size " + std::to_string(pitch) + ", expected " + std::to_string(linear));
  } else if (!(pf_flags & kFourCC) && bit_count) {
    // Row size rounded up to whole bytes: width 3 at 24 bits gives (72 + 7) / 8 = 9.
    const uint64_t row = (uint64_t(width) * bit_count + 7) / 8;
    if (flags & kLinearSize) note("the LINEARSIZE flag on a format that is not block-compressed");
    if ((flags & kPitch) && pitch != row)
      note("pitch " + std::to_string(pitch) + ", expected " + std::to_string(row));
  }
  // True whenever the whole header was read, whether or not anything was noted.
  return true;
}

}  // namespace uttex
