// The bytes of the files the writers make, field by field, from records in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/ut/writers/writer_test_support.h"
#include "ut/image/dds_pixel_formats.h"
#include "ut/pixel/pixel_format.h"

using namespace writer_test;

namespace {

// A 3 x 1 R8G8B8 record is written as BMP and as DIB. The pixel bytes are copied in memory order,
// the 9-byte row is padded to 12, and two zero bytes follow the rows.
TEST(BmpLayout, RowsBottomUpPaddedToFourBytesWithTheTrailingPad) {
  const uint8_t pixels[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // 3 x 1 R8G8B8
  DecodedImage record;
  Describe(record, D3DFMT_R8G8B8, pixels, 3, 1, 9);
  const std::vector<uint8_t> bmp = SaveToBytes(record, UT_IFF_BMP);
  // 14 file-header bytes, 40 info-header bytes, one 12-byte row and 2 trailing bytes make 68.
  ASSERT_EQ(bmp.size(), 68u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Le32(bmp, 2), 68u);       // bfSize
  EXPECT_EQ(Le32(bmp, 6), 0u);        // reserved
  EXPECT_EQ(Le32(bmp, 10), 54u);      // bfOffBits
  EXPECT_EQ(Le32(bmp, 14), 40u);      // biSize
  EXPECT_EQ(Le32(bmp, 18), 3u);       // width
  EXPECT_EQ(Le32(bmp, 22), 1u);       // height, positive: bottom-up
  EXPECT_EQ(Le16(bmp, 26), 1u);       // planes
  EXPECT_EQ(Le16(bmp, 28), 24u);      // bits
  EXPECT_EQ(Le32(bmp, 30), 0u);       // BI_RGB
  EXPECT_EQ(Le32(bmp, 38), 2834u);    // pixels per metre
  EXPECT_EQ(Le32(bmp, 42), 2834u);
  // Bytes 1 to 9, then three bytes of row padding, then the two trailing zeros.
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.end()),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0}));

  // The DIB form is the BMP without its 14-byte file header: 68 - 14 = 54 bytes, equal to the BMP
  // from byte 14 on.
  const std::vector<uint8_t> dib = SaveToBytes(record, UT_IFF_DIB);
  ASSERT_EQ(dib.size(), 54u);
  EXPECT_EQ(std::vector<uint8_t>(dib.begin(), dib.end()), std::vector<uint8_t>(bmp.begin() + 14, bmp.end()));
}

TEST(BmpLayout, RowsComeFromTheBoxBottomRowFirst) {
  // A 4 x 3 L8 image of which the box takes columns 1..2 of rows 1..2.
  const uint8_t pixels[12] = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};
  DecodedImage record;
  // Width 2, height 2 and pitch 4 give the box's size over the 4-byte-wide buffer, and the box
  // picks where the rows start.
  Describe(record, D3DFMT_L8, pixels, 2, 2, 4);
  record.box = D3DBOX{1, 1, 3, 3, 0, 1};
  const std::vector<uint8_t> bmp = SaveToBytes(record, UT_IFF_BMP);
  // L8 brings a 256-entry, 1024-byte colour table. Each 2-byte row pads to 4, so two rows take 8
  // bytes, and 2 trailing bytes follow.
  ASSERT_EQ(bmp.size(), 14u + 40 + 1024 + 8 + 2);
  EXPECT_EQ(Le32(bmp, 10), 1078u);
  // Row 2 (21, 22) comes first, then row 1 (11, 12), each padded with two zeros, then the trailing
  // pair.
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 1078, bmp.end()),
            (std::vector<uint8_t>{21, 22, 0, 0, 11, 12, 0, 0, 0, 0}));
}

