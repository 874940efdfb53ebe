// ReadBmp and ReadDib on bitmaps built byte by byte: every depth, header size and orientation,
// the alpha test, bit fields inside and outside the format table, colour tables, run-length
// codes of both kinds, and the headers and data that must be refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ut/image/bmp_test_files.h"
#include "ut/image/decoded_image.h"
#include "ut/image/image_readers.h"

namespace {

// Reads `file` with one reader alone, as Load would set the record up for it.
HRESULT ReadOnly(DecodedImage& image, const std::vector<uint8_t>& file, bool bmp, BOOL decode = TRUE) {
  // Sets only the fields a reader consults: whether to decode pixels, the resource type and which
  // format is being read.
  image.decodePixels = decode;
  image.resourceType = D3DRTYPE_TEXTURE;
  image.fileFormat = bmp ? UT_IFF_BMP : UT_IFF_DIB;
  // The file vector must stay alive while the record is used, since a reader may leave pixels
  // pointing into it.
  return bmp ? image.ReadBmp(file.data(), UINT(file.size())) : image.ReadDib(file.data(), UINT(file.size()));
}

// Copies `bytes` bytes from row y, found at pixels + y × rowPitch. For an in-place image this
// reads straight from the file buffer.
std::vector<uint8_t> Row(const DecodedImage& image, UINT y, size_t bytes) {
  const BYTE* p = static_cast<const BYTE*>(image.pixels) + size_t{y} * image.rowPitch;
  return std::vector<uint8_t>(p, p + bytes);
}

// Hex text, so a mismatched row prints its bytes in the failure message. Each byte takes two
// digits, a space and the terminator, which fits b[4] exactly.
std::string Bytes(const std::vector<uint8_t>& v) {
  std::string s;
  char b[4];
  for (uint8_t x : v) {
    std::snprintf(b, sizeof b, "%02x ", x);
    s += b;
  }
  return s;
}

// A 5 x 3 picture (odd width, so rows are padded) of `bytesPerPixel` bytes, top row first.
std::vector<std::vector<uint8_t>> Picture(int width, int height, int bytesPerPixel, int modulo = 256) {
  // Byte x of row y is (x × 37 + y × 101 + 3) mod modulo. An indexed picture passes 1 << bitCount,
  // so every index is in range: for 4 bits, x = 1 and y = 0 give 40 mod 16 = 8.
  std::vector<std::vector<uint8_t>> rows(height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * bytesPerPixel; ++x) rows[y].push_back(uint8_t((x * 37 + y * 101 + 3) % modulo));
  }
  return rows;
}

// 32-bit pictures have non-zero fourth bytes, so they carry alpha.
struct DepthCase {
  const char* name;
  // Bits per pixel written to the header: 1, 4 and 8 take a colour table; 16, 24 and 32 do not.
  uint16_t bitCount;
  // 12 is the core header, 40 the info header, 56 adds an alpha mask, 108 and 124 are the v4 and
  // v5 headers.
  uint32_t headerSize;
  // Selects a negative height.
  bool topDown;
  D3DFORMAT format;
};

// Every indexed depth decodes to P8. The other depths keep their byte layout: 16 bits as X1R5G5B5,
// 24 as R8G8B8 and 32 as A8R8G8B8.
const DepthCase kDepths[] = {
    {"b1_core_bottom_up", 1, 12, false, D3DFMT_P8},     {"b1_info_top_down", 1, 40, true, D3DFMT_P8},
    {"b4_info_bottom_up", 4, 40, false, D3DFMT_P8},     {"b4_v5_top_down", 4, 124, true, D3DFMT_P8},
    {"b8_core_top_down", 8, 12, true, D3DFMT_P8},       {"b8_info_bottom_up", 8, 40, false, D3DFMT_P8},
    {"b8_v4_top_down", 8, 108, true, D3DFMT_P8},        {"b16_bottom_up", 16, 40, false, D3DFMT_X1R5G5B5},
    {"b16_top_down", 16, 40, true, D3DFMT_X1R5G5B5},    {"b24_core_bottom_up", 24, 12, false, D3DFMT_R8G8B8},
    {"b24_info_bottom_up", 24, 40, false, D3DFMT_R8G8B8}, {"b24_info_top_down", 24, 40, true, D3DFMT_R8G8B8},
    {"b24_v5_top_down", 24, 124, true, D3DFMT_R8G8B8},  {"b32_bottom_up", 32, 40, false, D3DFMT_A8R8G8B8},
    {"b32_top_down", 32, 56, true, D3DFMT_A8R8G8B8},
};

