// The pair formats against a double-precision BT.601 reference (studio range: luma 16..235,
// chroma 16..240), within one code value; the RGB pairs exactly. Regions that cut a pair at
// either end, the row cache and its write-back, and the colour key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/ut/pixel/codec_test_support.h"
#include "ut/pixel/pair_pixel_codec.h"

namespace {

struct PairFormat {
  D3DFORMAT format;
  const char* name;
  bool yCbCr;
  int ownByte[2];   // byte of pixel 0's and pixel 1's own value (luma or green)
  int sharedByte[2];  // byte of the first and second shared value (Cb, Cr or red, blue)
};

const PairFormat kPairFormats[] = {
    {D3DFMT_YUY2, "YUY2", true, {0, 2}, {1, 3}},
    {D3DFMT_UYVY, "UYVY", true, {1, 3}, {0, 2}},
    {D3DFMT_R8G8_B8G8, "RGBG", false, {0, 2}, {1, 3}},
    {D3DFMT_G8R8_G8B8, "GRGB", false, {1, 3}, {0, 2}},
};

// The four bytes of one pair.
std::vector<uint8_t> Pack(const PairFormat& f, int own0, int own1, int shared0, int shared1) {
  std::vector<uint8_t> b(4);
  b[f.ownByte[0]] = uint8_t(own0);
  b[f.ownByte[1]] = uint8_t(own1);
  b[f.sharedByte[0]] = uint8_t(shared0);
  b[f.sharedByte[1]] = uint8_t(shared1);
  return b;
}

// BT.601 in double precision, 0..1 clamped.
struct Rgb {
  double r, g, b;
};

Rgb ReferenceDecode(int y, int cb, int cr) {
  const double l = (y - 16) / 219.0, u = (cb - 128) / 224.0, v = (cr - 128) / 224.0;
  auto clamp = [](double x) { return std::clamp(x, 0.0, 1.0); };
  return {clamp(l + 1.402 * v), clamp(l - 0.344136 * u - 0.714136 * v), clamp(l + 1.772 * u)};
}

int Code(double x) { return std::clamp(int(std::lround(x)), 0, 255); }
int ReferenceLuma(const UtColor& c) { return Code(16 + 219 * (0.299 * c.r + 0.587 * c.g + 0.114 * c.b)); }
int ReferenceCb(const UtColor& c) { return Code(128 + 224 * (-0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b)); }
int ReferenceCr(const UtColor& c) { return Code(128 + 224 * (0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b)); }

std::unique_ptr<PixelCodec> Codec(std::vector<uint8_t>& bytes, D3DFORMAT format, UINT width, UINT height,
                                  UINT left, UINT right, UINT rowPitch) {
  PixelBlockDesc desc = MakeBlock(bytes.data(), format, rowPitch, width, height);
  desc.region.Left = left;
  desc.region.Right = right;
  return CreatePixelCodec(desc);
}

TEST(PairPixelCodec, FactoryMakesTheFourClasses) {
  std::vector<uint8_t> bytes(16);
  const UINT shifts[][2] = {{0, 8}, {8, 0}, {0, 8}, {8, 0}};
  for (size_t i = 0; i < std::size(kPairFormats); ++i) {
    std::unique_ptr<PixelCodec> codec = CreatePixelCodec(MakeBlock(bytes.data(), kPairFormats[i].format, 8, 4));
    ASSERT_NE(codec, nullptr) << kPairFormats[i].name;
    auto* pair = dynamic_cast<PairPixelCodec*>(codec.get());
    ASSERT_NE(pair, nullptr) << kPairFormats[i].name;
    EXPECT_FALSE(pair->byteAddressable);
    EXPECT_EQ(pair->bytesPerPixel, 0u);
    EXPECT_EQ(pair->kind, PIXEL_KIND_UNORM);
    EXPECT_EQ(pair->lumaShift, shifts[i][0]) << kPairFormats[i].name;
    EXPECT_EQ(pair->chromaShift, shifts[i][1]) << kPairFormats[i].name;
  }
}

// Every luma, Cb and Cr on a grid, in both byte orders; the two pixels of a pair have different
// luma and the chroma bytes differ, so a swap of Cb and Cr, of the pixels or of the shifts shows.
TEST(PairPixelCodec, YCbCrDecodeFollowsTheReference) {
  for (const PairFormat& f : kPairFormats) {
    if (!f.yCbCr) continue;
    for (int y = 0; y < 256; y += 5)
      for (int cb = 0; cb < 256; cb += 17)
        for (int cr = 3; cr < 256; cr += 19) {
          const int y1 = 255 - y;
          std::vector<uint8_t> bytes = Pack(f, y, y1, cb, cr);
          auto codec = Codec(bytes, f.format, 2, 1, 0, 2, 4);
          UtColor out[2];
          ASSERT_EQ(codec->DecodeRow(0, 0, out), S_OK);
          const Rgb ref[2] = {ReferenceDecode(y, cb, cr), ReferenceDecode(y1, cb, cr)};
          for (int i = 0; i < 2; ++i) {
            const double got[3] = {out[i].r, out[i].g, out[i].b}, want[3] = {ref[i].r, ref[i].g, ref[i].b};
            for (int c = 0; c < 3; ++c) {
              ASSERT_NEAR(got[c], want[c], 1.0 / 255) << f.name << " Y " << (i ? y1 : y) << " Cb " << cb << " Cr " << cr
                                                       << " pixel " << i << " channel " << c;
            }
            ASSERT_EQ(out[i].a, 1.0f);
          }
        }
  }
}

// Random colours encoded pair by pair: each luma from its own pixel, Cb and Cr from the first
// pixel of the pair, each within one code of the rounded reference (the stored truncation moves
// small negative sums up by at most one).
TEST(PairPixelCodec, YCbCrEncodeFollowsTheReference) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (const PairFormat& f : kPairFormats) {
    if (!f.yCbCr) continue;
    constexpr UINT kWidth = 64;
    std::vector<UtColor> colours(kWidth);
    for (UtColor& c : colours) c = UtColor(unit(random), unit(random), unit(random), 1.0f);
    colours[0] = UtColor(1, 0, 0, 1);  // pure red and blue: Cr and Cb at their extremes
    colours[2] = UtColor(0, 0, 1, 1);
    std::vector<uint8_t> bytes(kWidth * 2, 0xCD);
    {
      auto codec = Codec(bytes, f.format, kWidth, 1, 0, kWidth, kWidth * 2);
      std::vector<UtColor> in = colours;
      ASSERT_EQ(codec->EncodeRow(0, 0, in.data()), S_OK);
    }
    for (UINT p = 0; p < kWidth / 2; ++p) {
      const uint8_t* pair = &bytes[4 * p];
      const UtColor& c0 = colours[2 * p];
      const UtColor& c1 = colours[2 * p + 1];
      EXPECT_NEAR(pair[f.ownByte[0]], ReferenceLuma(c0), 1) << f.name << " pair " << p;
      EXPECT_NEAR(pair[f.ownByte[1]], ReferenceLuma(c1), 1) << f.name << " pair " << p;
      EXPECT_NEAR(pair[f.sharedByte[0]], ReferenceCb(c0), 1) << f.name << " pair " << p;
      EXPECT_NEAR(pair[f.sharedByte[1]], ReferenceCr(c0), 1) << f.name << " pair " << p;
    }
  }
}