// For each 8-bit format a 1 x 1 image is saved and one table entry is checked. Entries are stored
// blue, green, red, then a zero byte.
TEST(BmpLayout, ColourTablesOfTheEightBitFormats) {
  PALETTEENTRY palette[256];
  // The flags are set to 7, so the zero expected in each entry's fourth byte shows that they are
  // not copied.
  for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), BYTE(7)};
  const uint8_t pixel = 0;
  struct Case {
    D3DFORMAT format;
    int entry;
    uint8_t blue, green, red;
  };
  // R3G3B2 fields scale to 8 bits as n x 255 / max: red 5 of 7 gives 182, green 3 of 7 gives 109
  // and blue 2 of 3 gives 170. P8 entry 10 is palette[10], with red 10, green 245 and blue 5.
  const Case cases[] = {
      {D3DFMT_L8, 0x80, 0x80, 0x80, 0x80},
      {D3DFMT_R3G3B2, 0xFF, 255, 255, 255},
      {D3DFMT_R3G3B2, 0b10101110, 170, 109, 182},  // red 5, green 3, blue 2
      {D3DFMT_P8, 10, 5, 245, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    DecodedImage record;
    Describe(record, c.format, &pixel, 1, 1, 1);
    if (c.format == D3DFMT_P8) record.palette = palette;
    const std::vector<uint8_t> bmp = SaveToBytes(record, UT_IFF_BMP);
    // A 1-pixel row pads to 4 bytes, which with the 1024-byte table and the 2 trailing bytes fixes
    // the size.
    ASSERT_EQ(bmp.size(), 14u + 40 + 1024 + 4 + 2);
    const size_t at = 54 + size_t(c.entry) * 4;
    EXPECT_EQ(bmp[at], c.blue);
    EXPECT_EQ(bmp[at + 1], c.green);
    EXPECT_EQ(bmp[at + 2], c.red);
    EXPECT_EQ(bmp[at + 3], 0);
  }
}

