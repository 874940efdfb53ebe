// ReadDds through DecodedImage::Load on files built by the tests: the pixel-format table and
// its flag-dependent comparisons, level sizes, mip chains, cube faces, volume slices, records
// that point into the file, header-only mode, and headers whose sizes the file can't back.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ut/image/dds_test_files.h"
#include "ut/image/dds_header.h"
#include "ut/image/decoded_image.h"

namespace {

// Unit of face f, level l, slice s: its bytes say where it came from.
DdsUnit Tagged(size_t unitBytes) {
  return [unitBytes](UINT f, UINT l, UINT s) {
    std::vector<uint8_t> u(unitBytes, 0);
    u[0] = uint8_t(0x10 * f + l);
    if (unitBytes > 1) u[1] = uint8_t(s);
    return u;
  };
}

struct Loaded {
  HRESULT hr;
  UtImageInfo info;
};

Loaded LoadFile(DecodedImage& image, const std::vector<uint8_t>& file, BOOL decode = TRUE) {
  Loaded out{};
  out.hr = image.Load(file.data(), UINT(file.size()), &out.info, decode);
  return out;
}

// Every record of every face, in file order.
std::vector<const DecodedImage*> Records(const DecodedImage& top) {
  std::vector<const DecodedImage*> all;
  for (const DecodedImage* face = &top; face; face = face->nextFace)
    for (const DecodedImage* level = face; level; level = level->nextLevel) all.push_back(level);
  return all;
}

// Each row of the table stored as it stands reads back as its own format: no row hides
// another, and the records point at the palette and pixels inside the file.
TEST(DdsReader, EveryTableRowReadsBackAsItsFormat) {
  for (const DdsPixelFormat& row : DdsPixelFormatTable()) {
    SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << row.format);
    DdsLayout layout;
    layout.format = row.format;
    const std::vector<uint8_t> file = BuildDds(layout, Tagged(4));
    DecodedImage image;
    const Loaded loaded = LoadFile(image, file);
    ASSERT_EQ(loaded.hr, S_OK);
    EXPECT_EQ(image.format, row.format);
    EXPECT_EQ(loaded.info.Format, row.format);
    EXPECT_EQ(loaded.info.ImageFileFormat, UT_IFF_DDS);
    EXPECT_EQ(loaded.info.ResourceType, D3DRTYPE_TEXTURE);
    const bool palettized = row.format == D3DFMT_P8 || row.format == D3DFMT_A8P8;
    const BYTE* base = file.data();
    EXPECT_EQ(image.palette, palettized ? reinterpret_cast<const PALETTEENTRY*>(base + 128) : nullptr);
    EXPECT_EQ(image.pixels, base + (palettized ? 1152 : 128));
    EXPECT_FALSE(image.ownsPixels);
    EXPECT_FALSE(image.ownsPalette);
  }
}

DdsPixelFormat Described(uint32_t flags, uint32_t fourCC, uint32_t bits, uint32_t r, uint32_t g,
                         uint32_t b, uint32_t a) {
  return DdsPixelFormat{D3DFMT_UNKNOWN, flags, fourCC, bits, r, g, b, a};
}