TEST(PairPixelCodec, KnownYuy2Values) {
  std::vector<uint8_t> bytes = {235, 128, 16, 128};
  auto codec = Codec(bytes, D3DFMT_YUY2, 2, 1, 0, 2, 4);
  UtColor out[2];
  ASSERT_EQ(codec->DecodeRow(0, 0, out), S_OK);
  for (float v : {out[0].r, out[0].g, out[0].b}) EXPECT_NEAR(v, 1.0f, 1e-7f);
  EXPECT_EQ(out[0].r, 219 * 0.00456621f);
  EXPECT_TRUE(SameBits(out[1], UtColor(0, 0, 0, 1))) << ColorText(out[1]);

  UtColor white[2] = {UtColor(1, 1, 1, 1), UtColor(1, 1, 1, 1)};
  ASSERT_EQ(codec->EncodeRow(0, 0, white), S_OK);
  codec.reset();  // the destructor writes the row
  EXPECT_EQ(HexBytes(bytes.data(), 4), "eb 80 eb 80");
}

TEST(PairPixelCodec, RgbPairsAreExact) {
  for (const PairFormat& f : kPairFormats) {
    if (f.yCbCr) continue;
    std::vector<uint8_t> bytes = Pack(f, 10, 200, 51, 255);
    auto codec = Codec(bytes, f.format, 2, 1, 0, 2, 4);
    UtColor out[2];
    ASSERT_EQ(codec->DecodeRow(0, 0, out), S_OK);
    EXPECT_TRUE(SameBits(out[0], UtColor(51 * 0.003921569f, 10 * 0.003921569f, 1.0f, 1))) << f.name << ColorText(out[0]);
    EXPECT_TRUE(SameBits(out[1], UtColor(51 * 0.003921569f, 200 * 0.003921569f, 1.0f, 1))) << f.name << ColorText(out[1]);
    // Red and blue from the first pixel only; out-of-range values clamp.
    UtColor in[2] = {UtColor(0.2f, 0.5f, 1.5f, 1), UtColor(0.9f, -0.3f, 0.0f, 1)};
    ASSERT_EQ(codec->EncodeRow(0, 0, in), S_OK);
    codec.reset();
    EXPECT_EQ(bytes, Pack(f, 128, 0, 51, 255)) << f.name << ": " << HexBytes(bytes.data(), 4);
  }
}

