// The vector form of the block encoders against the scalar ones: bit-identical blocks over
// random blocks of every kind that takes a different road through the encoders, with and
// without dithering.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "tests/ut/pixel/codec_test_support.h"
#include "tests/ut/pixel/vector_upper_state.h"
#include "ut/pixel/dxt_block_batch.h"
#include "ut/pixel/dxt_blocks.h"

namespace {

// One block of kind `kind`: noise, two colours, a gradient, one colour, nearly one colour,
// every channel at 0 or 1, noise reaching past 0 and 1 (float sources are not clamped); with
// alphas smooth, binary, all opaque, all one value, or 0, one value and 1.
void MakeBlock(std::mt19937& random, int kind, UtColor* colors) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const UtColor a(unit(random), unit(random), unit(random), unit(random));
  const UtColor b(unit(random), unit(random), unit(random), unit(random));
  const float oneAlpha = (random() & 1) ? 0.5f : unit(random);
  for (int i = 0; i < 16; ++i) {
    switch (kind % 7) {
      case 0: colors[i] = UtColor(unit(random), unit(random), unit(random), unit(random)); break;
      case 1: colors[i] = (random() & 1) ? a : b; break;
      case 2: colors[i] = a + (b - a) * (static_cast<float>(i) / 15.0f); break;
      case 3: colors[i] = a; break;
      case 4: colors[i] = a + UtColor(1, 1, 1, 1) * (unit(random) * 0.004f); break;
      case 5:
        colors[i] = UtColor(float(random() & 1), float(random() & 1), float(random() & 1), float(random() & 1));
        break;
      default:
        colors[i] = UtColor(1.2f * unit(random) - 0.1f, 1.2f * unit(random) - 0.1f, 1.2f * unit(random) - 0.1f,
                            1.2f * unit(random) - 0.1f);
        break;
    }
    switch ((kind / 7) % 5) {
      case 1: colors[i].a = (random() & 1) ? 1.0f : 0.0f; break;
      case 2: colors[i].a = 1.0f; break;
      case 3: colors[i].a = oneAlpha; break;
      case 4: colors[i].a = i % 3 == 0 ? 0.0f : i % 3 == 1 ? oneAlpha : 1.0f; break;
      default: break;
    }
  }
}

TEST(DxtBlockBatch, VectorBlocksAreTheScalarBlocks) {
  if (!ProcessorHasDxtVectorEncoding()) GTEST_SKIP() << "this processor has no AVX2";
  struct Case {
    DxtAlpha alpha;
    size_t blockBytes;
    HRESULT (*scalar)(BYTE*, const UtColor*, bool);
  } cases[] = {{DxtAlpha::kNone, 8, &EncodeDxt1Block},
               {DxtAlpha::kExplicit, 16, &EncodeDxt3Block},
               {DxtAlpha::kInterpolated, 16, &EncodeDxt5Block}};
  std::mt19937 random(99);
  constexpr size_t kBlocks = 8 * 250;
  std::vector<UtColor> colors(16 * kBlocks);
  for (size_t j = 0; j < kBlocks; ++j) MakeBlock(random, static_cast<int>(random() % 35), &colors[16 * j]);
  for (const Case& c : cases) {
   for (const bool dither : {false, true}) {
    std::vector<uint8_t> vector(kBlocks * c.blockBytes, 0xCD), scalar(kBlocks * c.blockBytes, 0xCD);
    SetDxtVectorEncoding(true);
    if (VectorUpperStateKnown()) ClearVectorUpperState();
    EncodeDxtBlockRow(c.alpha, vector.data(), c.blockBytes, colors.data(), kBlocks, dither);
    // The callers are SSE code, which the AVX state would slow down several times over.
    if (VectorUpperStateKnown()) {
      EXPECT_FALSE(VectorUpperStateInUse()) << "alpha kind " << int(c.alpha) << ": upper halves left in use";
    }
    for (size_t j = 0; j < kBlocks; ++j) c.scalar(&scalar[j * c.blockBytes], &colors[16 * j], dither);
    int failures = 0;
    for (size_t j = 0; j < kBlocks && failures < 5; ++j) {
      const std::string got = HexBytes(&vector[j * c.blockBytes], c.blockBytes);
      const std::string want = HexBytes(&scalar[j * c.blockBytes], c.blockBytes);
      if (got != want) {
        ++failures;
        std::string pixels;
        for (int i = 0; i < 16; ++i) pixels += ColorText(colors[16 * j + i]) + " ";
        ADD_FAILURE() << "alpha kind " << int(c.alpha) << (dither ? " dithered" : "") << " block " << j
                      << ": vector " << got << ", scalar " << want << "\n  pixels " << pixels;
      }
    }
   }
  }
}

// Through the codec, rows of 40 blocks (five groups of eight) with and without the vector form,
// premultiplied formats included, dithered and not.
TEST(DxtBlockBatch, CodecRowsAreTheSameEitherWay) {
  std::mt19937 random(4);
  constexpr UINT kWidth = 160, kHeight = 8;
  std::vector<UtColor> pixels(size_t{kWidth} * kHeight);
  for (UINT by = 0; by < kHeight / 4; ++by) {
    for (UINT bx = 0; bx < kWidth / 4; ++bx) {
      UtColor block[16];
      MakeBlock(random, static_cast<int>(random() % 35), block);
      for (int i = 0; i < 16; ++i) pixels[(4 * by + i / 4) * size_t{kWidth} + 4 * bx + i % 4] = block[i];
    }
  }
  for (const bool dither : {false, true})
  for (D3DFORMAT f : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
    BlockOptions options;
    options.orderedDither = dither ? TRUE : FALSE;
    const UINT pitch = kWidth / 4 * (f == D3DFMT_DXT1 ? 8 : 16);
    std::vector<uint8_t> results[2];
    for (int vector = 0; vector < 2; ++vector) {
      SetDxtVectorEncoding(vector == 1);
      results[vector].assign(size_t{pitch} * (kHeight / 4), 0);
      std::unique_ptr<PixelCodec> codec = CreatePixelCodec(MakeBlock(results[vector].data(), f, pitch, kWidth, kHeight, 1, 0, options));
      std::vector<UtColor> row(kWidth);
      for (UINT y = 0; y < kHeight; ++y) {
        std::copy(&pixels[size_t{y} * kWidth], &pixels[size_t{y} * kWidth] + kWidth, row.begin());
        ASSERT_EQ(codec->EncodeRow(y, 0, row.data()), S_OK);
      }
    }
    SetDxtVectorEncoding(true);
    EXPECT_TRUE(results[0] == results[1]) << "format " << f << (dither ? " dithered" : "");
  }
}

}  // namespace
