// Our DXT blocks against independent software: every block our encoders write must decode in
// libsquish to what our own decoder gives, and blocks that stb_dxt writes must decode alike in
// both. libsquish decodes with integers (bit-replicated 5:6:5, integer thirds), so a channel
// may differ by one step of 255 from our single-precision palette, never more.
#include <gtest/gtest.h>
#include <squish.h>

#include <cstring>  // stb_dxt uses memcpy without including it

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include <array>
#include <cmath>
#include <random>

#include "tests/ut/pixel/codec_test_support.h"
#include "ut/pixel/dxt_blocks.h"

namespace {

struct Format {
  const char* name;
  int squishFlags;
  HRESULT (*encode)(BYTE*, const UtColor*, bool);
  HRESULT (*decode)(const BYTE*, UtColor*);
  int blockBytes;
};

const Format kFormats[] = {
    {"DXT1", squish::kDxt1, &EncodeDxt1Block, &DecodeDxt1Block, 8},
    {"DXT3", squish::kDxt3, &EncodeDxt3Block, &DecodeDxt3Block, 16},
    {"DXT5", squish::kDxt5, &EncodeDxt5Block, &DecodeDxt5Block, 16},
};

int ToByte(float v) { return static_cast<int>(std::lround(v * 255.0f)); }

// Compares both decodes of `block`; returns false (after reporting) at the first difference.
bool SameDecodes(const Format& f, const uint8_t* block, const std::string& what) {
  UtColor ours[16];
  f.decode(block, ours);
  uint8_t theirs[64];
  squish::Decompress(theirs, block, f.squishFlags);
  for (int i = 0; i < 16; ++i) {
    const int mine[4] = {ToByte(ours[i].r), ToByte(ours[i].g), ToByte(ours[i].b), ToByte(ours[i].a)};
    for (int ch = 0; ch < 4; ++ch) {
      if (std::abs(mine[ch] - theirs[4 * i + ch]) > 1) {
        ADD_FAILURE() << f.name << " " << what << " pixel " << i << " channel " << ch << ": ours "
                      << mine[ch] << ", libsquish " << int(theirs[4 * i + ch]) << "; block "
                      << HexBytes(block, f.blockBytes);
        return false;
      }
    }
  }
  return true;
}

// Blocks of several kinds: noise, two-colour, gradients, with clear, binary and smooth alpha.
void MakeBlock(std::mt19937& random, int kind, UtColor* colors) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const UtColor a(unit(random), unit(random), unit(random), unit(random));
  const UtColor b(unit(random), unit(random), unit(random), unit(random));
  for (int i = 0; i < 16; ++i) {
    switch (kind % 4) {
      case 0: colors[i] = UtColor(unit(random), unit(random), unit(random), unit(random)); break;
      case 1: colors[i] = (random() & 1) ? a : b; break;
      case 2: colors[i] = a + (b - a) * (static_cast<float>(i) / 15.0f); break;
      default: colors[i] = a + (b - a) * unit(random); break;
    }
    if (kind / 4 == 1) colors[i].a = (random() & 1) ? 1.0f : 0.0f;
    if (kind / 4 == 2) colors[i].a = (i % 5 == 0) ? 0.0f : (i % 7 == 0 ? 1.0f : colors[i].a);
  }
}

TEST(DxtReference, OurBlocksDecodeInLibsquishAsInOurDecoder) {
  std::mt19937 random(2024);
  for (const Format& f : kFormats) {
    for (int trial = 0; trial < 600; ++trial) {
      UtColor colors[16];
      MakeBlock(random, trial % 12, colors);
      std::array<uint8_t, 16> block{};
      f.encode(block.data(), colors, trial % 2 == 1);
      if (!SameDecodes(f, block.data(), "trial " + std::to_string(trial))) break;
    }
  }
}

TEST(DxtReference, StbBlocksDecodeAlikeInBothDecoders) {
  std::mt19937 random(7);
  for (const Format& f : kFormats) {
    if (f.squishFlags == squish::kDxt3) continue;  // stb_dxt writes DXT1 and DXT5 only
    for (int trial = 0; trial < 300; ++trial) {
      UtColor colors[16];
      MakeBlock(random, trial % 12, colors);
      uint8_t rgba[64];
      for (int i = 0; i < 16; ++i) {
        rgba[4 * i] = static_cast<uint8_t>(ToByte(colors[i].r));
        rgba[4 * i + 1] = static_cast<uint8_t>(ToByte(colors[i].g));
        rgba[4 * i + 2] = static_cast<uint8_t>(ToByte(colors[i].b));
        rgba[4 * i + 3] = static_cast<uint8_t>(ToByte(colors[i].a));
      }
      std::array<uint8_t, 16> block{};
      stb_compress_dxt_block(block.data(), rgba, f.blockBytes == 16, STB_DXT_HIGHQUAL);
      if (!SameDecodes(f, block.data(), "stb trial " + std::to_string(trial))) break;
    }
  }
}

}  // namespace