// 40-byte info headers carry no masks. 52-byte headers add red, green and blue masks with
// compression 3, and 56-byte headers add an alpha mask as well.
TEST(BmpLayout, HeaderSizesCompressionAndMasksOfEveryStoredFormat) {
  struct Case {
    D3DFORMAT format;
    uint32_t headerSize, compression, bits, red, green, blue, alpha;
  };
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, 40, 0, 32, 0, 0, 0, 0},
      {D3DFMT_X8R8G8B8, 40, 0, 32, 0, 0, 0, 0},
      {D3DFMT_X1R5G5B5, 40, 0, 16, 0, 0, 0, 0},
      {D3DFMT_R5G6B5, 52, 3, 16, 0xF800, 0x7E0, 0x1F, 0},
      {D3DFMT_X4R4G4B4, 52, 3, 16, 0xF00, 0xF0, 0xF, 0},
      {D3DFMT_A1R5G5B5, 56, 3, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
      {D3DFMT_A4R4G4B4, 56, 3, 16, 0xF00, 0xF0, 0xF, 0xF000},
      {D3DFMT_A8R3G3B2, 56, 3, 16, 0xE0, 0x1C, 0x3, 0xFF00},
      {D3DFMT_A8L8, 56, 3, 16, 0xFF, 0xFF, 0xFF, 0xFF00},
      {D3DFMT_L16, 52, 3, 16, 0xFFFF, 0xFFFF, 0xFFFF, 0},
      {D3DFMT_X8B8G8R8, 52, 3, 32, 0xFF, 0xFF00, 0xFF0000, 0},
      {D3DFMT_A8B8G8R8, 56, 3, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
      {D3DFMT_G16R16, 52, 3, 32, 0xFFFF, 0xFFFF0000, 0, 0},
      {D3DFMT_A2B10G10R10, 56, 3, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
      {D3DFMT_A2R10G10B10, 56, 3, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // 24 bytes hold two rows at pitch 12, enough for 32-bit rows. 16-bit rows use only the first 6
    // bytes of each.
    const std::vector<uint8_t> pixels = Pattern(3 * 2 * 4);
    DecodedImage record;
    Describe(record, c.format, pixels.data(), 3, 2, 12);
    const std::vector<uint8_t> bmp = SaveToBytes(record, UT_IFF_BMP);
    // Three 16-bit pixels take 6 bytes with a stride of 8; three 32-bit pixels take 12 bytes with
    // a stride of 12.
    const uint32_t rowBytes = 3 * c.bits / 8, stride = (rowBytes + 3) / 4 * 4;
    ASSERT_EQ(bmp.size(), 14 + c.headerSize + 2 * stride + 2);
    EXPECT_EQ(Le32(bmp, 10), 14 + c.headerSize);
    EXPECT_EQ(Le32(bmp, 14), c.headerSize);
    EXPECT_EQ(Le16(bmp, 28), c.bits);
    EXPECT_EQ(Le32(bmp, 30), c.compression);
    // The masks follow the 40-byte info header, starting at offset 54.
    if (c.headerSize >= 52) {
      EXPECT_EQ(Le32(bmp, 54), c.red);
      EXPECT_EQ(Le32(bmp, 58), c.green);
      EXPECT_EQ(Le32(bmp, 62), c.blue);
    }
    if (c.headerSize >= 56) {
      EXPECT_EQ(Le32(bmp, 66), c.alpha);
    }
    // The bottom row first, each row as stored.
    const size_t data = 14 + c.headerSize;
    // The source's second row starts at byte 12, so it is written first.
    EXPECT_EQ(0, std::memcmp(bmp.data() + data, pixels.data() + 12, rowBytes));
    EXPECT_EQ(0, std::memcmp(bmp.data() + data + stride, pixels.data(), rowBytes));
  }
}

// 256-byte rows need no padding, so exactly 65536 pixel bytes follow the 1078 bytes of headers and
// table, then the 2 trailing bytes.
TEST(BmpLayout, PaletteOfEightBitStorage256Square) {
  std::vector<uint8_t> pixels(256 * 256, 3);
  PALETTEENTRY palette[256] = {};
  DecodedImage record;
  Describe(record, D3DFMT_P8, pixels.data(), 256, 256, 256);
  record.palette = palette;
  const std::vector<uint8_t> bmp = SaveToBytes(record, UT_IFF_BMP);
  ASSERT_GE(bmp.size(), 14u);
  EXPECT_EQ(Le32(bmp, 10), 1078u);
  EXPECT_EQ(bmp.size(), 1078u + 65536 + 2);
}

// The header of a DDS file and where its levels begin.
struct DdsHeader {
  // Fields of the 124-byte header that follows the 4-byte magic word.
  uint32_t flags, height, width, depth, mipCount, caps, caps2;
};
// The offsets count from the start of the file, magic word included.
DdsHeader ReadDdsHeader(const std::vector<uint8_t>& dds) {
  return {Le32(dds, 8), Le32(dds, 12), Le32(dds, 16), Le32(dds, 24), Le32(dds, 28), Le32(dds, 108), Le32(dds, 112)};
}

TEST(DdsLayout, MipsCubeFacesAndVolumeSlicesInTheHeader) {
  // A 64 x 64 X8R8G8B8 chain of 7 levels, and the same as the six faces of a cube.
  std::vector<uint8_t> pixels = Pattern(64 * 64 * 4);
  // Six faces, each the head of its own chain from 64 down to 1.
  DecodedImage faces[6];
  for (int f = 0; f < 6; ++f) {
    DecodedImage* previous = &faces[f];
    Describe(faces[f], D3DFMT_X8R8G8B8, pixels.data(), 64, 64, 256);
    // side runs 32, 16, 8, 4, 2, 1, and halving 1 gives 0, which ends the loop. Each chain
    // therefore has 7 levels.
    for (UINT side = 32; side >= 1; side /= 2) {
      auto* level = new DecodedImage;
      // Every level reads from the start of the same buffer with pitch 256, and only the bytes its
      // size covers are written.
      Describe(*level, D3DFMT_X8R8G8B8, pixels.data(), side, side, 256);
      previous->nextLevel = level;
      previous = level;
    }
  }
  std::vector<uint8_t> dds = SaveToBytes(faces[0], UT_IFF_DDS);
  ASSERT_GE(dds.size(), 128u);
  DdsHeader header = ReadDdsHeader(dds);
  EXPECT_EQ(Le32(dds, 0), 0x20534444u);
  EXPECT_EQ(Le32(dds, 4), 124u);
  EXPECT_EQ(header.flags, 0x21007u);
  EXPECT_EQ(header.mipCount, 7u);
  EXPECT_EQ(header.caps, 0x401008u);
  EXPECT_EQ(header.caps2, 0u);
  EXPECT_EQ(Le32(dds, 20), 0u);  // no pitch or linear size
  size_t levelBytes = 0;
  // 4 x (4096 + 1024 + 256 + 64 + 16 + 4 + 1) = 21844 bytes after the 128-byte header.
  for (UINT side = 64; side >= 1; side /= 2) levelBytes += size_t(side) * side * 4;
  EXPECT_EQ(dds.size(), 128 + levelBytes);

  // Linking the faces turns the same records into a cube. The six chains are written face after
  // face, each the same 21844 bytes.
  for (int f = 0; f < 5; ++f) faces[f].nextFace = &faces[f + 1];
  dds = SaveToBytes(faces[0], UT_IFF_DDS);
  for (int f = 0; f < 5; ++f) faces[f].nextFace = nullptr;  // the array owns them
  header = ReadDdsHeader(dds);
  EXPECT_EQ(header.caps2, 0xFE00u);
  EXPECT_EQ(header.caps, 0x401008u);
  EXPECT_EQ(dds.size(), 128 + 6 * levelBytes);

  // A volume of 4 slices, one level.
  DecodedImage volume;
  // Width 4, height 2, row pitch 16, depth 4, slice pitch 32. The slices sit back to back, so the
  // file's 4 x 32 bytes equal the buffer's first 128.
  Describe(volume, D3DFMT_A8R8G8B8, pixels.data(), 4, 2, 16, 4, 32);
  dds = SaveToBytes(volume, UT_IFF_DDS);
  header = ReadDdsHeader(dds);
  EXPECT_EQ(header.flags, 0x801007u);
  EXPECT_EQ(header.depth, 4u);
  EXPECT_EQ(header.caps, 0x1002u);  // texture, alpha
  EXPECT_EQ(header.caps2, 0x200000u);
  ASSERT_EQ(dds.size(), 128u + 4 * 2 * 16);
  EXPECT_EQ(0, std::memcmp(dds.data() + 128, pixels.data(), 4 * 32));
}

TEST(DdsLayout, DxtLevelsAreWrittenAsBlockRowsFromTheBlockHoldingTheBoxOrigin) {
  // A 6 x 6 DXT1 level: 2 rows of 2 blocks.
  std::vector<uint8_t> blocks = Pattern(3 * 3 * 8);  // the locked surface is 12 x 12
  DecodedImage record;
  // A pitch of 24 is one row of three 8-byte blocks.
  Describe(record, D3DFMT_DXT1, blocks.data(), 6, 6, 24);
  // The box spans pixels 4 to 9 in each direction. With 4 pixels per block those lie in block
  // columns and rows 1 and 2, so two rows of two blocks are written.
  record.box = D3DBOX{4, 4, 10, 10, 0, 1};
  const std::vector<uint8_t> dds = SaveToBytes(record, UT_IFF_DDS);
  ASSERT_EQ(dds.size(), 128u + 2 * 16);
  EXPECT_EQ(Le32(dds, 84), 0x31545844u);  // "DXT1"
  // Block row 1 starts at byte 24 and block column 1 at 8 more; block row 2 starts at 48.
  EXPECT_EQ(0, std::memcmp(dds.data() + 128, blocks.data() + 24 + 8, 16));
  EXPECT_EQ(0, std::memcmp(dds.data() + 144, blocks.data() + 48 + 8, 16));
}

TEST(DdsLayout, PalettizedFormatsCarryTheirPaletteAndCapsBit) {
  PALETTEENTRY palette[256];
  // The entries differ in every byte, so the 1024-byte comparison would catch any reordering of
  // channels.
  for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(i + 1), BYTE(i + 2), BYTE(i + 3)};
  const uint8_t pixels[4] = {1, 2, 3, 4};
  DecodedImage record;
  Describe(record, D3DFMT_P8, pixels, 2, 2, 2);
  record.palette = palette;
  const std::vector<uint8_t> dds = SaveToBytes(record, UT_IFF_DDS);
  ASSERT_EQ(dds.size(), 128u + 1024 + 4);
  EXPECT_EQ(Le32(dds, 108), 0x1100u);
  // Unlike the BMP table, the palette is stored as the PALETTEENTRY bytes themselves, red first
  // with the flags kept. The pixels follow at 128 + 1024.
  EXPECT_EQ(0, std::memcmp(dds.data() + 128, palette, 1024));
  EXPECT_EQ(0, std::memcmp(dds.data() + 1152, pixels, 4));
}

// Every format of the DDS table, written and read back by the DDS reader: the same format and
// the same bytes, level for level.
TEST(DdsLayout, EveryTableFormatReadsBackUnchanged) {
  for (const DdsPixelFormat& row : DdsPixelFormatTable()) {
    SCOPED_TRACE(row.format);
    // There are two levels, 8 x 6 and 4 x 3. Their pitches come from GetDdsLevelPitch, so
    // block-compressed formats are sized correctly too.
    const std::optional<DdsLevelPitch> pitch0 = GetDdsLevelPitch(row.format, 8, 6);
    const std::optional<DdsLevelPitch> pitch1 = GetDdsLevelPitch(row.format, 4, 3);
    ASSERT_TRUE(pitch0 && pitch1);
    // Each level and the palette use a different seed, so a swapped or repeated level fails the
    // byte comparison.
    const std::vector<uint8_t> level0 = Pattern(pitch0->slicePitch, 1), level1 = Pattern(pitch1->slicePitch, 2);
    PALETTEENTRY palette[256];
    std::memcpy(palette, Pattern(1024, 3).data(), 1024);
    DecodedImage top;
    Describe(top, row.format, level0.data(), 8, 6, pitch0->rowPitch);
    auto* next = new DecodedImage;
    Describe(*next, row.format, level1.data(), 4, 3, pitch1->rowPitch);
    top.nextLevel = next;
    const bool palettized = GetPixelFormatInfo(row.format)->family == FAMILY_PALETTE;
    if (palettized) top.palette = next->palette = palette;
    const std::vector<uint8_t> dds = SaveToBytes(top, UT_IFF_DDS);
    ASSERT_FALSE(dds.empty());

    DecodedImage loaded;
    UtImageInfo info{};
    // The file is read back by the record's own loader, which also fills info.
    ASSERT_EQ(loaded.Load(dds.data(), UINT(dds.size()), &info, TRUE), S_OK);
    EXPECT_EQ(info.ImageFileFormat, UT_IFF_DDS);
    EXPECT_EQ(loaded.format, row.format);
    EXPECT_EQ(info.MipLevels, 2u);
    EXPECT_EQ(info.Width, 8u);
    EXPECT_EQ(info.Height, 6u);
    ASSERT_NE(loaded.nextLevel, nullptr);
    // Each level's whole slice is compared, which relies on the loaded pitch matching the written
    // one.
    EXPECT_EQ(0, std::memcmp(loaded.pixels, level0.data(), level0.size()));
    EXPECT_EQ(0, std::memcmp(loaded.nextLevel->pixels, level1.data(), level1.size()));
    if (palettized) {
      ASSERT_NE(loaded.palette, nullptr);
      EXPECT_EQ(0, std::memcmp(loaded.palette, palette, 1024));
    }
  }
}

// A 2 x 3 A32B32G32R32F record is written as PFM: a text header, then rows from the bottom up with
// three floats (red, green, blue) per pixel.
TEST(PfmLayout, HeaderThenRowsBottomUpWithoutAlpha) {
  float pixels[3][2][4];
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x)
      for (int c = 0; c < 4; ++c) pixels[y][x][c] = float(y * 100 + x * 10 + c);
  DecodedImage record;
  // A pitch of 32 is two 16-byte pixels.
  Describe(record, D3DFMT_A32B32G32R32F, pixels, 2, 3, 32);
  const std::vector<uint8_t> pfm = SaveToBytes(record, UT_IFF_PFM);
  // "PF" marks three channels, and the negative scale marks little-endian floats.
  const std::string header = "PF\n2 3\n-1.000000\n";
  // 6 pixels x 12 bytes, since the alpha float is dropped.
  ASSERT_EQ(pfm.size(), header.size() + 3 * 2 * 12);
  EXPECT_EQ(std::string(pfm.begin(), pfm.begin() + header.size()), header);
  float first[3];
  std::memcpy(first, pfm.data() + header.size(), 12);
  EXPECT_EQ(first[0], 200.0f);  // bottom row, left pixel, red
  EXPECT_EQ(first[1], 201.0f);
  EXPECT_EQ(first[2], 202.0f);
  float last[3];
  // The last 12 bytes are the top row's right pixel (y 0, x 1), which holds 10, 11, 12.
  std::memcpy(last, pfm.data() + pfm.size() - 12, 12);
  EXPECT_EQ(last[0], 10.0f);  // top row, right pixel
  EXPECT_EQ(last[2], 12.0f);
}

