// ReadPng on files written by libpng: every colour type, bit depth, tRNS and interlace against
// the samples that went in; the palette with its tRNS alpha and gamma table; gamma chunks on
// colour pixels; header-only mode; damaged and oversized files.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ut/image/png_test_files.h"
#include "ut/image/decoded_image.h"
#include "ut/pixel/private_formats.h"

namespace {

// ReadPng takes only the bytes, so the mode (decode FALSE for header only), resource type and file
// format are set on the record first; a result here comes from the PNG reader alone.
HRESULT ReadPngOnly(DecodedImage& image, const std::vector<uint8_t>& file, BOOL decode = TRUE) {
  image.decodePixels = decode;
  image.resourceType = D3DRTYPE_TEXTURE;
  image.fileFormat = UT_IFF_PNG;
  return image.ReadPng(file.data(), UINT(file.size()));
}

// format is the layout kept in the record and publicFormat the one Load reports in UtImageInfo; in
// the table they differ only for the private 16-bit layouts, A16L16 reported as A8L8 and R16G16B16
// reported as R8G8B8.
struct PngCase {
  const char* name;
  int colourType;
  int bitDepth;
  bool withTrns;
  bool interlaced;
  D3DFORMAT format;
  D3DFORMAT publicFormat;
};

// Lets gtest name a case in failure messages instead of printing its raw bytes.
void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

constexpr int kGrey = PNG_COLOR_TYPE_GRAY, kRgb = PNG_COLOR_TYPE_RGB, kPalette = PNG_COLOR_TYPE_PALETTE,
              kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA, kRgba = PNG_COLOR_TYPE_RGB_ALPHA;

const PngCase kPngCases[] = {
    {"grey1", kGrey, 1, false, false, D3DFMT_L8, D3DFMT_L8},
    {"grey2_trns", kGrey, 2, true, false, D3DFMT_A8L8, D3DFMT_A8L8},
    {"grey2_trns_interlaced", kGrey, 2, true, true, D3DFMT_A8L8, D3DFMT_A8L8},
    {"grey4", kGrey, 4, false, false, D3DFMT_L8, D3DFMT_L8},
    {"grey8", kGrey, 8, false, false, D3DFMT_L8, D3DFMT_L8},
    {"grey8_trns", kGrey, 8, true, false, D3DFMT_A8L8, D3DFMT_A8L8},
    {"grey16", kGrey, 16, false, false, D3DFMT_L16, D3DFMT_L16},
    {"grey16_trns", kGrey, 16, true, true, UT_FMT_A16L16, D3DFMT_A8L8},
    {"rgb8", kRgb, 8, false, false, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
    {"rgb8_interlaced", kRgb, 8, false, true, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
    {"rgb8_trns", kRgb, 8, true, false, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
    {"rgb16", kRgb, 16, false, false, UT_FMT_R16G16B16, D3DFMT_R8G8B8},
    {"rgb16_trns", kRgb, 16, true, false, D3DFMT_A16B16G16R16, D3DFMT_A16B16G16R16},
    {"palette1", kPalette, 1, false, false, D3DFMT_P8, D3DFMT_P8},
    {"palette2_trns", kPalette, 2, true, false, D3DFMT_P8, D3DFMT_P8},
    {"palette4_interlaced", kPalette, 4, false, true, D3DFMT_P8, D3DFMT_P8},
    {"palette8_trns", kPalette, 8, true, false, D3DFMT_P8, D3DFMT_P8},
    {"grey_alpha8", kGreyAlpha, 8, false, false, D3DFMT_A8L8, D3DFMT_A8L8},
    {"grey_alpha16", kGreyAlpha, 16, false, true, UT_FMT_A16L16, D3DFMT_A8L8},
    {"rgba8", kRgba, 8, false, false, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
    {"rgba8_interlaced", kRgba, 8, false, true, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
    {"rgba16", kRgba, 16, false, false, D3DFMT_A16B16G16R16, D3DFMT_A16B16G16R16},
};

// The bytes one pixel must become, from the samples that went into the file.
std::vector<uint8_t> ExpectedPixel(const PngCase& c, const uint16_t* s, const PngLayout& layout) {
  std::vector<uint8_t> out;
  // 16-bit values are expected low byte first, though the file stores them big-endian.
  auto put16 = [&](uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  const int channels = PngChannels(c.colourType);
  bool transparent = false;
  // A pixel is transparent only when all its samples match the tRNS colour; it then gets alpha 0,
  // every other pixel full alpha, 255 or 0xFFFF.
  if (layout.transparent) {
    const png_color_16& t = *layout.transparent;
    transparent = channels == 1 ? s[0] == t.gray : s[0] == t.red && s[1] == t.green && s[2] == t.blue;
  }
  const uint8_t alpha8 = transparent ? 0 : 255;
  const uint32_t alpha16 = transparent ? 0 : 0xFFFF;
  switch (c.colourType) {
    case kPalette:
      out.push_back(uint8_t(s[0]));
      break;
    case kGrey:
      // Below 16 bits the grey is widened to a byte, as 2-bit 2 becoming 2 x 255 / 3 = 170, and
      // tRNS adds an alpha byte after it.
      if (c.bitDepth == 16) {
        put16(s[0]);
        if (c.withTrns) put16(alpha16);
      } else {
        out.push_back(uint8_t(s[0] * 255 / ((1 << c.bitDepth) - 1)));  // bits repeated to fill the byte
        if (c.withTrns) out.push_back(alpha8);
      }
      break;
    case kGreyAlpha:
      if (c.bitDepth == 16) {
        put16(s[0]);
        put16(s[1]);
      } else {
        out = {uint8_t(s[0]), uint8_t(s[1])};
      }
      break;
    // 8-bit RGB and RGBA come out blue, green, red, alpha; 16-bit RGB with tRNS and 16-bit RGBA
    // keep red first; 16-bit RGB without tRNS is blue first with no alpha.
    case kRgb:
      if (c.bitDepth == 8) {
        out = {uint8_t(s[2]), uint8_t(s[1]), uint8_t(s[0]), alpha8};
      } else if (c.withTrns) {
        for (int i = 0; i < 3; ++i) put16(s[i]);
        put16(alpha16);
      } else {
        for (int i = 2; i >= 0; --i) put16(s[i]);
      }
      break;
    case kRgba:
      if (c.bitDepth == 8) {
        out = {uint8_t(s[2]), uint8_t(s[1]), uint8_t(s[0]), uint8_t(s[3])};
      } else {
        for (int i = 0; i < 4; ++i) put16(s[i]);
      }
      break;
  }
  return out;
}

PngLayout LayoutFor(const PngCase& c) {
  PngLayout layout;
  // 13 pixels a row make rows end inside a byte at depths 2 and 4.
  layout.width = 13;
  layout.height = 9;
  layout.colourType = c.colourType;
  layout.bitDepth = c.bitDepth;
  layout.interlaced = c.interlaced;
  // The palette fills the index range at depth 1 (2 entries) and falls one short above it (3, 15,
  // 255), so even at depth 8 there is an entry past the palette, which must read as opaque white.
  const int paletteSize = c.colourType == kPalette ? (1 << c.bitDepth) - (c.bitDepth > 1 ? 1 : 0) : 0;
  // Palette samples stay below paletteSize, so every index names a real entry.
  layout.samples = PngTestSamples(layout, paletteSize);
  for (int i = 0; i < paletteSize; ++i) layout.palette.push_back({uint8_t(i * 5 + 1), uint8_t(200 - i), uint8_t(i * 11)});
  if (c.withTrns) {
    if (c.colourType == kPalette) {
      // Only entries 0 and 1 get tRNS alpha, 0 and 128; every other entry must read 255.
      layout.paletteAlpha = {0, 128};
    } else {
      // The first pixel's colour is the transparent one, so that some pixels match.
      png_color_16 t = {};
      if (c.colourType == kGrey) {
        t.gray = layout.samples[0];
      } else {
        t.red = layout.samples[0];
        t.green = layout.samples[1];
        t.blue = layout.samples[2];
      }
      layout.transparent = t;
    }
  }
  return layout;
}

class PngFiles : public testing::TestWithParam<PngCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, PngFiles, testing::ValuesIn(kPngCases),
                         [](const testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

TEST_P(PngFiles, DecodesTheSamplesThatWentIn) {
  const PngCase& c = GetParam();
  const PngLayout layout = LayoutFor(c);
  const std::vector<uint8_t> file = EncodePng(layout);

  DecodedImage image;
  UtImageInfo info;
  // Load rather than ReadPng, so the PNG must also be recognised from its bytes.
  ASSERT_EQ(image.Load(file.data(), UINT(file.size()), &info, TRUE), S_OK);
  EXPECT_EQ(info.ImageFileFormat, UT_IFF_PNG);
  EXPECT_EQ(image.format, c.format);
  EXPECT_EQ(info.Format, c.publicFormat);
  EXPECT_EQ(image.width, UINT(layout.width));
  EXPECT_EQ(image.height, UINT(layout.height));
  EXPECT_EQ(image.depth, 1u);
  EXPECT_EQ(image.slicePitch, 0u);
  EXPECT_TRUE(image.ownsPixels);

  const int channels = PngChannels(c.colourType);
  // Every pixel of a case expects the same byte count, so the first pixel's count serves for all.
  const size_t pixelBytes = ExpectedPixel(c, layout.samples.data(), layout).size();
  EXPECT_EQ(image.rowPitch, pixelBytes * layout.width);  // no alignment beyond libpng's row
  bool anyTransparent = false;
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      // Samples sit `channels` apart per pixel, rows top first, so pixel (x, y) starts at (y x
      // width + x) x channels.
      const uint16_t* s = &layout.samples[(size_t(y) * layout.width + x) * channels];
      const std::vector<uint8_t> expected = ExpectedPixel(c, s, layout);
      const BYTE* got = static_cast<const BYTE*>(image.pixels) + size_t(y) * image.rowPitch + x * pixelBytes;
      ASSERT_EQ(std::vector<uint8_t>(got, got + pixelBytes), expected) << "pixel (" << x << ", " << y << ")";
      // The last expected byte is the alpha, or for 16 bits its high byte, and it is 0 exactly
      // when the pixel is transparent.
      if (c.withTrns && c.colourType != kPalette) anyTransparent |= expected[pixelBytes - 1] == 0;
    }
  }
  if (c.withTrns && c.colourType != kPalette) {
    // Without a match the tRNS path would go unchecked; LayoutFor avoids that by taking the first
    // pixel's colour.
    EXPECT_TRUE(anyTransparent) << "the fixture has no transparent pixel";
  }

  if (c.format == D3DFMT_P8) {
    ASSERT_NE(image.palette, nullptr);
    EXPECT_TRUE(image.ownsPalette);
    // The record's palette must hold 256 entries: the file's colours with their tRNS alpha, then
    // opaque white.
    for (size_t i = 0; i < 256; ++i) {
      const PALETTEENTRY& e = image.palette[i];
      if (i < layout.palette.size()) {
        const uint8_t alpha = i < layout.paletteAlpha.size() ? layout.paletteAlpha[i] : uint8_t(255);
        EXPECT_TRUE(e.peRed == layout.palette[i].red && e.peGreen == layout.palette[i].green &&
                    e.peBlue == layout.palette[i].blue && e.peFlags == alpha)
            << "entry " << i;
      } else {
        EXPECT_TRUE(e.peRed == 255 && e.peGreen == 255 && e.peBlue == 255 && e.peFlags == 255) << "entry " << i;
      }
    }
  } else {
    EXPECT_EQ(image.palette, nullptr);
  }

  DecodedImage header;
  UtImageInfo headerInfo;
  // Header-only Load (FALSE) must find the same format and pitch without making pixels or a
  // palette.
  ASSERT_EQ(header.Load(file.data(), UINT(file.size()), &headerInfo, FALSE), S_OK);
  EXPECT_EQ(header.pixels, nullptr);
  EXPECT_EQ(header.palette, nullptr);
  EXPECT_EQ(header.format, c.format);
  EXPECT_EQ(header.rowPitch, image.rowPitch);
  EXPECT_EQ(headerInfo.Format, c.publicFormat);
}

// A 2 x 1 palette file of the colours 128 and 64 with the gamma chunks given.
std::vector<uint8_t> GammaPalettePng(double gamma, bool srgb) {
  PngLayout layout;
  layout.width = 2;
  layout.height = 1;
  layout.colourType = kPalette;
  layout.bitDepth = 8;
  // Index 0 names the entry holding 128 and 64, index 1 the one holding 1; the pixel bytes must
  // stay 0 and 1 whatever the gamma.
  layout.samples = {0, 1};
  layout.palette = {{128, 64, 0}, {255, 1, 200}};
  // Gamma 0 writes no gAMA chunk; with srgb and a gamma, both chunks go in, the sRGB one spliced
  // by hand.
  layout.gamma = gamma;
  layout.srgb = srgb;
  return EncodePng(layout);
}

// The palette goes through one gamma table: exponent 1 / (2.2 x file gamma) when only gAMA is
// given, none with sRGB or no chunk. libpng's own correction of its palette is not applied on top.
TEST(PngReader, PaletteGammaTable) {
  const struct {
    const char* name;
    double gamma;
    bool srgb;
    uint8_t red0, green0, green1;  // entry 0's red (128) and green (64), entry 1's green (1)
  } cases[] = {
      {"no chunk", 0, false, 128, 64, 1},
      {"sRGB", 0, true, 128, 64, 1},
      {"sRGB beside gAMA 1.0", 1.0, true, 128, 64, 1},
      {"gAMA 1/2.2", 0.45455, false, 128, 64, 1},
      // (128/255)^(1/2.2) x 255 = 186.4; (64/255)^(1/2.2) x 255 = 136.0; (1/255)^(1/2.2) x 255 = 20.9
      {"gAMA 1.0", 1.0, false, 186, 136, 21},
  };
  for (const auto& c : cases) {
    DecodedImage image;
    ASSERT_EQ(ReadPngOnly(image, GammaPalettePng(c.gamma, c.srgb)), S_OK) << c.name;
    EXPECT_EQ(image.palette[0].peRed, c.red0) << c.name;
    EXPECT_EQ(image.palette[0].peGreen, c.green0) << c.name;
    // 0 and 255 are fixed points of any power curve, so blue 0 and red 255 stay put in every case.
    EXPECT_EQ(image.palette[0].peBlue, 0) << c.name;
    EXPECT_EQ(image.palette[1].peRed, 255) << c.name;
    EXPECT_EQ(image.palette[1].peGreen, c.green1) << c.name;
    EXPECT_EQ(image.palette[0].peFlags, 255) << c.name;
    // Entry 2 lies past the 2-entry palette and stays opaque white.
    EXPECT_EQ(image.palette[2].peRed, 255) << c.name;
    EXPECT_EQ(std::memcmp(image.pixels, "\x00\x01", 2), 0) << c.name;
  }
}

// Colour pixels: libpng corrects them for a gAMA chunk without sRGB; an sRGB chunk, or a file
// gamma of 1/2.2 against the screen's 2.2, leaves them as stored.
TEST(PngReader, GammaOfColourPixels) {
  // gAMA 1.0 expects about 186.4 as in the palette test, with one step either way for libpng's own
  // rounding.
  const struct {
    const char* name;
    double gamma;
    bool srgb;
    int low, high;  // range of the decoded 128
  } cases[] = {
      {"no chunk", 0, false, 128, 128},
      {"sRGB", 1.0, true, 128, 128},
      {"gAMA 1/2.2", 0.45455, false, 128, 128},
      {"gAMA 1.0", 1.0, false, 185, 187},
  };
  for (const auto& c : cases) {
    PngLayout layout;
    layout.width = 1;
    layout.height = 1;
    // One RGB pixel read as 8-bit X8R8G8B8, so bytes 0 to 2 hold the channels and byte 3 the
    // filler.
    layout.samples = {128, 128, 128};
    layout.gamma = c.gamma;
    layout.srgb = c.srgb;
    DecodedImage image;
    ASSERT_EQ(ReadPngOnly(image, EncodePng(layout)), S_OK) << c.name;
    const BYTE* p = static_cast<const BYTE*>(image.pixels);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(p[i], c.low) << c.name;
      EXPECT_LE(p[i], c.high) << c.name;
    }
    EXPECT_EQ(p[3], 255) << c.name;
  }
}

// 31 x 17 RGB, enough image data to have bytes to cut and flip.
std::vector<uint8_t> SmallRgbPng() {
  PngLayout layout;
  layout.width = 31;
  layout.height = 17;
  layout.samples = PngTestSamples(layout);
  return EncodePng(layout);
}

// Offset of the first chunk of `type`, or 0.
size_t FindChunk(const std::vector<uint8_t>& file, const char* type) {
  // Chunks start after the 8-byte signature; each holds length, type, data and CRC, so the next
  // one starts 12 + length bytes on. 0 means not found, since no chunk can start there.
  for (size_t at = 8; at + 8 <= file.size();) {
    const uint32_t length = uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    if (std::memcmp(&file[at + 4], type, 4) == 0) return at;
    at += 12 + size_t(length);
  }
  return 0;
}

TEST(PngReader, DamagedFilesFail) {
  const std::vector<uint8_t> good = SmallRgbPng();
  const size_t idat = FindChunk(good, "IDAT");
  const size_t iend = FindChunk(good, "IEND");
  ASSERT_GT(idat, 0u);
  ASSERT_GT(iend, idat);

  // cut keeps the first n bytes; flip changes one bit of one byte, which breaks that chunk's CRC.
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  auto flip = [&](size_t at) {
    std::vector<uint8_t> f = good;
    f[at] ^= 0x40;
    return f;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    bool headerReads;  // the header alone can still be read
  } cases[] = {
      {"signature only", cut(8), false},
      {"cut inside IHDR", cut(20), false},
      {"cut after IHDR", cut(33), false},
      {"cut inside the image data", cut(idat + 8 + (iend - idat - 12) / 2), true},
      {"cut before the last image byte", cut(iend - 5), true},
      {"IHDR damaged (CRC)", flip(18), false},
      {"image data damaged (CRC)", flip(idat + 10), true},
      {"bad signature", flip(1), false},
  };
  for (const auto& c : cases) {
    DecodedImage image;
    EXPECT_EQ(ReadPngOnly(image, c.file), E_FAIL) << c.name;
    DecodedImage loaded;
    // Load with no info record must also refuse and leave no pixels.
    EXPECT_EQ(loaded.Load(c.file.data(), UINT(c.file.size()), nullptr, TRUE), UTERR_INVALIDDATA) << c.name;
    EXPECT_EQ(loaded.pixels, nullptr) << c.name;
    DecodedImage header;
    // Header-only reading must still succeed when the damage lies in the image data, and fail when
    // the file ends at or before the end of IHDR or breaks it.
    EXPECT_EQ(ReadPngOnly(header, c.file, FALSE), c.headerReads ? S_OK : E_FAIL) << c.name;
  }
}

// A header that declares far more pixels than the compressed bytes could hold is refused before
// anything is allocated, in both modes.
TEST(PngReader, RefusesSizesTheDataCannotHold) {
  const struct {
    const char* name;
    uint32_t width, height;
  } cases[] = {
      {"60000 x 60000 from a few bytes", 60000, 60000},
      {"row of 4 x 1000000 bytes, 1000000 rows", 1000000, 1000000},
  };
  std::vector<uint8_t> small = SmallRgbPng();
  for (const auto& c : cases) {
    // The IHDR of the small file, resized, with its CRC made right again.
    std::vector<uint8_t> file = small;
    // Width and height sit big-endian at 16 and 20; the CRC covers the 17 bytes of type and data
    // from 12 and is stored at 29.
    for (int i = 0; i < 4; ++i) {
      file[16 + i] = uint8_t(c.width >> (24 - 8 * i));
      file[20 + i] = uint8_t(c.height >> (24 - 8 * i));
    }
    const uint32_t crc = uint32_t(crc32(0, &file[12], 17));
    for (int i = 0; i < 4; ++i) file[29 + i] = uint8_t(crc >> (24 - 8 * i));
    // Both modes must refuse, so the check cannot depend on decoding having started.
    for (BOOL decode : {TRUE, FALSE}) {
      DecodedImage image;
      EXPECT_EQ(ReadPngOnly(image, file, decode), E_FAIL) << c.name << ", decode " << decode;
      EXPECT_EQ(image.pixels, nullptr) << c.name;
    }
  }
}

}  // namespace
