// ReadPpm and ReadPfm: headers, sample scaling and byte orders, through Load (which must pick
// them at their place in the order of trial) and directly (for the reader's own result); and
// files whose sizes once made readers allocate too much or write past their buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ut/image/decoded_image.h"

namespace {

// Each int becomes one byte, so sample bytes such as 10, 13 and 32, which would be whitespace in a
// header, and bytes above 127 go into the file exactly.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Copies width x height 32-bit pixels as one block, which matches the image only while rows are
// packed without padding, the 4 x width pitch the cases check.
std::vector<uint32_t> Pixels32(const DecodedImage& image) {
  std::vector<uint32_t> out(size_t{image.width} * image.height);
  std::memcpy(out.data(), image.pixels, out.size() * 4);
  return out;
}

// A refused case (accepted false) leaves size and pixels empty and unused; an accepted one lists
// X8R8G8B8 words, 0xFF then red, green, blue, rows top first.
struct PpmCase {
  const char* name;
  std::string file;
  bool accepted;
  UINT width, height;
  std::vector<uint32_t> pixels;
};

TEST(PpmReader, Cases) {
  // Samples are scaled by sample x 255 / maximum and truncated: with maximum 3, the samples 3 1 0
  // give 255, 85, 0 (0xFFFF5500); with maximum 10, 20 saturates to 255 and 5 gives 127.5, cut to
  // 127 (0x7F).
  const PpmCase cases[] = {
      {"P6, header ended by a line feed", "P6 2 1 255\n" + Bytes({1, 2, 3, 4, 5, 6}), true, 2, 1,
       {0xFF010203, 0xFF040506}},
      {"P6, header ended by CR LF", "P6 2 1 255\r\n" + Bytes({1, 2, 3, 250, 5, 6}), true, 2, 1,
       {0xFF010203, 0xFFFA0506}},
      {"P6, a sample byte that looks like whitespace", "P6 1 1 255\n" + Bytes({10, 13, 32}), true, 1, 1,
       {0xFF0A0D20}},
      {"P6 with comments between fields", "P6\n# made by hand\n2 1\n# max next\n255\n" + Bytes({9, 8, 7, 6, 5, 4}),
       true, 2, 1, {0xFF090807, 0xFF060504}},
      {"P6 with a small maximum", "P6 1 1 3\n" + Bytes({3, 1, 0}), true, 1, 1, {0xFFFF5500}},
      {"P6, 5 sample bytes for 2 pixels", "P6 2 1 255\n" + Bytes({1, 2, 3, 4, 5}), false, 0, 0, {}},
      {"16-bit P6", "P6 1 1 65535\n" + Bytes({1, 2, 3, 4, 5, 6}), false, 0, 0, {}},
      {"P3 with maximum 15", "P3 2 1 15\n15 7 0\n0 0 15\n", true, 2, 1, {0xFFFF7700, 0xFF0000FF}},
      {"P3, comments between samples, tabs", "P3\t1 2\t255 # c\n1 2 3 # pixel 0\n4\t5 6", true, 1, 2,
       {0xFF010203, 0xFF040506}},
      {"P3 with extra samples", "P3 1 1 255\n1 2 3 4 5 6 x", true, 1, 1, {0xFF010203}},
      {"P3 with missing samples", "P3 2 1 255\n1 2 3 4 5", false, 0, 0, {}},
      {"P3 sample above the maximum saturates", "P3 1 1 10\n20 5 0\n", true, 1, 1, {0xFFFF7F00}},
      {"P3 with a non-digit in a sample", "P3 1 1 255\n1 2x 3\n", false, 0, 0, {}},
      {"non-digit in the width", "P6 2a 1 255\n" + Bytes({1, 2, 3, 4, 5, 6}), false, 0, 0, {}},
      {"width 0", "P6 0 1 255\n" + Bytes({1, 2, 3}), false, 0, 0, {}},
      {"0 x 0", "P3 0 0 255\n", false, 0, 0, {}},
      {"maximum 0", "P3 1 1 0\n0 0 0\n", false, 0, 0, {}},
      {"a width beyond 32 bits is refused, not wrapped", "P3 4294967297 1 255\n1 2 3\n", false, 0, 0, {}},
      {"a signed width", "P3 -1 1 255\n1 2 3\n", false, 0, 0, {}},
      {"header without samples", "P6 1 1 255", false, 0, 0, {}},
      {"P5 is not read", "P5 1 1 255\n" + Bytes({1}), false, 0, 0, {}},
  };
  for (const PpmCase& c : cases) {
    DecodedImage image;
    UtImageInfo info{};
    // Load with TRUE decodes the pixels, so accepted cases compare samples and not only the
    // header.
    const HRESULT hr = image.Load(c.file.data(), UINT(c.file.size()), &info, TRUE);
    if (!c.accepted) {
      // A refusal must reach the caller of Load as UTERR_INVALIDDATA, and the direct ReadPpm call
      // pins it on the PPM reader itself, which answers E_FAIL.
      EXPECT_EQ(hr, UTERR_INVALIDDATA) << c.name;
      DecodedImage direct;
      EXPECT_EQ(direct.ReadPpm(c.file.data(), UINT(c.file.size())), E_FAIL) << c.name;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << c.name;
    // Every accepted PPM, P3 or P6 with any maximum, comes out as 8-bit X8R8G8B8 with an alpha
    // byte of 255.
    EXPECT_EQ(info.ImageFileFormat, UT_IFF_PPM) << c.name;
    EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8) << c.name;
    ASSERT_EQ(image.width, c.width) << c.name;
    ASSERT_EQ(image.height, c.height) << c.name;
    EXPECT_EQ(image.rowPitch, 4 * c.width) << c.name;
    EXPECT_EQ(image.depth, 1u) << c.name;
    EXPECT_EQ(Pixels32(image), c.pixels) << c.name;
  }
}

// A header that asks for more than the rest of the file can fill is refused before any buffer is
// made: a failing reader leaves its buffer in the record, so none must be there.
TEST(PpmReader, AllocatesOnlyWhatTheBytesCanFill) {
  // The first two ask for far more pixels than the few sample bytes after the header could fill;
  // the third asks for a buffer whose byte count, 4 x 65536 x 16384 = 2^32, wraps to 0 in 32 bits.
  const std::string files[] = {
      "P3 30000 30000 255\n1 2 3\n",  // 3.6 GB asked for by a 20-byte header
      "P6 30000 30000 255\n" + Bytes({1, 2, 3}),
      "P3 65536 16384 255\n1 2 3\n",  // 4 x 65536 x 16384 overflows 32 bits
  };
  for (const std::string& file : files) {
    DecodedImage image;
    EXPECT_EQ(image.ReadPpm(file.data(), UINT(file.size())), E_FAIL) << file.substr(0, 20);
    EXPECT_EQ(image.pixels, nullptr) << file.substr(0, 20);
  }
}

// Each float's bits go out as they sit in memory, byte-swapped when bigEndian; on a little-endian
// host this gives the two byte orders that the sign of a PFM scale chooses between.
std::string FloatBytes(std::initializer_list<float> values, bool bigEndian) {
  std::string s;
  for (float v : values) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    if (bigEndian) bits = __builtin_bswap32(bits);
    s.append(reinterpret_cast<const char*>(&bits), 4);
  }
  return s;
}