// The scanlines after the HDR text header (which ends with the size line).
std::vector<uint8_t> HdrScanlines(const std::vector<uint8_t>& hdr, UINT width, UINT height) {
  const std::string text(hdr.begin(), hdr.end());
  // The size line puts rows top down (-Y) and gives the width after the height. The scanlines
  // start right after it.
  const std::string sizeLine = "-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
  const size_t at = text.find(sizeLine);
  // An empty result makes the comparisons fail rather than read out of range.
  if (at == std::string::npos) return {};
  return std::vector<uint8_t>(hdr.begin() + at + sizeLine.size(), hdr.end());
}

TEST(HdrLayout, HeaderAndRunLengthPlanes) {
  float pixels[8][4];
  for (auto& p : pixels) {
    p[0] = 1.0f;
    p[1] = 0.5f;
    p[2] = -3.0f;
    p[3] = 7.0f;
  }
  DecodedImage record;
  Describe(record, D3DFMT_A32B32G32R32F, pixels, 8, 1, sizeof pixels);
  const std::vector<uint8_t> hdr = SaveToBytes(record, UT_IFF_HDR);
  const std::string text(hdr.begin(), hdr.end());
  EXPECT_EQ(text.rfind("#?RADIANCE\n#File created by Duvodovid (R) D3IZ library\nFORMAT=32-bit_rle_rgbe\n"
                       "#Timestamp: ",
                       0),
            0u);
  // 12 is the length of "#Timestamp: ".
  const size_t stamp = text.find("#Timestamp: ") + 12;
  // hh:mm:ss mm/dd/yy, then an empty line.
  ASSERT_GT(text.size(), stamp + 19);
  EXPECT_EQ(text[stamp + 2], ':');
  EXPECT_EQ(text[stamp + 5], ':');
  EXPECT_EQ(text[stamp + 8], ' ');
  EXPECT_EQ(text[stamp + 11], '/');
  EXPECT_EQ(text[stamp + 14], '/');
  EXPECT_EQ(text.substr(stamp + 17, 2), "\n\n");
  // (1, 0.5, -3) is 128, 64, 0, 129; eight equal bytes are the run 136, value.
  EXPECT_EQ(HdrScanlines(hdr, 8, 1), (std::vector<uint8_t>{2, 2, 0, 8, 136, 128, 136, 64, 136, 0, 136, 129}));
}

