// ReadHdr: the header rules, the eight orientations, flat and both run-length scanline styles,
// the RGBE conversion with its half step, and the files that once made readers misbehave (sizes
// that wrap in 32 bits, repeat counts shifted by 32 bits, exposures of zero).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ut/image/decoded_image.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

std::string Rgbe(int r, int g, int b, int e) {
  return std::string{char(r), char(g), char(b), char(e)};
}

std::string File(const std::string& resolution, const std::string& scanlines,
                 const std::string& headerLines = "FORMAT=32-bit_rle_rgbe\n") {
  return "#?RADIANCE\n# made by the test\n" + headerLines + "\n" + resolution + "\n" + scanlines;
}

std::vector<float> Floats(const DecodedImage& image) {
  std::vector<float> out(size_t{image.width} * image.height * 4);
  std::memcpy(out.data(), image.pixels, out.size() * 4);
  return out;
}

// Loads `file`, which must be read as HDR.
void LoadHdr(const std::string& file, DecodedImage& image) {
  UtImageInfo info{};
  ASSERT_EQ(image.Load(file.data(), UINT(file.size()), &info, TRUE), S_OK);
  EXPECT_EQ(info.ImageFileFormat, UT_IFF_HDR);
  EXPECT_EQ(info.Format, D3DFMT_A32B32G32R32F);
  EXPECT_EQ(image.rowPitch, 16 * image.width);
  EXPECT_EQ(image.depth, 1u);
}

TEST(HdrReader, ConvertsRgbeWithTheHalfStepAndTheExposure) {
  struct Case {
    const char* name;
    std::string header;
    float divisor;
  } cases[] = {
      {"no exposure", "FORMAT=32-bit_rle_rgbe\n", 1.0f},
      {"two exposures of 2 multiply", "EXPOSURE=2\nFORMAT=32-bit_rle_rgbe\nEXPOSURE= \t2.0\n", 4.0f},
      {"xyze is read the same way", "FORMAT=32-bit_rle_xyze\nEXPOSURE=0.5\n", 0.5f},
      {"blanks after FORMAT=", "FORMAT= \t32-bit_rle_rgbe\n", 1.0f},
  };
  for (const Case& c : cases) {
    DecodedImage image;
    LoadHdr(File("-Y 1 +X 2", Rgbe(128, 64, 32, 129) + Rgbe(0, 255, 1, 0), c.header), image);
    if (HasFatalFailure()) return;
    const float tiny = 0x1p-136f;  // e = 0 is not special
    const std::vector<float> want = {1.00390625f / c.divisor, 0.50390625f / c.divisor, 0.25390625f / c.divisor, 1.0f,
                                     0.5f * tiny * (1.0f / c.divisor), 255.5f * tiny * (1.0f / c.divisor),
                                     1.5f * tiny * (1.0f / c.divisor), 1.0f};
    EXPECT_EQ(Floats(image), want) << c.name;
  }
}

// A 3 x 2 image stored in every orientation; a pixel's red mantissa is 10 x its scanline + its
// place in the scanline, so every image below is written out by hand.
TEST(HdrReader, EveryOrientation) {
  struct Case {
    const char* resolution;
    int scanlines, length;
    int rows[2][3];
  } cases[] = {
      {"-Y 2 +X 3", 2, 3, {{0, 1, 2}, {10, 11, 12}}},     {"-Y 2 -X 3", 2, 3, {{2, 1, 0}, {12, 11, 10}}},
      {"+Y 2 +X 3", 2, 3, {{10, 11, 12}, {0, 1, 2}}},     {"+Y 2 -X 3", 2, 3, {{12, 11, 10}, {2, 1, 0}}},
      {"+X 3 -Y 2", 3, 2, {{0, 10, 20}, {1, 11, 21}}},    {"+X 3 +Y 2", 3, 2, {{1, 11, 21}, {0, 10, 20}}},
      {"-X 3 -Y 2", 3, 2, {{20, 10, 0}, {21, 11, 1}}},    {"-X 3 +Y 2", 3, 2, {{21, 11, 1}, {20, 10, 0}}},
  };
  for (const Case& c : cases) {
    std::string data;
    for (int k = 0; k < c.scanlines; ++k)
      for (int i = 0; i < c.length; ++i) data += Rgbe(10 * k + i, 0, 0, 136);
    DecodedImage image;
    LoadHdr(File(c.resolution, data), image);
    if (HasFatalFailure()) return;
    ASSERT_EQ(image.width, 3u) << c.resolution;
    ASSERT_EQ(image.height, 2u) << c.resolution;
    const std::vector<float> got = Floats(image);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(got[4 * (3 * y + x)], c.rows[y][x] + 0.5f) << c.resolution << " row " << y << " column " << x;
      }
  }
}