// Lets gtest print a case by its name alone in failure output.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class BmpDepths : public testing::TestWithParam<DepthCase> {};

// Each case's name becomes the test name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BmpDepths, testing::ValuesIn(kDepths),
                         [](const testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

// Every depth in every header and orientation: the rows come out top row first, palettized
// depths one index byte per pixel with the file's colours, top-down rows of whole bytes in place.
TEST_P(BmpDepths, DecodesRowsTopFirst) {
  const DepthCase& c = GetParam();
  const int width = 5, height = 3;
  const bool indexed = c.bitCount <= 8;
  // Core headers carry 3-byte colour entries (blue, green, red); the larger headers carry 4-byte
  // entries with a reserved fourth byte.
  const int entrySize = c.headerSize == 12 ? 3 : 4;
  // Indexed pictures hold one index per byte, which is also how decoded rows come out; only the
  // stored copy is packed to 1 or 4 bits.
  const std::vector<std::vector<uint8_t>> expected = Picture(width, height, indexed ? 1 : c.bitCount / 8,
                                                             indexed ? 1 << c.bitCount : 256);
  std::vector<std::vector<uint8_t>> stored = expected;
  if (indexed) {
    for (auto& row : stored) row = PackIndices(row, c.bitCount);
  }
  DibLayout layout;
  layout.headerSize = c.headerSize;
  layout.width = width;
  layout.height = c.topDown ? -height : height;
  layout.bitCount = c.bitCount;
  if (indexed) layout.colourTable = ColourTable(1 << c.bitCount, entrySize);
  layout.bits = StoreRows(stored, c.topDown);

  // The same layout is read once with the 14-byte file header (BMP) and once without it (bare
  // DIB).
  for (bool bmp : {true, false}) {
    SCOPED_TRACE(bmp ? "BMP" : "DIB");
    const std::vector<uint8_t> file = bmp ? MakeBmp(layout) : MakeDib(layout);
    DecodedImage image;
    ASSERT_EQ(ReadOnly(image, file, bmp), S_OK);
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.width, UINT(width));
    EXPECT_EQ(image.height, UINT(height));
    EXPECT_EQ(image.depth, 1u);
    EXPECT_EQ(image.slicePitch, 0u);
    // Width 5 gives rows of 5 bytes for indices (pitch 8), 10 for 16 bits (12), 15 for 24 bits
    // (16) and 20 for 32 bits (20).
    const size_t rowBytes = indexed ? width : width * c.bitCount / 8;
    EXPECT_EQ(image.rowPitch, (rowBytes + 3) & ~size_t{3});
    // Only top-down rows of whole bytes are expected in place. Bottom-up rows and packed 1- or
    // 4-bit indices are expected in an owned copy.
    const bool inPlace = c.topDown && c.bitCount >= 8;
    EXPECT_EQ(bool(image.ownsPixels), !inPlace);
    if (inPlace) {
      // Pixels follow the file header (BMP only), the info header and the colour table. For
      // b8_v4_top_down as a BMP that is 14 + 108 + 1024 = 1146 bytes in.
      const size_t offset = (bmp ? 14 : 0) + c.headerSize + layout.colourTable.size();
      EXPECT_EQ(image.pixels, file.data() + offset);
    }
    for (int y = 0; y < height; ++y) EXPECT_EQ(Bytes(Row(image, y, rowBytes)), Bytes(expected[y])) << "row " << y;

    if (indexed) {
      ASSERT_NE(image.palette, nullptr);
      EXPECT_TRUE(image.ownsPalette);
      // The palette always has 256 entries, all with peFlags 255. Entries past the file's table
      // are opaque white, and table bytes are in blue, green, red order.
      for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = image.palette[i];
        if (i < (1 << c.bitCount)) {
          const uint8_t* t = &layout.colourTable[i * entrySize];
          EXPECT_TRUE(e.peRed == t[2] && e.peGreen == t[1] && e.peBlue == t[0] && e.peFlags == 255) << "entry " << i;
        } else {
          EXPECT_TRUE(e.peRed == 255 && e.peGreen == 255 && e.peBlue == 255 && e.peFlags == 255) << "entry " << i;
        }
      }
    } else {
      EXPECT_EQ(image.palette, nullptr);
    }

    // The header alone: the same description and nothing allocated.
    DecodedImage header;
    // With decoding off, the same format and pitch come back, but no pixels or palette.
    ASSERT_EQ(ReadOnly(header, file, bmp, FALSE), S_OK);
    EXPECT_EQ(header.format, c.format);
    EXPECT_EQ(header.rowPitch, image.rowPitch);
    EXPECT_EQ(header.pixels, nullptr);
    EXPECT_EQ(header.palette, nullptr);
  }
}

