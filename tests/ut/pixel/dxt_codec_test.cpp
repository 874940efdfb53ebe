// DxtCodec: rows through the block row cache and the staging of block rows, read-back of
// partly covered blocks, replication beyond the surface, colour keys, premultiplied formats.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "tests/ut/pixel/codec_test_support.h"
#include "ut/pixel/dxt_blocks.h"
#include "ut/pixel/dxt_codec.h"

namespace {

struct DxtFormatCase {
  D3DFORMAT format;
  UINT blockBytes;
  HRESULT (*encode)(BYTE*, const UtColor*, bool);
};

const DxtFormatCase kFormats[] = {
    {D3DFMT_DXT1, 8, &EncodeDxt1Block}, {D3DFMT_DXT2, 16, nullptr},
    {D3DFMT_DXT3, 16, &EncodeDxt3Block}, {D3DFMT_DXT4, 16, nullptr},
    {D3DFMT_DXT5, 16, &EncodeDxt5Block},
};

// A surface of whole blocks, `width` x `height` pixels.
struct DxtSurface {
  DxtSurface(D3DFORMAT f, UINT w, UINT h, UINT d = 1)
      : format(f), width(w), height(h), depth(d),
        blockBytes(f == D3DFMT_DXT1 ? 8 : 16),
        rowPitch((w + 3) / 4 * blockBytes),
        slicePitch((h + 3) / 4 * rowPitch),
        bytes(size_t{slicePitch} * d, 0) {}

  PixelBlockDesc Desc(D3DBOX region, const BlockOptions& options = {}) {
    PixelBlockDesc desc = MakeBlock(bytes.data(), format, rowPitch, width, height, depth,
                                    depth > 1 ? slicePitch : 0, options);
    desc.region = region;
    return desc;
  }
  D3DBOX Whole() const { return D3DBOX{0, 0, width, height, 0, depth}; }

  // Encodes every row of `region` from `pixel(x, y, z)` in extent coordinates.
  template <typename Pixel>
  void Write(D3DBOX region, Pixel pixel, const BlockOptions& options = {}) {
    std::unique_ptr<PixelCodec> codec = CreatePixelCodec(Desc(region, options));
    ASSERT_NE(codec, nullptr);
    std::vector<UtColor> row(region.Right - region.Left);
    for (UINT z = region.Front; z < region.Back; ++z) {
      for (UINT y = region.Top; y < region.Bottom; ++y) {
        for (UINT x = region.Left; x < region.Right; ++x) row[x - region.Left] = pixel(x, y, z);
        ASSERT_EQ(codec->EncodeRow(y - region.Top, z - region.Front, row.data()), S_OK);
      }
    }
    const DxtCodec* dxt = static_cast<const DxtCodec*>(codec.get());
    EXPECT_EQ(dxt->pendingRows, 0u) << "every staged block row was written";
  }

  // Decodes the whole surface, [z][y][x].
  std::vector<UtColor> Read(const BlockOptions& options = {}) {
    std::unique_ptr<PixelCodec> codec = CreatePixelCodec(Desc(Whole(), options));
    std::vector<UtColor> out(size_t{width} * height * depth);
    for (UINT z = 0; z < depth; ++z) {
      for (UINT y = 0; y < height; ++y) {
        EXPECT_EQ(codec->DecodeRow(y, z, &out[(size_t{z} * height + y) * width]), S_OK);
      }
    }
    return out;
  }
  UtColor At(const std::vector<UtColor>& pixels, UINT x, UINT y, UINT z = 0) const {
    return pixels[(size_t{z} * height + y) * width + x];
  }
  BYTE* Block(UINT bx, UINT by, UINT z = 0) {
    return bytes.data() + size_t{z} * slicePitch + size_t{by} * rowPitch + size_t{bx} * blockBytes;
  }