// One 8-pixel scanline (pixels p0..p7) in the three storage styles decodes the same.
TEST(HdrReader, FlatAndBothRunLengthStylesAgree) {
  std::string pixels[8];
  for (int i = 0; i < 8; ++i) pixels[i] = i < 5 ? Rgbe(7, 7, 7, 130) : Rgbe(100 + i, 50, 20 + i, 128);
  std::string flat;
  for (const std::string& p : pixels) flat += p;
  // Old style: p0, then four more copies of it, then p5..p7.
  const std::string oldStyle = pixels[0] + Rgbe(1, 1, 1, 4) + pixels[5] + pixels[6] + pixels[7];
  // New style: each component as runs; red and blue a run of 5 then 3 literals.
  const std::string newStyle = Rgbe(2, 2, 0, 8) +                          //
                               Bytes({128 + 5, 7, 3, 105, 106, 107}) +     // red
                               Bytes({128 + 5, 7, 128 + 3, 50}) +           // green
                               Bytes({128 + 5, 7, 3, 25, 26, 27}) +         // blue
                               Bytes({5, 130, 130, 130, 130, 130, 128 + 3, 128});  // exponent
  DecodedImage reference;
  LoadHdr(File("-Y 1 +X 8", flat), reference);
  if (HasFatalFailure()) return;
  for (const std::string& data : {oldStyle, newStyle}) {
    DecodedImage image;
    LoadHdr(File("-Y 1 +X 8", data), image);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Floats(image), Floats(reference));
  }
}

// Repeat records of the old style: each one in a row counts 256 times more.
TEST(HdrReader, OldStyleRepeats) {
  const std::string p = Rgbe(9, 8, 7, 140), q = Rgbe(3, 3, 3, 140);
  DecodedImage three;
  LoadHdr(File("-Y 1 +X 5", p + Rgbe(1, 1, 1, 3) + q), three);
  if (HasFatalFailure()) return;
  std::vector<float> got = Floats(three);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(got[4 * i], 9.5f * 16) << "copy " << i;
  EXPECT_EQ(got[16], 3.5f * 16);

  // (1, 1, 1, 1) then (1, 1, 1, 1): one copy, then 256 more.
  DecodedImage many;
  LoadHdr(File("-Y 1 +X 259", p + Rgbe(1, 1, 1, 1) + Rgbe(1, 1, 1, 1) + q), many);
  if (HasFatalFailure()) return;
  got = Floats(many);
  for (int i = 0; i < 258; ++i) ASSERT_EQ(got[4 * i], 9.5f * 16) << "copy " << i;
  EXPECT_EQ(got[4 * 258], 3.5f * 16);
}