// BMP is tried first, the bare DIB (which has no magic) last, PNG after JPEG.
TEST(BmpReader, PlacesInTheOrderOfTrial) {
  // Both BMP and DIB readers must be present, so at least four readers are expected along with
  // JPEG and PNG.
  const std::span<const ImageReader> readers = GetImageReaders();
  ASSERT_GE(readers.size(), 4u);
  EXPECT_EQ(readers.front().fileFormat, UT_IFF_BMP);
  EXPECT_EQ(readers.back().fileFormat, UT_IFF_DIB);
  // Both positions start at size() to mean "not found". A missing PNG fails the assert; a missing
  // JPEG leaves jpeg at size(), which fails the order check.
  size_t jpeg = readers.size(), png = readers.size();
  for (size_t i = 0; i < readers.size(); ++i) {
    if (readers[i].fileFormat == UT_IFF_JPG) jpeg = i;
    if (readers[i].fileFormat == UT_IFF_PNG) png = i;
  }
  ASSERT_LT(png, readers.size());
  EXPECT_LT(jpeg, png);
}

// Load picks the reader itself, and the reported file format tells whether the 14-byte file header
// was present. Unset layout fields keep their defaults.
TEST(BmpReader, LoadTellsBmpFromBareDib) {
  DibLayout layout;
  layout.width = 2;
  layout.height = 2;
  layout.bits = StoreRows(Picture(2, 2, 3), false);
  for (bool bmp : {true, false}) {
    const std::vector<uint8_t> file = bmp ? MakeBmp(layout) : MakeDib(layout);
    DecodedImage image;
    UtImageInfo info;
    ASSERT_EQ(image.Load(file.data(), UINT(file.size()), &info, TRUE), S_OK);
    EXPECT_EQ(info.ImageFileFormat, bmp ? UT_IFF_BMP : UT_IFF_DIB);
    EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
    EXPECT_EQ(info.Width, 2u);
    EXPECT_EQ(info.Height, 2u);
  }
}

// The alpha test of 32-bit BI_RGB bitmaps, in both modes and both orientations; bit-field
// bitmaps keep the format their masks give.
TEST(BmpReader, FourthBytesDecideBetweenX8AndA8) {
  const struct {
    const char* name;
    // 0 is BI_RGB and 3 is BI_BITFIELDS.
    uint32_t compression;
    int setPixel;  // index of the pixel whose fourth byte is set, or -1
    D3DFORMAT format;
  } cases[] = {
      {"all zero", 0, -1, D3DFMT_X8R8G8B8},
      {"first pixel", 0, 0, D3DFMT_A8R8G8B8},
      {"last pixel", 0, 11, D3DFMT_A8R8G8B8},
      {"bit fields", 3, 11, D3DFMT_X8R8G8B8},
  };
  for (const auto& c : cases) {
    for (bool topDown : {false, true}) {
      // 4 × 3 pixels of 4 bytes with every fourth byte cleared, so the only non-zero alpha byte is
      // the one set below. Pixel 11 is the last.
      std::vector<uint8_t> bits(4 * 4 * 3, 0x40);
      for (size_t i = 3; i < bits.size(); i += 4) bits[i] = 0;
      if (c.setPixel >= 0) bits[4 * c.setPixel + 3] = 1;
      DibLayout layout;
      // The 56-byte header carries the masks. With an alpha mask of 0, the bit-field case stays
      // X8R8G8B8 despite a non-zero fourth byte.
      layout.headerSize = 56;
      layout.width = 4;
      layout.height = topDown ? -3 : 3;
      layout.bitCount = 32;
      layout.compression = c.compression;
      layout.masks = {0xFF0000, 0xFF00, 0xFF, 0};
      layout.bits = bits;
      const std::vector<uint8_t> file = MakeBmp(layout);
      // The format must be the same when only the header is read, so the fourth-byte scan happens
      // in both modes.
      for (BOOL decode : {TRUE, FALSE}) {
        DecodedImage image;
        ASSERT_EQ(ReadOnly(image, file, true, decode), S_OK) << c.name;
        EXPECT_EQ(image.format, c.format) << c.name << (topDown ? ", top-down" : ", bottom-up") << ", decode " << decode;
      }
    }
  }
}