  D3DFORMAT format;
  UINT width, height, depth, blockBytes, rowPitch, slicePitch;
  std::vector<uint8_t> bytes;
};

UtColor Noise(UINT x, UINT y, UINT z) {
  const uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (z * 83492791u);
  return UtColor((h & 255) / 255.0f, ((h >> 8) & 255) / 255.0f, ((h >> 16) & 255) / 255.0f,
                 ((h >> 24) & 255) / 255.0f);
}

TEST(DxtCodec, FactoryBindsTheBlockUnaddressed) {
  std::vector<uint8_t> bytes(256);
  for (const DxtFormatCase& f : kFormats) {
    PixelBlockDesc desc = MakeBlock(bytes.data(), f.format, 32, 13, 9);
    desc.region = D3DBOX{5, 2, 11, 9, 0, 1};
    std::unique_ptr<PixelCodec> codec = CreatePixelCodec(desc);
    ASSERT_NE(codec, nullptr) << f.format;
    const DxtCodec* dxt = dynamic_cast<const DxtCodec*>(codec.get());
    ASSERT_NE(dxt, nullptr) << f.format;
    EXPECT_FALSE(dxt->byteAddressable);
    EXPECT_EQ(dxt->kind, PIXEL_KIND_UNORM);
    EXPECT_EQ(dxt->bits, bytes.data());
    EXPECT_EQ(dxt->width, 6u);
    EXPECT_EQ(dxt->blockBytes, f.blockBytes);
    EXPECT_EQ(dxt->alignedRegionBox.Left, 4u);
    EXPECT_EQ(dxt->alignedRegionBox.Top, 0u);
    EXPECT_EQ(dxt->alignedRegionBox.Right, 12u);
    EXPECT_EQ(dxt->alignedRegionBox.Bottom, 12u);
    EXPECT_EQ(dxt->blocksAcross, 2u);
    EXPECT_EQ(dxt->blocksDown, 3u);
  }
}

// The codec writes exactly the blocks that the block encoder makes of each 4x4 tile, in every
// slice, and decodes them back to what the block decoder gives.
TEST(DxtCodec, RowsMakeTheBlocksOfTheirTiles) {
  for (const DxtFormatCase& f : kFormats) {
    if (!f.encode) continue;
    DxtSurface surface(f.format, 12, 8, 2);
    surface.Write(surface.Whole(), Noise);
    for (UINT z = 0; z < 2; ++z) {
      for (UINT by = 0; by < 2; ++by) {
        for (UINT bx = 0; bx < 3; ++bx) {
          UtColor tile[16];
          for (UINT i = 0; i < 16; ++i) tile[i] = Noise(4 * bx + i % 4, 4 * by + i / 4, z);
          if (f.format == D3DFMT_DXT1) {
            for (UtColor& c : tile) c.a = 1.0f;  // keep the test on colours alone
          }
          std::array<uint8_t, 16> want{};
          f.encode(want.data(), tile, false);
          // DXT1 tiles with transparent pixels are compared through the encoder too.
          if (f.format == D3DFMT_DXT1) {
            for (UINT i = 0; i < 16; ++i) tile[i].a = Noise(4 * bx + i % 4, 4 * by + i / 4, z).a;
            f.encode(want.data(), tile, false);
          }
          EXPECT_EQ(HexBytes(surface.Block(bx, by, z), f.blockBytes),
                    HexBytes(want.data(), f.blockBytes))
              << "format " << f.format << " block " << bx << "," << by << "," << z;
        }
      }
    }
    const std::vector<UtColor> pixels = surface.Read();
    UtColor decoded[16];
    DecodeDxt1Block(f.format == D3DFMT_DXT1 ? surface.Block(2, 1, 1) : surface.Block(2, 1, 1) + 8,
                    decoded);
    for (UINT i = 0; i < 16; ++i) {
      const UtColor got = surface.At(pixels, 8 + i % 4, 4 + i / 4, 1);
      EXPECT_EQ(got.r, decoded[i].r) << "pixel " << i;
      EXPECT_EQ(got.b, decoded[i].b) << "pixel " << i;
    }
  }
}

// A region that starts and ends inside blocks re-encodes those blocks with the pixels around
// it read back first. Two flat 5:6:5 colours are stored exactly, so every pixel must be exact.
TEST(DxtCodec, RegionInsideBlocksKeepsTheNeighbours) {
  const UtColor outer = UnpackR5G6B5(0xF800), inner = UnpackR5G6B5(0x001F);
  const D3DBOX regions[] = {{2, 1, 7, 6, 0, 1}, {2, 0, 12, 8, 0, 1}, {0, 4, 5, 5, 0, 1},
                            {5, 3, 6, 4, 0, 1}};
  for (const DxtFormatCase& f : kFormats) {
    for (const D3DBOX& r : regions) {
      DxtSurface surface(f.format, 12, 8);
      surface.Write(surface.Whole(), [&](UINT, UINT, UINT) { return outer; });
      surface.Write(r, [&](UINT, UINT, UINT) { return inner; });
      const std::vector<UtColor> pixels = surface.Read();
      for (UINT y = 0; y < 8; ++y) {
        for (UINT x = 0; x < 12; ++x) {
          const bool in = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
          const UtColor want = in ? inner : outer;
          const UtColor got = surface.At(pixels, x, y);
          EXPECT_TRUE(std::fabs(got.r - want.r) < 1e-6f && std::fabs(got.b - want.b) < 1e-6f &&
                      got.a == 1.0f)
              << "format " << f.format << " region " << r.Left << "," << r.Top << " pixel " << x
              << "," << y << " got " << ColorText(got);
        }
      }
    }
  }
}

// 1x1 and 2x2 levels: the block's missing columns and rows repeat the real pixels, so the
// block is the encoding of the real pixels in the pattern a, b, a, b.
TEST(DxtCodec, SmallLevelsAreReplicated) {
  const UtColor colours[4] = {UtColor(1, 0, 0, 1), UtColor(0, 1, 0, 1), UtColor(0, 0, 1, 1),
                              UtColor(1, 1, 1, 1)};
  for (UINT size : {1u, 2u, 3u}) {
    DxtSurface surface(D3DFMT_DXT5, size, size);
    auto pixel = [&](UINT x, UINT y, UINT) {
      UtColor c = colours[(x % 2) + 2 * (y % 2)];
      c.a = x == 2 || y == 2 ? 0.5f : 1.0f;
      return c;
    };
    surface.Write(surface.Whole(), pixel);
    static constexpr UINT kRepeat3[4] = {0, 1, 2, 1};
    UtColor tile[16];
    for (UINT i = 0; i < 16; ++i) {
      const UINT x = size == 3 ? kRepeat3[i % 4] : (i % 4) % size;
      const UINT y = size == 3 ? kRepeat3[i / 4] : (i / 4) % size;
      tile[i] = pixel(x, y, 0);
    }
    std::array<uint8_t, 16> want{};
    EncodeDxt5Block(want.data(), tile, false);
    EXPECT_EQ(HexBytes(surface.Block(0, 0), 16), HexBytes(want.data(), 16)) << "size " << size;
    if (size == 1) {
      EXPECT_EQ(HexBytes(surface.Block(0, 0) + 8, 8), "00 f8 00 f8 00 00 00 00");
    }
  }
}

TEST(DxtCodec, PremultipliedFormatsDecodeStraightColours) {
  struct Case {
    D3DFORMAT format;
    uint8_t alphaByte;  // DXT4 alpha0 / alpha1, or the DXT2 nibble
    float alpha;
  } cases[] = {{D3DFMT_DXT2, 8, 8 / 15.0f}, {D3DFMT_DXT4, 128, 128 / 255.0f}};
  for (const Case& c : cases) {
    DxtSurface surface(c.format, 4, 4);
    BYTE* b = surface.Block(0, 0);
    if (c.format == D3DFMT_DXT2) {
      for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(c.alphaByte * 0x11);
      b[0] = 0x00;  // pixels 0 and 1: alpha 0
    } else {
      b[0] = b[1] = c.alphaByte;  // all indices 0
    }
    // Index 0: red 8/31 (below alpha), index 1: red 31/31 (above alpha).
    b[8 + 0] = 0x00, b[8 + 1] = 0x40, b[8 + 2] = 0x00, b[8 + 3] = 0xF8;
    b[8 + 4] = 0x44, b[8 + 5] = b[8 + 6] = b[8 + 7] = 0;  // pixels 0..3: 0, 1, 0, 1
    const std::vector<UtColor> pixels = surface.Read();
    EXPECT_NEAR(pixels[3].r, 1.0f, 0) << "premultiplied red above alpha";
    EXPECT_NEAR(pixels[2].r, (8 / 31.0f) / c.alpha, 1e-6f);
    EXPECT_NEAR(pixels[2].a, c.alpha, 1e-6f);
    if (c.format == D3DFMT_DXT2) {
      EXPECT_EQ(pixels[1].r, 0.0f) << "alpha 0 gives black";
    }

    // Encoding stores colours times alpha.
    DxtSurface written(c.format, 4, 4);
    written.Write(written.Whole(), [](UINT, UINT, UINT) { return UtColor(1, 1, 1, 0.6f); });
    const UtColor stored = UnpackR5G6B5(written.Block(0, 0)[8] | written.Block(0, 0)[9] << 8);
    EXPECT_NEAR(stored.r, 0.6f, 1.0f / 31) << "format " << c.format;
  }
}

// A key matches pixels that decode to it at the stored precision, at every alpha level.
TEST(DxtCodec, ColourKeyMatchesEveryStoredAlphaLevel) {
  struct Case {
    D3DFORMAT format;
    int levels;
  } cases[] = {{D3DFMT_DXT3, 15}, {D3DFMT_DXT5, 255}};
  for (const Case& c : cases) {
    for (int q = 0; q <= c.levels; ++q) {
      DxtSurface surface(c.format, 4, 4);
      BYTE* b = surface.Block(0, 0);
      if (c.format == D3DFMT_DXT3) {
        for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(q * 0x11);
      } else {
        b[0] = b[1] = static_cast<uint8_t>(q);
      }
      b[8] = 0x00, b[9] = 0xF8, b[10] = 0x1F, b[11] = 0x00;  // red, blue; index 0 red
      b[12] = 0x55, b[13] = 0x55;                             // pixels 0..7 blue
      const uint8_t keyAlpha = static_cast<uint8_t>(c.levels == 15 ? q * 17 : q);
      BlockOptions options;
      options.colorKey = D3DCOLOR(keyAlpha) << 24 | 0xFF0000;
      const std::vector<UtColor> pixels = surface.Read(options);
      EXPECT_EQ(pixels[0].b, 1.0f) << "format " << c.format << " level " << q;
      EXPECT_TRUE(pixels[12] == UtColor(0, 0, 0, 0))
          << "format " << c.format << " level " << q << " got " << ColorText(pixels[12]);
    }
  }
}

TEST(DxtCodec, Dxt1ColourKeyAndGamma) {
  DxtSurface surface(D3DFMT_DXT1, 4, 4);
  BYTE* b = surface.Block(0, 0);
  b[0] = 0xE0, b[1] = 0x07, b[2] = 0x10, b[3] = 0x84;  // green, then grey 16/31 (three colours)
  b[4] = 0x01;                                         // pixel 0: index 1, others green
  BlockOptions options;
  options.colorKey = 0xFF00FF00;  // opaque green
  const std::vector<UtColor> keyed = surface.Read(options);
  EXPECT_TRUE(keyed[5] == UtColor(0, 0, 0, 0)) << ColorText(keyed[5]);
  EXPECT_NEAR(keyed[0].r, 16 / 31.0f, 1e-6f);
  options.colorKey = 0;
  options.gamma = TRUE;
  const std::vector<UtColor> linear = surface.Read(options);
  EXPECT_LT(linear[0].r, 0.3f) << "gamma decoding darkens mid grey";
  EXPECT_EQ(linear[5].g, 1.0f);
}

}  // namespace