struct PfmCase {
  const char* name;
  std::string file;
  // Refused cases leave size and pixels empty; for accepted ones both PF colour and Pf grey files
  // are expected as A32B32G32R32F with alpha 1.
  bool accepted;
  UINT width, height;
  std::vector<float> pixels;  // rows top first, 4 floats a pixel
};

TEST(PfmReader, Cases) {
  // Only a negative scale means little-endian; 0, -0.0 and nan are not below 0 and read big-endian
  // like a positive scale. Rows are stored bottom first, so in the 1 x 2 case the file's first
  // pixel, 1 0 0, becomes the bottom row and the output starts 0 0 1.
  const PfmCase cases[] = {
      {"colour, little-endian", "PF\n1 1\n-1.0\n" + FloatBytes({1.5f, -2.0f, 3e9f}, false), true, 1, 1,
       {1.5f, -2.0f, 3e9f, 1.0f}},
      {"colour, big-endian", "PF\n1 1\n1.0\n" + FloatBytes({1.5f, -2.0f, 0.25f}, true), true, 1, 1,
       {1.5f, -2.0f, 0.25f, 1.0f}},
      {"scale 0 is big-endian", "PF\n1 1\n0\n" + FloatBytes({1, 2, 3}, true), true, 1, 1, {1, 2, 3, 1}},
      {"scale -0.0 is big-endian", "PF\n1 1\n-0.0\n" + FloatBytes({1, 2, 3}, true), true, 1, 1, {1, 2, 3, 1}},
      {"scale nan is big-endian", "PF\n1 1\nnan\n" + FloatBytes({1, 2, 3}, true), true, 1, 1, {1, 2, 3, 1}},
      {"the magnitude of the scale is not applied", "Pf\n1 1\n-4.0\n" + FloatBytes({0.5f}, false), true, 1, 1,
       {0.5f, 0.5f, 0.5f, 1.0f}},
      {"grey, big-endian, 2 x 1", "Pf\n2 1\n+1\n" + FloatBytes({0.25f, 7.0f}, true), true, 2, 1,
       {0.25f, 0.25f, 0.25f, 1, 7, 7, 7, 1}},
      {"rows bottom first", "PF\n1 2\n-1\n" + FloatBytes({1, 0, 0, 0, 0, 1}, false), true, 1, 2,
       {0, 0, 1, 1, 1, 0, 0, 1}},
      {"spare bytes after the samples", "Pf\n1 1\n-1\n" + FloatBytes({2, 3}, false), true, 1, 1, {2, 2, 2, 1}},
      {"spaces around the numbers", "Pf\n 1  1 \n -1 \n" + FloatBytes({2}, false), true, 1, 1, {2, 2, 2, 1}},
      {"a third item on the size line", "PF\n1 1 1\n-1\n" + FloatBytes({1, 2, 3}, false), false, 0, 0, {}},
      {"one item on the size line", "PF\n1\n-1\n" + FloatBytes({1, 2, 3}, false), false, 0, 0, {}},
      {"empty size line", "PF\n\n1 1\n-1\n" + FloatBytes({1, 2, 3}, false), false, 0, 0, {}},
      {"scale not a number", "PF\n1 1\nlittle\n" + FloatBytes({1, 2, 3}, false), false, 0, 0, {}},
      {"scale with a second item", "PF\n1 1\n-1 x\n" + FloatBytes({1, 2, 3}, false), false, 0, 0, {}},
      {"no scale line", "PF\n1 1\n", false, 0, 0, {}},
      {"one float short", "PF\n1 1\n-1\n" + FloatBytes({1, 2}, false), false, 0, 0, {}},
      {"0 x 0", "PF\n0 0\n-1\n" + FloatBytes({1, 2, 3}, false), false, 0, 0, {}},
      {"a size beyond 32 bits is refused, not wrapped", "Pf\n4294967296 1\n-1\n" + FloatBytes({1}, false), false,
       0, 0, {}},
      {"no line feed after the magic", "PF 1 1\n-1\n" + FloatBytes({1, 2, 3}, false), false, 0, 0, {}},
  };
  for (const PfmCase& c : cases) {
    DecodedImage image;
    UtImageInfo info{};
    const HRESULT hr = image.Load(c.file.data(), UINT(c.file.size()), &info, TRUE);
    if (!c.accepted) {
      // The same two checks as for PPM: through Load, then ReadPfm alone for the reader's own
      // E_FAIL.
      EXPECT_EQ(hr, UTERR_INVALIDDATA) << c.name;
      DecodedImage direct;
      EXPECT_EQ(direct.ReadPfm(c.file.data(), UINT(c.file.size())), E_FAIL) << c.name;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << c.name;
    EXPECT_EQ(info.ImageFileFormat, UT_IFF_PFM) << c.name;
    // Grey Pf files are widened to the same format, with the grey value copied to red, green and
    // blue.
    EXPECT_EQ(info.Format, D3DFMT_A32B32G32R32F) << c.name;
    ASSERT_EQ(image.width, c.width) << c.name;
    ASSERT_EQ(image.height, c.height) << c.name;
    // Four 4-byte floats make 16 bytes a pixel, so the block copy below reads whole rows with no
    // padding.
    EXPECT_EQ(image.rowPitch, 16 * c.width) << c.name;
    std::vector<float> got(c.pixels.size());
    std::memcpy(got.data(), image.pixels, got.size() * 4);
    EXPECT_EQ(got, c.pixels) << c.name;
  }
}

// Sizes whose products wrap in 32 bits: the wrapped sample count passes a 32-bit length check
// and the wrapped buffer is tiny, so a reader computing in 32 bits writes far past it.
TEST(PfmReader, SizesThatWrapIn32BitsAreRefused) {
  // The bytes after each header cover the wrapped count, exactly 192 for the first file and more
  // than the wrapped 0 for the second, so a size check done in 32 bits would pass and only a wider
  // one refuses.
  const std::string files[] = {
      // 268435457 x 16 pixels: 16 x that is 2^36 + 256; the colour samples 2^32 x 12 + 192.
      "PF\n268435457 16\n-1\n" + std::string(192, '\0'),
      // 2^30 x 4 grey pixels: 16 bytes each wraps to 0, the sample bytes too.
      "Pf\n1073741824 4\n-1\n" + std::string(64, '\0'),
  };
  for (const std::string& file : files) {
    DecodedImage image;
    EXPECT_EQ(image.ReadPfm(file.data(), UINT(file.size())), E_FAIL) << file.substr(0, 16);
    // A null buffer shows the refusal came before any allocation, not after a wrapped buffer was
    // made.
    EXPECT_EQ(image.pixels, nullptr);
  }
}

}  // namespace