TEST(HdrReader, RefusedFiles) {
  const std::string pixel = Rgbe(1, 2, 3, 128);
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"no FORMAT line", File("-Y 1 +X 1", pixel, "EXPOSURE=1\n")},
      {"another FORMAT", File("-Y 1 +X 1", pixel, "FORMAT=32-bit_rle_rgbx\n")},
      {"EXPOSURE not a number", File("-Y 1 +X 1", pixel, "FORMAT=32-bit_rle_rgbe\nEXPOSURE=bright\n")},
      {"EXPOSURE of 0", File("-Y 1 +X 1", pixel, "FORMAT=32-bit_rle_rgbe\nEXPOSURE=0\n")},
      {"negative EXPOSURE", File("-Y 1 +X 1", pixel, "FORMAT=32-bit_rle_rgbe\nEXPOSURE=-2\n")},
      {"EXPOSURE product below the float range", File("-Y 1 +X 1", pixel, "FORMAT=32-bit_rle_rgbe\nEXPOSURE=1e-30\nEXPOSURE=1e-30\n")},
      {"no empty line", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n"},
      {"resolution line too short", File("-Y", pixel)},
      {"resolution with a bad sign", File("*Y 1 +X 1", pixel)},
      {"resolution with a bad letter", File("-Y 1 +Z 1", pixel)},
      {"resolution without a count", File("-Y +X 1", pixel)},
      {"a count beyond 32 bits", File("-Y 1 +X 4294967297", pixel)},
      {"width x height 0", File("-Y 0 +X 1", pixel)},
      {"flat scanline one byte short", File("-Y 1 +X 2", pixel + "\1\2\3")},
      {"old-style repeat passing the scanline", File("-Y 1 +X 3", pixel + Rgbe(1, 1, 1, 3))},
      // Five repeat records in a row would shift the fifth count by 32 bits.
      {"repeat shifted by 32 bits", File("-Y 1 +X 3", pixel + Rgbe(1, 1, 1, 0) + Rgbe(1, 1, 1, 0) + Rgbe(1, 1, 1, 0) +
                                                           Rgbe(1, 1, 1, 0) + Rgbe(1, 1, 1, 1) + pixel)},
      {"new-style length other than the width", File("-Y 1 +X 8", Rgbe(2, 2, 0, 9) + std::string(64, '\x81'))},
      {"new-style run passing the scanline", File("-Y 1 +X 8", Rgbe(2, 2, 0, 8) + Bytes({128 + 9, 1}) + std::string(64, '\0'))},
      {"new-style literals passing the end of the data", File("-Y 1 +X 8", Rgbe(2, 2, 0, 8) + Bytes({8, 1, 2}))},
      {"not a Radiance file", "#?RADIANC\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n" + pixel},
  };
  for (const Case& c : cases) {
    DecodedImage image;
    EXPECT_EQ(image.ReadHdr(c.file.data(), UINT(c.file.size())), E_FAIL) << c.name;
    EXPECT_EQ(image.pixels, nullptr) << c.name;
    DecodedImage loaded;
    EXPECT_EQ(loaded.Load(c.file.data(), UINT(c.file.size()), nullptr, TRUE), UTERR_INVALIDDATA) << c.name;
  }
}

// 16 x 268435457 pixels wrap to 16 in 32 bits, and 16 bytes each to 256: a reader computing
// in 32 bits passes its checks and writes gigabytes past a 256-byte buffer.
TEST(HdrReader, SizesThatWrapIn32BitsAreRefused) {
  std::string scanlines;
  for (int k = 0; k < 16; ++k) scanlines += Rgbe(1, 2, 3, 128) + Rgbe(1, 1, 1, 255) + Rgbe(1, 1, 1, 255);
  for (const char* resolution : {"-Y 16 +X 268435457", "+X 268435457 -Y 16"}) {
    const std::string file = File(resolution, scanlines);
    DecodedImage image;
    EXPECT_EQ(image.ReadHdr(file.data(), UINT(file.size())), E_FAIL) << resolution;
    EXPECT_EQ(image.pixels, nullptr) << resolution;
  }
}

TEST(HdrReader, HeaderVariants) {
  const std::string pixel = Rgbe(128, 128, 128, 129);
  const std::string files[] = {
      // Other writers sign their files "#?RGBE".
      "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n" + pixel,
      // A FORMAT line ended by CR LF: the line feed is read as the empty line that ends the header.
      "#?RADIANCE\r\nFORMAT=32-bit_rle_rgbe\r\n-Y 1 +X 1\n" + pixel,
      // Other lines, a comment, a SOFTWARE line and spare bytes after the pixels.
      "#?RADIANCE\nSOFTWARE=hand\nGAMMA=1\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n" + pixel + "spare",
  };
  for (const std::string& file : files) {
    DecodedImage image;
    LoadHdr(file, image);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Floats(image), (std::vector<float>{1.00390625f, 1.00390625f, 1.00390625f, 1.0f}));
  }
}

}  // namespace