// Each bit-field layout a format stores as it is, and the one read a byte later.
TEST(BmpReader, BitfieldMasksChooseTheirFormat) {
  const struct {
    uint16_t bits;
    // Masks in the header's order: red, green, blue, alpha.
    std::array<uint32_t, 4> masks;
    D3DFORMAT format;
  } cases[] = {
      {16, {0xE0, 0x1C, 0x3, 0xFF00}, D3DFMT_A8R3G3B2},
      {16, {0xF00, 0xF0, 0xF, 0xF000}, D3DFMT_A4R4G4B4},
      {16, {0xF00, 0xF0, 0xF, 0}, D3DFMT_X4R4G4B4},
      {16, {0xF800, 0x7E0, 0x1F, 0}, D3DFMT_R5G6B5},
      {16, {0x7C00, 0x3E0, 0x1F, 0}, D3DFMT_X1R5G5B5},
      {16, {0x7C00, 0x3E0, 0x1F, 0x8000}, D3DFMT_A1R5G5B5},
      {16, {0xFF, 0xFF, 0xFF, 0xFF00}, D3DFMT_A8L8},
      {16, {0xFFFF, 0xFFFF, 0xFFFF, 0}, D3DFMT_L16},
      {24, {0xFF0000, 0xFF00, 0xFF, 0}, D3DFMT_R8G8B8},
      {32, {0xFFFF, 0xFFFF0000, 0, 0}, D3DFMT_G16R16},
      {32, {0xFF0000, 0xFF00, 0xFF, 0}, D3DFMT_X8R8G8B8},
      {32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, D3DFMT_A8R8G8B8},
      {32, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}, D3DFMT_A2R10G10B10},
      {32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, D3DFMT_A8B8G8R8},
      {32, {0xFF, 0xFF00, 0xFF0000, 0}, D3DFMT_X8B8G8R8},
      {32, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}, D3DFMT_A2B10G10R10},
  };
  for (const auto& c : cases) {
    const std::vector<std::vector<uint8_t>> picture = Picture(3, 2, c.bits / 8);
    DibLayout layout;
    layout.headerSize = 56;
    layout.width = 3;
    layout.height = 2;
    layout.bitCount = c.bits;
    layout.compression = 3;
    layout.masks = c.masks;
    layout.bits = StoreRows(picture, false);
    const std::vector<uint8_t> file = MakeDib(layout);  // outlives the record, which may point into it
    DecodedImage image;
    ASSERT_EQ(ReadOnly(image, file, false), S_OK) << "format " << c.format;
    EXPECT_EQ(image.format, c.format);
    // The format matches the stored layout, so each row's bytes come out unchanged.
    for (int y = 0; y < 2; ++y) EXPECT_EQ(Row(image, y, picture[y].size()), picture[y]) << "format " << c.format;
  }

  // Blue, green, red in the upper three bytes: each pixel read one byte later, its X byte the
  // next pixel's first byte (the byte after the row for the last pixel).
  DibLayout layout;
  // A 52-byte header carries red, green and blue masks but no alpha mask.
  layout.headerSize = 52;
  layout.width = 2;
  layout.height = -1;
  layout.bitCount = 32;
  layout.compression = 3;
  layout.masks = {0xFF000000, 0xFF0000, 0xFF00, 0};
  // Pixel 0 is 0xB3B2B1A0 as a little-endian word, so red is B3, green B2 and blue B1. Read as
  // X8R8G8B8 starting one byte later, the row is the stored bytes shifted by one, ending with the
  // byte 0xEE after the row.
  layout.bits = {0xA0, 0xB1, 0xB2, 0xB3, 0xC0, 0xD1, 0xD2, 0xD3, 0xEE};
  const std::vector<uint8_t> file = MakeDib(layout);  // outlives the record, which may point into it
  DecodedImage image;
  ASSERT_EQ(ReadOnly(image, file, false), S_OK);
  EXPECT_EQ(image.format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(Bytes(Row(image, 0, 8)), Bytes({0xB1, 0xB2, 0xB3, 0xC0, 0xD1, 0xD2, 0xD3, 0xEE}));
}