// Fields are compared only under the flags that call for them; DDPF_FOURCC drops every other
// flag; the two 10-10-10-2 formats keep the masks that stored files carry.
TEST(DdsReader, PixelFormatComparisonsDependOnTheFlags) {
  const uint32_t kJunk = 0xDEADBEEF;
  struct Case {
    const char* name;
    DdsPixelFormat stored;
    uint32_t size;
    D3DFORMAT expected;  // D3DFMT_UNKNOWN: refused
  } cases[] = {
      {"ARGB masks without DDPF_ALPHAPIXELS", Described(0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 32, D3DFMT_X8R8G8B8},
      {"DXT5 with DDPF_ALPHAPIXELS beside DDPF_FOURCC", Described(0x5, D3DFMT_DXT5, kJunk, kJunk, kJunk, kJunk, kJunk), 32, D3DFMT_DXT5},
      {"float FourCC with junk masks", Described(0x4, 113, kJunk, kJunk, 1, 2, 3), 32, D3DFMT_A16B16G16R16F},
      {"RGB with a junk FourCC", Described(0x41, kJunk, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 32, D3DFMT_A8R8G8B8},
      {"luminance: the bit count is not compared", Described(0x20000, 0, 16, 0xFF, kJunk, kJunk, kJunk), 32, D3DFMT_L8},
      {"alpha only: no colour mask compared", Described(0x2, 0, 8, kJunk, kJunk, kJunk, 0xFF), 32, D3DFMT_A8},
      {"red in the high bits is A2B10G10R10", Described(0x41, 0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000), 32, D3DFMT_A2B10G10R10},
      {"red in the low bits is A2R10G10B10", Described(0x41, 0, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000), 32, D3DFMT_A2R10G10B10},
      {"depth mask in the green field", Described(0x400, 0, 16, kJunk, 0xFFFF, kJunk, kJunk), 32, D3DFMT_D16_LOCKABLE},
      {"pixel-format size not 32", Described(0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 24, D3DFMT_UNKNOWN},
      {"unknown FourCC", Described(0x4, 0x32495441 /* "ATI2" */, 0, 0, 0, 0, 0), 32, D3DFMT_UNKNOWN},
      {"RGB masks of no row", Described(0x40, 0, 32, 0xFF00, 0xFF0000, 0xFF, 0), 32, D3DFMT_UNKNOWN},
      {"flags of no row", Described(0x41 | 0x20000, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 32, D3DFMT_UNKNOWN},
      {"no flags", Described(0, 0, 0, 0, 0, 0, 0), 32, D3DFMT_UNKNOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DdsLayout layout;
    layout.pixelFormat = c.stored;
    layout.pixelFormatSize = c.size;
    // Enough bytes for any format of 4 x 4 pixels.
    std::vector<uint8_t> file = DdsHeader(layout);
    file.resize(file.size() + 4 * 4 * 16, 0x5A);
    DecodedImage image;
    const Loaded loaded = LoadFile(image, file);
    if (c.expected == D3DFMT_UNKNOWN) {
      EXPECT_EQ(loaded.hr, UTERR_INVALIDDATA);
    } else {
      ASSERT_EQ(loaded.hr, S_OK);
      EXPECT_EQ(image.format, c.expected);
    }
  }
}

// Level sizes come from 4x4 blocks, pixel pairs or bits per pixel; each level starts where the
// one before it ends.
TEST(DdsReader, LevelSizesAndPlaces) {
  struct Case {
    D3DFORMAT format;
    UINT width, height, mipCount;
    std::vector<UINT> rowPitch, slicePitch;
  } cases[] = {
      {D3DFMT_DXT1, 256, 256, 9,
       {512, 256, 128, 64, 32, 16, 8, 8, 8},
       {32768, 8192, 2048, 512, 128, 32, 8, 8, 8}},
      {D3DFMT_DXT5, 5, 9, 3, {32, 16, 16}, {96, 16, 16}},
      {D3DFMT_DXT3, 2, 2, 2, {16, 16}, {16, 16}},
      {D3DFMT_YUY2, 5, 3, 3, {12, 4, 4}, {36, 4, 4}},
      {D3DFMT_R8G8_B8G8, 4, 1, 0, {8}, {8}},
      {D3DFMT_R8G8B8, 3, 2, 2, {9, 3}, {18, 3}},
      {D3DFMT_A32B32G32R32F, 3, 1, 2, {48, 16}, {48, 16}},
      {D3DFMT_R16F, 7, 5, 3, {14, 6, 2}, {70, 12, 2}},
      // More levels than the size allows: the rest are 1 x 1.
      {D3DFMT_A8R8G8B8, 4, 2, 5, {16, 8, 4, 4, 4}, {32, 8, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << c.format << std::dec << " "
                                    << c.width << "x" << c.height);
    DdsLayout layout;
    layout.format = c.format;
    layout.width = c.width;
    layout.height = c.height;
    layout.mipCount = c.mipCount;
    const std::vector<uint8_t> file = BuildDds(layout, Tagged(1));
    DecodedImage image;
    const Loaded loaded = LoadFile(image, file);
    ASSERT_EQ(loaded.hr, S_OK);
    const std::vector<const DecodedImage*> levels = Records(image);
    ASSERT_EQ(levels.size(), c.rowPitch.size());
    EXPECT_EQ(loaded.info.MipLevels, c.rowPitch.size());
    const BYTE* at = file.data() + 128;
    UINT w = c.width, h = c.height;
    for (size_t l = 0; l < levels.size(); ++l) {
      SCOPED_TRACE(testing::Message() << "level " << l);
      EXPECT_EQ(levels[l]->width, w);
      EXPECT_EQ(levels[l]->height, h);
      EXPECT_EQ(levels[l]->depth, 1u);
      EXPECT_EQ(levels[l]->rowPitch, c.rowPitch[l]);
      EXPECT_EQ(levels[l]->slicePitch, c.slicePitch[l]);
      EXPECT_EQ(levels[l]->pixels, at);
      EXPECT_EQ(levels[l]->box.Right, w);
      EXPECT_EQ(levels[l]->box.Back, 1u);
      at += c.slicePitch[l];
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
    EXPECT_EQ(at, file.data() + file.size());
  }
}

// Six faces in the file's order (+X, -X, +Y, -Y, +Z, -Z), each with the file's levels; a mip
// count of 0 is one level.
TEST(DdsReader, CubeMapsHaveSixFacesInFileOrder) {
  for (UINT mipCount : {0u, 3u}) {
    SCOPED_TRACE(testing::Message() << "mip count " << mipCount);
    DdsLayout layout;
    layout.format = D3DFMT_X8R8G8B8;
    layout.width = layout.height = 4;
    layout.mipCount = mipCount;
    layout.cube = true;
    const std::vector<uint8_t> file = BuildDds(layout, Tagged(4));
    DecodedImage image;
    const Loaded loaded = LoadFile(image, file);
    ASSERT_EQ(loaded.hr, S_OK);
    EXPECT_EQ(loaded.info.ResourceType, D3DRTYPE_CUBETEXTURE);
    const UINT levels = mipCount ? mipCount : 1;
    EXPECT_EQ(loaded.info.MipLevels, levels);
    UINT face = 0;
    for (const DecodedImage* top = &image; top; top = top->nextFace, ++face) {
      UINT level = 0;
      for (const DecodedImage* l = top; l; l = l->nextLevel, ++level) {
        // The tag in the first byte says which face and level the record points at.
        EXPECT_EQ(static_cast<const BYTE*>(l->pixels)[0], 0x10 * face + level)
            << "face " << face << " level " << level;
        EXPECT_EQ(l->width, 4u >> level);
        EXPECT_EQ(l->box.Bottom, 4u >> level);
        if (l != top) {
          EXPECT_EQ(l->nextFace, nullptr);
        }
      }
      EXPECT_EQ(level, levels);
    }
    EXPECT_EQ(face, 6u);
  }
}

TEST(DdsReader, CubeFaceBitsAreAllOrNone) {
  for (uint32_t bits : {0x400u, 0xFC00u & ~0x8000u, 0x200u | 0x7C00u}) {
    SCOPED_TRACE(testing::Message() << "caps 2 0x" << std::hex << bits);
    DdsLayout layout;
    layout.extraCaps2 = bits;
    // As many bytes as six faces would take, so that only the face bits can refuse.
    std::vector<uint8_t> file = BuildDds(layout, Tagged(4));
    file.resize(128 + 6 * 64);
    DecodedImage image;
    EXPECT_EQ(LoadFile(image, file).hr, UTERR_INVALIDDATA);
  }
  // The cube-map bit alone, without faces, is no cube.
  DdsLayout layout;
  layout.extraCaps2 = dds::DDSCAPS2_CUBEMAP;
  DecodedImage image;
  const Loaded loaded = LoadFile(image, BuildDds(layout, Tagged(4)));
  ASSERT_EQ(loaded.hr, S_OK);
  EXPECT_EQ(loaded.info.ResourceType, D3DRTYPE_TEXTURE);
}

// A volume level holds all its slices one after another; depth halves like the sides.
TEST(DdsReader, VolumeLevelsHoldTheirSlices) {
  DdsLayout layout;
  layout.format = D3DFMT_A8R8G8B8;
  layout.width = 4;
  layout.height = 2;
  layout.depth = 4;
  layout.mipCount = 3;
  const std::vector<uint8_t> file = BuildDds(layout, Tagged(4));
  DecodedImage image;
  const Loaded loaded = LoadFile(image, file);
  ASSERT_EQ(loaded.hr, S_OK);
  EXPECT_EQ(loaded.info.ResourceType, D3DRTYPE_VOLUMETEXTURE);
  EXPECT_EQ(loaded.info.Depth, 4u);
  EXPECT_EQ(loaded.info.MipLevels, 3u);
  EXPECT_EQ(image.nextFace, nullptr);
  const std::vector<const DecodedImage*> levels = Records(image);
  ASSERT_EQ(levels.size(), 3u);
  const UINT depths[] = {4, 2, 1}, slicePitches[] = {32, 8, 4};
  for (UINT l = 0; l < 3; ++l) {
    SCOPED_TRACE(testing::Message() << "level " << l);
    EXPECT_EQ(levels[l]->depth, depths[l]);
    EXPECT_EQ(levels[l]->slicePitch, slicePitches[l]);
    EXPECT_EQ(levels[l]->box.Back, depths[l]);
    const BYTE* pixels = static_cast<const BYTE*>(levels[l]->pixels);
    for (UINT s = 0; s < depths[l]; ++s) {
      EXPECT_EQ(pixels[s * slicePitches[l]], l) << "slice " << s;
      EXPECT_EQ(pixels[s * slicePitches[l] + 1], s) << "slice " << s;
    }
  }

  // DDSD_DEPTH with a depth of 0 is one slice; a depth without DDSD_DEPTH is not read; the cube
  // bits beside DDSD_DEPTH still make a volume (of six faces).
  struct Variant {
    const char* name;
    UINT depthField;
    bool volumeFlag, cube;
    UINT depth;
    D3DRESOURCETYPE type;
    UINT faces;
  } variants[] = {
      {"depth 0", 0, true, false, 1, D3DRTYPE_VOLUMETEXTURE, 1},
      {"depth without the flag", 8, false, false, 1, D3DRTYPE_TEXTURE, 1},
      {"volume with cube bits", 2, true, true, 2, D3DRTYPE_VOLUMETEXTURE, 6},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    DdsLayout s;
    s.cube = v.cube;
    std::vector<uint8_t> f = DdsHeader(s);
    uint32_t flags;
    std::memcpy(&flags, f.data() + dds::kOffsetFlags, 4);
    flags = v.volumeFlag ? flags | dds::DDSD_DEPTH : flags & ~dds::DDSD_DEPTH;
    std::memcpy(f.data() + dds::kOffsetFlags, &flags, 4);
    std::memcpy(f.data() + dds::kOffsetDepth, &v.depthField, 4);
    f.resize(128 + v.faces * v.depth * 64, 0);
    DecodedImage img;
    const Loaded l = LoadFile(img, f);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.info.Depth, v.depth);
    EXPECT_EQ(l.info.ResourceType, v.type);
    EXPECT_EQ(Records(img).size(), v.faces);
    // The file holds exactly what the header says, so one byte less is refused.
    f.pop_back();
    DecodedImage shorter;
    EXPECT_EQ(LoadFile(shorter, f).hr, UTERR_INVALIDDATA);
  }
}

// Header-only mode describes the same file in the same way and allocates no pixels either.
TEST(DdsReader, HeaderOnlyModeMatchesDecoding) {
  DdsLayout layout;
  layout.format = D3DFMT_P8;
  layout.width = 8;
  layout.height = 4;
  layout.mipCount = 4;
  layout.cube = true;
  const std::vector<uint8_t> file = BuildDds(layout, Tagged(1));
  DecodedImage described, decoded;
  const Loaded header = LoadFile(described, file, FALSE);
  const Loaded full = LoadFile(decoded, file, TRUE);
  ASSERT_EQ(header.hr, S_OK);
  ASSERT_EQ(full.hr, S_OK);
  EXPECT_EQ(std::memcmp(&header.info, &full.info, sizeof(UtImageInfo)), 0);
  EXPECT_EQ(full.info.Format, D3DFMT_P8);
  EXPECT_EQ(full.info.MipLevels, 4u);
  const std::vector<const DecodedImage*> a = Records(described), b = Records(decoded);
  ASSERT_EQ(a.size(), 24u);
  ASSERT_EQ(b.size(), 24u);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i]->pixels, b[i]->pixels);
    EXPECT_EQ(a[i]->palette, reinterpret_cast<const PALETTEENTRY*>(file.data() + 128));
    EXPECT_FALSE(a[i]->ownsPixels || a[i]->ownsPalette || b[i]->ownsPixels || b[i]->ownsPalette);
  }
}

// Calls the reader itself on a fresh record, as Load does, and reports whether it allocated any
// chained record.
HRESULT ReadAlone(const std::vector<uint8_t>& file, bool* chained) {
  DecodedImage image;
  image.decodePixels = TRUE;
  const HRESULT hr = image.ReadDds(file.data(), UINT(file.size()));
  *chained = image.nextLevel != nullptr || image.nextFace != nullptr;
  return hr;
}

std::vector<uint8_t> WithHeaderField(std::vector<uint8_t> file, uint32_t offset, uint32_t value) {
  std::memcpy(file.data() + offset, &value, 4);
  return file;
}

// Files that broke or could abuse the reader. Each is refused before a single record of the
// chain is allocated: the layout of every level of every face is checked against the file's
// bytes first, in 64-bit arithmetic.
TEST(DdsReader, DamagedHeadersAreRefusedBeforeAnythingIsAllocated) {
  DdsLayout cube;
  cube.format = D3DFMT_DXT1;
  cube.width = cube.height = 8;
  cube.mipCount = 4;
  cube.cube = true;
  const std::vector<uint8_t> cubeFile = BuildDds(cube, Tagged(8));
  DdsLayout p8;
  p8.format = D3DFMT_P8;
  const std::vector<uint8_t> p8File = BuildDds(p8, Tagged(1));
  DdsLayout tiny;
  tiny.format = D3DFMT_L8;
  tiny.width = tiny.height = 1;
  tiny.mipCount = 32;
  const std::vector<uint8_t> tinyFile = BuildDds(tiny, Tagged(1));
  DdsLayout wide;
  wide.format = D3DFMT_A32B32G32R32F;
  wide.width = wide.height = 1;
  const std::vector<uint8_t> wideFile = BuildDds(wide, Tagged(16));

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"fewer than 128 bytes", std::vector<uint8_t>(cubeFile.begin(), cubeFile.begin() + 127)},
      {"wrong magic", WithHeaderField(cubeFile, dds::kOffsetMagic, 0x20534443)},
      {"width 0", WithHeaderField(cubeFile, dds::kOffsetWidth, 0)},
      {"height 0", WithHeaderField(cubeFile, dds::kOffsetHeight, 0)},
      {"mip count 33", WithHeaderField(tinyFile, dds::kOffsetMipMapCount, 33)},
      {"mip count 0xFFFFFFFF", WithHeaderField(cubeFile, dds::kOffsetMipMapCount, 0xFFFFFFFF)},
      // 32 levels of one byte each is fine on one face; six faces need six times the bytes.
      {"more levels than the bytes hold", WithHeaderField(tinyFile, dds::kOffsetCaps2, 0xFE00)},
      {"last block of the last face missing",
       std::vector<uint8_t>(cubeFile.begin(), cubeFile.end() - 1)},
      {"row pitch past 32 bits", WithHeaderField(wideFile, dds::kOffsetWidth, 0x10000000)},
      {"slice pitch past 32 bits",
       WithHeaderField(WithHeaderField(cubeFile, dds::kOffsetWidth, 0x40000), dds::kOffsetHeight, 0x40000)},
      {"level bytes past 32 bits",
       WithHeaderField(WithHeaderField(WithHeaderField(cubeFile, dds::kOffsetFlags, 0x801007),
                                       dds::kOffsetDepth, 0xFFFFFFFF),
                       dds::kOffsetWidth, 0x10000)},
      {"P8 without its whole palette", std::vector<uint8_t>(p8File.begin(), p8File.begin() + 128 + 1023)},
      {"P8 with its palette but no pixels", std::vector<uint8_t>(p8File.begin(), p8File.begin() + 1152)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool chained = true;
    EXPECT_EQ(ReadAlone(c.file, &chained), E_FAIL);
    EXPECT_FALSE(chained);
    DecodedImage image;
    EXPECT_EQ(LoadFile(image, c.file).hr, UTERR_INVALIDDATA);
  }
  // The unchanged files are accepted, so each case above fails for its own reason.
  for (const std::vector<uint8_t>* file : {&cubeFile, &p8File, &tinyFile, &wideFile}) {
    bool chained = false;
    EXPECT_EQ(ReadAlone(*file, &chained), S_OK);
  }
}

// The fuzzer's DDS seeds are files of every kind the reader must take (and one truncated file
// it must refuse), so that fuzzing starts deep inside the reader.
TEST(DdsReader, FuzzSeedsLoadExceptTheTruncatedOne) {
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(UT_IMAGE_SEEDS_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("dds_", 0) != 0) continue;
    SCOPED_TRACE(name);
    ++seeds;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    DecodedImage image;
    const Loaded loaded = LoadFile(image, file);
    if (name.find("truncated") != std::string::npos) {
      EXPECT_EQ(loaded.hr, UTERR_INVALIDDATA);
    } else {
      EXPECT_EQ(loaded.hr, S_OK);
      EXPECT_EQ(loaded.info.ImageFileFormat, UT_IFF_DDS);
    }
  }
  EXPECT_GE(seeds, 9);
}

}  // namespace