TEST(HdrLayout, LiteralPacketsAndRunsMixed) {
  // Reds in [0.5, 1) share the exponent byte 128 and store as red x 256: the red plane is
  // 130 140 140 140 150 160 170 170 180. A literal packet stops before a byte equal to the one
  // it took last, which then starts a run: literal 130 140, run of 2 140, literal 150 160 170,
  // and at 170 (a run of 1) the literal 170 180.
  const uint8_t reds[9] = {130, 140, 140, 140, 150, 160, 170, 170, 180};
  float pixels[9][4] = {};
  // Dividing by 256 keeps each red in [0.5, 1), so the exponent byte is 128 and the stored byte is
  // the red again. Green and blue stay zero.
  for (int x = 0; x < 9; ++x) pixels[x][0] = reds[x] / 256.0f;
  DecodedImage record;
  Describe(record, D3DFMT_A32B32G32R32F, pixels, 9, 1, sizeof pixels);
  const std::vector<uint8_t> lines = HdrScanlines(SaveToBytes(record, UT_IFF_HDR), 9, 1);
  // A literal packet is its count followed by that many bytes, and a run is 128 + count followed
  // by one byte. Green and blue are each one run of nine zeros, and the exponent plane is one run
  // of 128.
  const std::vector<uint8_t> expected = {
      2, 2, 0, 9,                                                          // scanline start
      2, 130, 140, 128 + 2, 140, 3, 150, 160, 170, 2, 170, 180,            // red
      128 + 9, 0, 128 + 9, 0,                                              // green, blue
      128 + 9, 128};                                                       // exponent
  EXPECT_EQ(lines, expected);
}