// Regions that cut a pair: the untouched pixel keeps its stored luma (green), the pair's
// shared values come from its first pixel, and pixels outside the pairs are not written.
TEST(PairPixelCodec, RegionsCuttingAPairKeepTheUntouchedHalf) {
  struct Case {
    const char* name;
    UINT left, right;
  } cases[] = {{"odd start", 1, 4}, {"odd end", 2, 5}, {"both odd", 1, 5}, {"single odd pixel", 3, 4}};
  for (const PairFormat& f : kPairFormats) {
    for (const Case& c : cases) {
      // Three pairs, a grey ramp of distinct luma with neutral chroma (for RGB: red 80, blue 160).
      std::vector<uint8_t> bytes;
      const int shared0 = f.yCbCr ? 128 : 80, shared1 = f.yCbCr ? 128 : 160;
      const int own[6] = {40, 60, 90, 110, 150, 170};
      for (int p = 0; p < 3; ++p) {
        const std::vector<uint8_t> pair = Pack(f, own[2 * p], own[2 * p + 1], shared0, shared1);
        bytes.insert(bytes.end(), pair.begin(), pair.end());
      }
      const std::vector<uint8_t> before = bytes;
      const UINT width = c.right - c.left;
      std::vector<UtColor> in(width, UtColor(1.0f, 1.0f, 0.0f, 1.0f));  // yellow
      {
        auto codec = Codec(bytes, f.format, 6, 1, c.left, c.right, 12);
        ASSERT_EQ(codec->EncodeRow(0, 0, in.data()), S_OK) << f.name << " " << c.name;
      }
      const UtColor yellow(1.0f, 1.0f, 0.0f, 1.0f);
      for (UINT x = 0; x < 6; ++x) {
        const UINT p = x / 2;
        const uint8_t* pair = &bytes[4 * p];
        const bool written = x >= c.left && x < c.right;
        const bool pairTouched = 2 * p + 1 >= c.left && 2 * p < c.right;
        const int ownNow = pair[f.ownByte[x % 2]];
        const int expected = written ? (f.yCbCr ? ReferenceLuma(yellow) : 255) : own[x];
        EXPECT_NEAR(ownNow, expected, 1) << f.name << " " << c.name << " pixel " << x;
        if (!pairTouched) {
          EXPECT_TRUE(std::equal(pair, pair + 4, &before[4 * p])) << f.name << " " << c.name << " pair " << p;
          continue;
        }
        if (x % 2) continue;
        // The pair's shared values follow its first pixel: yellow when written, else its grey.
        const int s0 = pair[f.sharedByte[0]], s1 = pair[f.sharedByte[1]];
        if (written) {
          EXPECT_NEAR(s0, f.yCbCr ? ReferenceCb(yellow) : 255, 1) << f.name << " " << c.name << " pair " << p;
          EXPECT_NEAR(s1, f.yCbCr ? ReferenceCr(yellow) : 0, 1) << f.name << " " << c.name << " pair " << p;
        } else {
          EXPECT_NEAR(s0, shared0, 1) << f.name << " " << c.name << " pair " << p;
          EXPECT_NEAR(s1, shared1, 1) << f.name << " " << c.name << " pair " << p;
        }
      }
    }
  }
}