// Masks that no format stores expand to four floats per pixel.
TEST(BmpReader, BitfieldsOutsideTheTableExpandToFloats) {
  const struct {
    const char* name;
    uint16_t bits;
    std::array<uint32_t, 4> masks;
    std::vector<uint32_t> values;
    std::vector<std::array<float, 4>> expected;
  } cases[] = {
      {"red in the low bits", 16, {0x1F, 0x7E0, 0xF800, 0}, {0x0000, 0xFFFF, 0x001F, 0x07E0 | 0x8000},
       {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 16.0f / 31, 1}}},
      {"alpha in the low bits", 32, {0xFF00, 0xFF0000, 0xFF000000, 0xFF}, {0x336699CC},
       {{0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 0xCC / 255.0f}}},
      {"no colour masks", 16, {0, 0, 0, 0xF}, {0xFFF7}, {{0, 0, 0, 7 / 15.0f}}},
      {"green only", 24, {0, 0xFFFF00, 0, 0}, {0x800000}, {{1, 0x8000 / 65535.0f, 1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int bytesPerPixel = c.bits / 8;
    std::vector<uint8_t> row;
    for (uint32_t v : c.values) {
      // Each value is stored little-endian in bytesPerPixel bytes.
      for (int b = 0; b < bytesPerPixel; ++b) row.push_back(uint8_t(v >> (8 * b)));
    }
    DibLayout layout;
    layout.headerSize = 56;
    layout.width = int32_t(c.values.size());
    layout.height = -1;
    layout.bitCount = c.bits;
    layout.compression = 3;
    layout.masks = c.masks;
    layout.bits = StoreRows({row}, true);
    const std::vector<uint8_t> file = MakeDib(layout);  // outlives the record, which may point into it
    DecodedImage image;
    ASSERT_EQ(ReadOnly(image, file, false), S_OK);
    EXPECT_EQ(image.format, D3DFMT_A32B32G32R32F);
    // Four 4-byte floats per pixel in red, green, blue, alpha order, with no row padding.
    EXPECT_EQ(image.rowPitch, 16 * c.values.size());
    EXPECT_TRUE(image.ownsPixels);  // never used in place, even top-down
    const float* out = static_cast<const float*>(image.pixels);
    for (size_t i = 0; i < c.values.size(); ++i) {
      for (int ch = 0; ch < 4; ++ch) EXPECT_FLOAT_EQ(out[4 * i + ch], c.expected[i][ch]) << "pixel " << i << " channel " << ch;
    }
  }
}

TEST(BmpReader, ShortAndCoreColourTables) {
  // Colours used 3 of 16: entries 3..255 opaque white, the pixels right after the three entries.
  DibLayout layout;
  layout.width = 4;
  layout.height = 1;
  layout.bitCount = 4;
  // With 3 colours used, the table is 3 × 4 = 12 bytes and the pixels follow it. Index 15 is still
  // stored as it is, even though the table has no entry 15.
  layout.coloursUsed = 3;
  layout.colourTable = ColourTable(3, 4);
  layout.bits = StoreRows({PackIndices({0, 1, 2, 15}, 4)}, false);
  const std::vector<uint8_t> shortTable = MakeBmp(layout);
  DecodedImage image;
  ASSERT_EQ(ReadOnly(image, shortTable, true), S_OK);
  EXPECT_EQ(Row(image, 0, 4), (std::vector<uint8_t>{0, 1, 2, 15}));
  // In a 4-byte entry, blue is at offset 0 and red at offset 2.
  EXPECT_EQ(image.palette[2].peRed, layout.colourTable[2 * 4 + 2]);
  EXPECT_EQ(image.palette[2].peBlue, layout.colourTable[2 * 4 + 0]);
  for (int i = 3; i < 256; ++i) {
    const PALETTEENTRY& e = image.palette[i];
    EXPECT_TRUE(e.peRed == 255 && e.peGreen == 255 && e.peBlue == 255 && e.peFlags == 255) << "entry " << i;
  }

  // A core header's 256 entries of 3 bytes: the pixels start 12 + 768 bytes in.
  DibLayout core;
  core.headerSize = 12;
  core.width = 2;
  core.height = -1;
  core.bitCount = 8;
  core.colourTable = ColourTable(256, 3);
  // Two indices plus two padding bytes make the 4-byte row.
  core.bits = {200, 7, 0, 0};
  const std::vector<uint8_t> file = MakeDib(core);
  DecodedImage coreImage;
  ASSERT_EQ(ReadOnly(coreImage, file, false), S_OK);
  // A top-down 8-bit image is used in place, after the 12-byte header and 256 × 3 table bytes.
  EXPECT_EQ(coreImage.pixels, file.data() + 12 + 768);
  EXPECT_EQ(Row(coreImage, 0, 2), (std::vector<uint8_t>{200, 7}));
  const uint8_t* t = &core.colourTable[200 * 3];
  EXPECT_EQ(coreImage.palette[200].peRed, t[2]);
  EXPECT_EQ(coreImage.palette[200].peGreen, t[1]);
  EXPECT_EQ(coreImage.palette[200].peBlue, t[0]);
}

// Run-length codes on a 6 x 3 image of 8-bit indices, coded bottom row first unless top-down.
struct RleCase {
  const char* name;
  uint32_t compression;  // 1 RLE8, 2 RLE4
  bool topDown;
  std::vector<uint8_t> codes;
  HRESULT result;
  std::vector<std::vector<uint8_t>> rows;  // expected output, top row first (on success)
};

// A count n > 0 repeats the next byte (RLE8) or alternates its two nibbles (RLE4) n times. 0,0
// ends a line, 0,1 ends the bitmap, 0,2,dx,dy moves, and 0,n starts an absolute run padded to an
// even byte count. In the first case, bottom-up, 3,9 and 3,8 fill the bottom row; 6,7 fills the
// middle; 2,5 then 0,3,1,2,3 plus one pad byte give the top row, leaving the last pixel 0.
const RleCase kRleCases[] = {
    {"rle8_runs_and_ends_of_line", 1, false,
     {3, 9, 3, 8, 0, 0, 6, 7, 0, 0, 2, 5, 0, 3, 1, 2, 3, 0, 0, 1},
     S_OK, {{5, 5, 1, 2, 3, 0}, {7, 7, 7, 7, 7, 7}, {9, 9, 9, 8, 8, 8}}},
    {"rle8_top_down", 1, true, {6, 4, 0, 0, 1, 1, 0, 1}, S_OK, {{4, 4, 4, 4, 4, 4}, {1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
    {"rle8_delta_moves_right_and_on", 1, false, {1, 3, 0, 2, 2, 1, 2, 6, 0, 1}, S_OK,
     {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 6, 6, 0}, {3, 0, 0, 0, 0, 0}}},
    {"rle8_absolute_run_padded_to_even", 1, true, {0, 3, 1, 2, 3, 0, 2, 9, 0, 1}, S_OK,
     {{1, 2, 3, 9, 9, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
    {"rle8_no_end_marker_but_every_row_ended", 1, true, {6, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 0}, S_OK,
     {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}}},
    {"rle8_codes_run_out", 1, true, {6, 1, 0, 0, 6, 2}, E_FAIL, {}},
    {"rle8_odd_byte_left", 1, true, {6, 1, 0}, E_FAIL, {}},
    {"rle8_delta_cut_short", 1, true, {0, 2, 1}, E_FAIL, {}},
    {"rle8_absolute_run_past_the_data", 1, true, {0, 5, 1, 2, 3}, E_FAIL, {}},
    {"rle8_delta_past_the_last_row_ends", 1, true, {2, 7, 0, 2, 0, 9}, S_OK,
     {{7, 7, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
    // A run longer than the row stops at the row's end, never running into the next row.
    {"rle8_runs_stop_at_row_end", 1, true, {4, 1, 200, 2, 0, 0, 0, 7, 1, 2, 3, 4, 5, 6, 7, 0, 0, 1}, S_OK,
     {{1, 1, 1, 1, 2, 2}, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}}},
    {"rle8_run_stops_at_the_image_end", 1, false, {0, 2, 4, 2, 255, 8, 0, 1}, S_OK,
     {{0, 0, 0, 0, 8, 8}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
    {"rle4_runs_alternate_nibbles", 2, true, {5, 0x12, 0, 0, 6, 0xAB, 0, 1}, S_OK,
     {{1, 2, 1, 2, 1, 0}, {0xA, 0xB, 0xA, 0xB, 0xA, 0xB}, {0, 0, 0, 0, 0, 0}}},
    // Five pixels in three bytes, padded to four before the next code.
    {"rle4_absolute_run_of_five", 2, true, {0, 5, 0x12, 0x34, 0x50, 0xFF, 1, 0x77, 0, 1}, S_OK,
     {{1, 2, 3, 4, 5, 7}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
    {"rle4_bottom_up", 2, false, {6, 0x9A, 0, 0, 0, 0, 2, 0x11, 0, 1}, S_OK,
     {{1, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {9, 0xA, 9, 0xA, 9, 0xA}}},
};

void PrintTo(const RleCase& c, std::ostream* os) { *os << c.name; }

class BmpRle : public testing::TestWithParam<RleCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, BmpRle, testing::ValuesIn(kRleCases),
                         [](const testing::TestParamInfo<RleCase>& info) { return std::string(info.param.name); });

TEST_P(BmpRle, ExpandsCodesIntoRows) {
  // Each case is read from a BMP carrying a full colour table, for 8-bit or 4-bit indices.
  const RleCase& c = GetParam();
  DibLayout layout;
  layout.width = 6;
  layout.height = c.topDown ? -3 : 3;
  layout.bitCount = c.compression == 1 ? 8 : 4;
  layout.compression = c.compression;
  layout.colourTable = ColourTable(1 << layout.bitCount, 4);
  layout.bits = c.codes;
  const std::vector<uint8_t> file = MakeBmp(layout);
  DecodedImage image;
  ASSERT_EQ(ReadOnly(image, file, true), c.result);
  // Run-length data is not measured before decoding: the header alone is accepted.
  DecodedImage header;
  // Codes that fail to decode are still accepted when only the header is read.
  EXPECT_EQ(ReadOnly(header, file, true, FALSE), S_OK);
  if (FAILED(c.result)) return;
  EXPECT_EQ(image.format, D3DFMT_P8);
  EXPECT_TRUE(image.ownsPixels);
  // Six one-byte indices padded to 8 bytes, always in an owned buffer.
  EXPECT_EQ(image.rowPitch, 8u);
  for (UINT y = 0; y < 3; ++y) EXPECT_EQ(Bytes(Row(image, y, 6)), Bytes(c.rows[y])) << "row " << y;
}

// Headers and data the reader must refuse, in both modes, as a BMP and as a bare DIB.
TEST(BmpReader, RefusesBadHeadersAndShortData) {
  // A valid 4 x 2, 8-bit image with a full table and 8 bytes of pixels (4-byte rows need no
  // padding). Each case changes only what it names.
  auto base = [] {
    DibLayout s;
    s.width = 4;
    s.height = 2;
    s.bitCount = 8;
    s.colourTable = ColourTable(256, 4);
    s.bits = std::vector<uint8_t>(8, 1);
    return s;
  };
  // The overflow cases: 0x40000001 pixels of 4 bytes exceed 32 bits in one row; 0x40000 bytes ×
  // 0x10000 rows is 2^34; 0x40000000 entries × 4 bytes is 2^32.
  const struct {
    const char* name;
    DibLayout layout;
  } cases[] = {
      {"width 0", [&] { DibLayout s = base(); s.width = 0; return s; }()},
      {"negative width", [&] { DibLayout s = base(); s.width = -4; return s; }()},
      {"height 0", [&] { DibLayout s = base(); s.height = 0; return s; }()},
      {"core header width 0", [&] { DibLayout s = base(); s.headerSize = 12; s.width = 0; s.colourTable = ColourTable(256, 3); return s; }()},
      {"planes 2", [&] { DibLayout s = base(); s.planes = 2; return s; }()},
      {"header size 20", [&] { DibLayout s = base(); s.headerSize = 20; return s; }()},
      {"compression 4", [&] { DibLayout s = base(); s.compression = 4; return s; }()},
      {"bit count 2", [&] { DibLayout s = base(); s.bitCount = 2; s.colourTable = ColourTable(4, 4); return s; }()},
      {"bit count 0", [&] { DibLayout s = base(); s.bitCount = 0; s.colourTable.clear(); return s; }()},
      {"bit fields of 8 bits", [&] { DibLayout s = base(); s.compression = 3; s.headerSize = 56; return s; }()},
      {"bit fields with a 40-byte header and masks after it",
       [&] { DibLayout s = base(); s.bitCount = 16; s.compression = 3; s.colourTable = {0, 0xF8, 0, 0, 0xE0, 7, 0, 0, 0x1F, 0, 0, 0}; return s; }()},
      {"colours used above what 4 bits index", [&] { DibLayout s = base(); s.bitCount = 4; s.coloursUsed = 17; s.colourTable = ColourTable(17, 4); s.bits = std::vector<uint8_t>(8, 0); return s; }()},
      {"colours used above what 8 bits index", [&] { DibLayout s = base(); s.coloursUsed = 300; s.colourTable = ColourTable(300, 4); return s; }()},
      {"colour table past the data", [&] { DibLayout s = base(); s.colourTable.resize(1000); s.bits.clear(); return s; }()},
      {"colour count whose table size overflows 32 bits", [&] { DibLayout s = base(); s.bitCount = 24; s.coloursUsed = 0x40000000; s.colourTable.clear(); s.bits = std::vector<uint8_t>(24, 0); return s; }()},
      {"pixels one byte short", [&] { DibLayout s = base(); s.bits.pop_back(); return s; }()},
      {"row size overflows 32 bits", [&] { DibLayout s = base(); s.bitCount = 32; s.colourTable.clear(); s.width = 0x40000001; s.height = 1; return s; }()},
      {"image size overflows 32 bits", [&] { DibLayout s = base(); s.bitCount = 32; s.colourTable.clear(); s.width = 0x10000; s.height = -0x10000; return s; }()},
      {"the lowest height", [&] { DibLayout s = base(); s.height = INT32_MIN; return s; }()},
      {"run-length header far larger than its codes could fill",
       [&] { DibLayout s = base(); s.compression = 1; s.width = 30000; s.height = 30000; s.bits = {0, 1}; return s; }()},
  };
  // Every case must fail four ways: as a BMP and as a DIB, with and without decoding.
  for (const auto& c : cases) {
    for (bool bmp : {true, false}) {
      const std::vector<uint8_t> file = bmp ? MakeBmp(c.layout) : MakeDib(c.layout);
      for (BOOL decode : {TRUE, FALSE}) {
        DecodedImage image;
        EXPECT_EQ(ReadOnly(image, file, bmp, decode), E_FAIL) << c.name << (bmp ? ", BMP" : ", DIB") << ", decode " << decode;
      }
    }
  }
}

// The file header has "BM" in bytes 0 and 1 and the little-endian file size from byte 2. Each
// broken copy changes one of these, or cuts the file below the 14-byte header.
TEST(BmpReader, FileHeaderChecks) {
  DibLayout layout;
  layout.width = 1;
  layout.height = 1;
  layout.bits = {1, 2, 3, 0};
  const std::vector<uint8_t> good = MakeBmp(layout);
  DecodedImage image;
  ASSERT_EQ(ReadOnly(image, good, true), S_OK);

  std::vector<uint8_t> sizeTooLarge = good;
  sizeTooLarge[2] = uint8_t(good.size() + 1);
  std::vector<uint8_t> notBm = good;
  notBm[1] = 'A';
  const std::vector<uint8_t> short13(good.begin(), good.begin() + 13);
  const std::vector<uint8_t>* refusedFiles[] = {&sizeTooLarge, &notBm, &short13};
  for (const std::vector<uint8_t>* file : refusedFiles) {
    DecodedImage refused;
    EXPECT_EQ(ReadOnly(refused, *file, true), E_FAIL) << (file == &notBm ? "no BM" : file == &short13 ? "13 bytes" : "file size too large");
  }
  // A file-size field below the real size is fine: only a larger one is refused.
  std::vector<uint8_t> sizeSmaller = good;
  // 20 is below the file's real size, which is accepted.
  sizeSmaller[2] = 20;
  DecodedImage smaller;
  EXPECT_EQ(ReadOnly(smaller, sizeSmaller, true), S_OK);
}

// A top-down image whose last row lacks its padding is still read, but copied: the record's rows
// of rowPitch bytes would reach past the data.
TEST(BmpReader, TopDownRowsWithoutTheLastPaddingAreCopied) {
  // 3 pixels of 3 bytes make 9-byte rows padded to 12. Dropping 3 bytes leaves 21, but two rows at
  // pitch 12 need 24, so the reader copies.
  DibLayout layout;
  layout.width = 3;
  layout.height = -2;
  layout.bitCount = 24;
  layout.bits = StoreRows(Picture(3, 2, 3), true);
  layout.bits.resize(layout.bits.size() - 3);
  const std::vector<uint8_t> file = MakeDib(layout);
  DecodedImage image;
  ASSERT_EQ(ReadOnly(image, file, false), S_OK);
  EXPECT_TRUE(image.ownsPixels);
  EXPECT_EQ(image.rowPitch, 12u);
  // Row 1, the last row, has its 9 pixel bytes intact even though its padding is missing.
  EXPECT_EQ(Row(image, 1, 9), Picture(3, 2, 3)[1]);
}

}  // namespace