// Run-length scanlines are defined only for widths 8 to 32767; other widths are written flat,
// four bytes per pixel, which every reader takes for such widths.
TEST(HdrLayout, NarrowScanlinesAreWrittenFlat) {
  // A width of 4 is below 8, so the rows carry no scanline start bytes.
  float pixels[2][4][4] = {};
  pixels[0][0][0] = 1.0f;
  pixels[1][3][1] = 0.5f;
  DecodedImage record;
  Describe(record, D3DFMT_A32B32G32R32F, pixels, 4, 2, 64);
  const std::vector<uint8_t> lines = HdrScanlines(SaveToBytes(record, UT_IFF_HDR), 4, 2);
  // 2 rows x 4 pixels x 4 bytes, and a zero pixel is four zero bytes.
  std::vector<uint8_t> expected(32, 0);
  // The red of 1 is 0.5 x 2^1, which gives a mantissa byte of 128 and an exponent of 129.
  expected[0] = 128;
  expected[3] = 129;
  // Row 1, pixel 3 starts at 16 + 12. Its green of 0.5 is 0.5 x 2^0, which gives 128 with an
  // exponent of 128.
  expected[16 + 12 + 1] = 128;
  expected[16 + 12 + 3] = 128;
  EXPECT_EQ(lines, expected);

  // Wider than a run-length scanline can say: flat as well.
  std::vector<float> wide(32768 * 4, 0.0f);
  wide[0] = 1.0f;
  DecodedImage wideRecord;
  Describe(wideRecord, D3DFMT_A32B32G32R32F, wide.data(), 32768, 1, 32768 * 16);
  const std::vector<uint8_t> wideLine = HdrScanlines(SaveToBytes(wideRecord, UT_IFF_HDR), 32768, 1);
  // Flat rows take 4 bytes per pixel and have no leading 2, 2 bytes.
  ASSERT_EQ(wideLine.size(), 32768u * 4);
  EXPECT_EQ(std::vector<uint8_t>(wideLine.begin(), wideLine.begin() + 8), (std::vector<uint8_t>{128, 0, 0, 129, 0, 0, 0, 0}));

  // A height above 32767 is refused.
  DecodedImage tall;
  // This reuses the wide buffer: 32768 rows of one 16-byte pixel fill it exactly.
  Describe(tall, D3DFMT_A32B32G32R32F, wide.data(), 1, 32768, 16);
  HRESULT hr = S_OK;
  // A refused save gives no bytes and reports E_FAIL.
  EXPECT_TRUE(SaveToBytes(tall, UT_IFF_HDR, &hr).empty());
  EXPECT_EQ(hr, E_FAIL);
}