// The cache: a decode of the row just encoded returns the colours before packing; the row goes
// to memory when another row is selected, and the last one when the codec is destroyed.
TEST(PairPixelCodec, RowCacheWritesBackOnRowChangeAndDestruction) {
  std::vector<uint8_t> bytes(2 * 8, 0);  // 2 x 2 pixels of YUY2, pitch 8
  auto codec = Codec(bytes, D3DFMT_YUY2, 2, 2, 0, 2, 8);
  UtColor row[2] = {UtColor(0.3f, 0.6f, 0.9f, 0.5f), UtColor(0.1f, 0.2f, 0.3f, 0.25f)};
  ASSERT_EQ(codec->EncodeRow(0, 0, row), S_OK);
  EXPECT_EQ(HexBytes(bytes.data(), 4), "00 00 00 00");  // not yet in memory
  UtColor back[2];
  ASSERT_EQ(codec->DecodeRow(0, 0, back), S_OK);
  EXPECT_TRUE(SameBits(back[0], UtColor(0.3f, 0.6f, 0.9f, 0.5f))) << ColorText(back[0]);
  UtColor second[2] = {UtColor(1, 1, 1, 1), UtColor(0, 0, 0, 1)};
  ASSERT_EQ(codec->EncodeRow(1, 0, second), S_OK);
  EXPECT_NE(HexBytes(bytes.data(), 4), "00 00 00 00");  // row 0 flushed by the change of row
  EXPECT_EQ(HexBytes(bytes.data() + 8, 4), "00 00 00 00");
  codec.reset();
  EXPECT_EQ(HexBytes(bytes.data() + 8, 4), "eb 80 10 80");
}

// The colour key is compared with the key's bytes times 1/255, unquantised.
TEST(PairPixelCodec, ColourKeyStaysTheKeysBytes) {
  std::vector<uint8_t> bytes = {0x10, 0x80, 0xEB, 0x80};
  BlockOptions options;
  options.colorKey = 0xFF102030;
  auto codec = CreatePixelCodec(MakeBlock(bytes.data(), D3DFMT_YUY2, 4, 2, 1, 1, 0, options));
  ASSERT_NE(codec, nullptr);
  EXPECT_TRUE(SameBits(codec->keyColor, UtColor(0x10 * 0.003921569f, 0x20 * 0.003921569f, 0x30 * 0.003921569f, 1.0f)))
      << ColorText(codec->keyColor);
  EXPECT_EQ(HexBytes(bytes.data(), 4), "10 80 eb 80");  // nothing written
  // A key of black with alpha 1 removes the black pixel.
  options.colorKey = 0xFF000000;
  codec = CreatePixelCodec(MakeBlock(bytes.data(), D3DFMT_YUY2, 4, 2, 1, 1, 0, options));
  UtColor out[2];
  ASSERT_EQ(codec->DecodeRow(0, 0, out), S_OK);
  EXPECT_TRUE(SameBits(out[0], UtColor(0, 0, 0, 0))) << ColorText(out[0]);
  EXPECT_EQ(out[1].a, 1.0f);
}

}  // namespace