// Infinite, NaN and huge values still give valid quadruples: the exponent byte never wraps.
TEST(HdrLayout, InfiniteNanAndHugeValuesAreClampedToStorableOnes) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float max = std::numeric_limits<float>::max();
  float pixels[4][4] = {{inf, 1, 0, 0}, {nan, nan, 2, 0}, {max, max / 2, 0, 0}, {-inf, 1e-40f, 0, 0}};
  DecodedImage record;
  Describe(record, D3DFMT_A32B32G32R32F, pixels, 4, 1, sizeof pixels);
  const std::vector<uint8_t> lines = HdrScanlines(SaveToBytes(record, UT_IFF_HDR), 4, 1);
  ASSERT_EQ(lines.size(), 16u);
  // An infinite red stops at 255 with an exponent of 255, and at that exponent the green of 1
  // becomes 0.
  EXPECT_EQ(std::vector<uint8_t>(lines.begin(), lines.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
  // NaN channels count as zero, so the blue of 2 (0.5 x 2^2) decides the result: 128 with an
  // exponent of 130.
  EXPECT_EQ(std::vector<uint8_t>(lines.begin() + 4, lines.begin() + 8), (std::vector<uint8_t>{0, 0, 128, 130}));
  // The largest finite values also stop at exponent 255, and both max and max / 2 give 255.
  EXPECT_EQ(std::vector<uint8_t>(lines.begin() + 8, lines.begin() + 12), (std::vector<uint8_t>{255, 255, 0, 255}));
  // Negative infinity and 1e-40 both give the all-zero quadruple.
  EXPECT_EQ(std::vector<uint8_t>(lines.begin() + 12, lines.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(SaveDecodedImage, StoredFormatChoiceAndRefusals) {
  const std::vector<uint8_t> pixels = Pattern(4 * 4 * 4);
  struct Case {
    D3DFORMAT format;
    UtImageFileFormat file;
    bool withPalette;
    HRESULT result;
  };
  PALETTEENTRY palette[256] = {};
  // TGA and PPM, the out-of-range file format 9, V8U8 as JPG and Q8W8V8U8 as PNG are refused. V8U8
  // is stored in DDS, and P8 goes into BMP with or without a palette.
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, UT_IFF_TGA, false, D3DERR_INVALIDCALL},
      {D3DFMT_A8R8G8B8, UT_IFF_PPM, false, D3DERR_INVALIDCALL},
      {D3DFMT_A8R8G8B8, UtImageFileFormat(9), false, D3DERR_INVALIDCALL},
      {D3DFMT_V8U8, UT_IFF_JPG, false, D3DERR_INVALIDCALL},
      {D3DFMT_Q8W8V8U8, UT_IFF_PNG, false, D3DERR_INVALIDCALL},
      {D3DFMT_V8U8, UT_IFF_DDS, false, S_OK},
      {D3DFMT_A8R8G8B8, UT_IFF_JPG, false, S_OK},
      {D3DFMT_P8, UT_IFF_BMP, true, S_OK},
      {D3DFMT_P8, UT_IFF_BMP, false, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " as " << c.file);
    DecodedImage record;
    Describe(record, c.format, pixels.data(), 4, 4, 16);
    if (c.withPalette) record.palette = palette;
    HRESULT hr = S_OK;
    const std::vector<uint8_t> bytes = SaveToBytes(record, c.file, &hr);
    EXPECT_EQ(hr, c.result);
    // The output is empty exactly when the expected result is a failure.
    EXPECT_EQ(bytes.empty(), FAILED(c.result));
  }

  // What is stored: P8 with a palette as 8 bits, without one converted to a colour format.
  DecodedImage withPalette, without;
  Describe(withPalette, D3DFMT_P8, pixels.data(), 4, 4, 4);
  withPalette.palette = palette;
  // Offset 28 holds the BMP bit count.
  EXPECT_EQ(Le16(SaveToBytes(withPalette, UT_IFF_BMP), 28), 8u);
  Describe(without, D3DFMT_P8, pixels.data(), 4, 4, 4);
  EXPECT_NE(Le16(SaveToBytes(without, UT_IFF_BMP), 28), 8u);
  // Saving without a palette also changes the record's own format.
  EXPECT_NE(without.format, D3DFMT_P8);
}

}  // namespace
