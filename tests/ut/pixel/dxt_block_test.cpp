// The DXT block functions: exact decodes of hand-built blocks, the encoders' special blocks,
// and encode-then-decode error bounds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "tests/ut/pixel/codec_test_support.h"
#include "ut/pixel/dxt_blocks.h"

namespace {

using Block = std::array<uint8_t, 16>;
using Colors = std::array<UtColor, 16>;

// Alpha defaults to opaque.
UtColor C(float r, float g, float b, float a = 1.0f) { return UtColor(r, g, b, a); }

// Within 2^-22 of the exact rational value: the palettes are computed in single precision.
void ExpectColor(const UtColor& got, const UtColor& want, const std::string& where) {
  // 2.5e-7 is just above 2^-22 (about 2.38e-7).
  const float tol = 2.5e-7f;
  EXPECT_NEAR(got.r, want.r, tol) << where << " got " << ColorText(got);
  EXPECT_NEAR(got.g, want.g, tol) << where << " got " << ColorText(got);
  EXPECT_NEAR(got.b, want.b, tol) << where << " got " << ColorText(got);
  EXPECT_NEAR(got.a, want.a, tol) << where << " got " << ColorText(got);
}

// Builds a 16-byte block whose first 8 bytes are a colour half. DXT3 and DXT5 cases copy those 8
// bytes to offset 8.
Block ColorBlock(uint16_t c0, uint16_t c1, uint32_t indices) {
  Block b{};
  // Words are stored low byte first.
  b[0] = c0 & 0xFF, b[1] = c0 >> 8, b[2] = c1 & 0xFF, b[3] = c1 >> 8;
  // Index word is stored low byte first. Each byte holds four pixels' 2-bit indices, lowest bits
  // first, so 0xE4 gives indices 0, 1, 2, 3.
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
  return b;
}

// Pixel i takes index i mod 4.
constexpr uint32_t kEveryIndex = 0xE4E4E4E4u;

struct DecodeCase {
  const char* name;
  uint16_t c0, c1;
  UtColor palette[4];  // the colour of index 0..3
};

// When c0 > c1, index 2 is 2/3 c0 + 1/3 c1; red and green give (2/3, 1/3, 0). Otherwise index 2 is
// the midpoint and index 3 is transparent black. Equal words fall into the three-colour mode. For
// the mid fields, index 2's red is 2/3 * 16/31 = 32/93.
TEST(DxtBlockDecode, Dxt1BothColourModes) {
  const DecodeCase cases[] = {
      {"four colours (colour0 > colour1)", 0xF800, 0x07E0,
       {C(1, 0, 0), C(0, 1, 0), C(2 / 3.f, 1 / 3.f, 0), C(1 / 3.f, 2 / 3.f, 0)}},
      {"three colours (colour0 < colour1)", 0x07E0, 0xF800,
       {C(0, 1, 0), C(1, 0, 0), C(0.5f, 0.5f, 0), C(0, 0, 0, 0)}},
      {"three colours (equal words)", 0x001F, 0x001F,
       {C(0, 0, 1), C(0, 0, 1), C(0, 0, 1), C(0, 0, 0, 0)}},
      {"mid fields", 0x8410, 0x0000,  // 16/31, 32/63, 16/31
       {C(16 / 31.f, 32 / 63.f, 16 / 31.f), C(0, 0, 0), C(32 / 93.f, 64 / 189.f, 32 / 93.f),
        C(16 / 93.f, 32 / 189.f, 16 / 93.f)}},
  };
  for (const DecodeCase& c : cases) {
    const Block b = ColorBlock(c.c0, c.c1, kEveryIndex);
    Colors out;
    DecodeDxt1Block(b.data(), out.data());
    for (int i = 0; i < 16; ++i) {
      // Pixel i has palette entry i mod 4, from kEveryIndex.
      ExpectColor(out[i], c.palette[i % 4], std::string(c.name) + " pixel " + std::to_string(i));
    }
  }
}

// In DXT3, index 3 of the three-colour mode decodes to black, but its alpha comes from the nibble,
// not 0.
TEST(DxtBlockDecode, Dxt3NibblesAndTheThreeColourIndex) {
  Block b{};
  // Pixel i has alpha nibble 15 - i.
  uint64_t alphas = 0;
  // Pixel i's nibble sits at bits 4i, so pixel 0's value 15 is the low nibble of byte 0.
  for (int i = 0; i < 16; ++i) alphas |= uint64_t(15 - i) << (4 * i);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(alphas >> (8 * i));
  const Block colour = ColorBlock(0x07E0, 0xF800, kEveryIndex);  // three-colour mode
  std::copy(colour.begin(), colour.begin() + 8, b.begin() + 8);
  Colors out;
  DecodeDxt3Block(b.data(), out.data());
  const UtColor rgb[4] = {C(0, 1, 0), C(1, 0, 0), C(0.5f, 0.5f, 0), C(0, 0, 0)};
  for (int i = 0; i < 16; ++i) {
    UtColor want = rgb[i % 4];
    // Nibble n decodes to n / 15: pixel 0 gives 1, and pixel 15 gives 0.
    want.a = (15 - i) / 15.0f;
    ExpectColor(out[i], want, "pixel " + std::to_string(i));
  }
}

// In eight-value mode, index k from 2 to 7 is ((8-k)a0 + (k-1)a1) / 7; for 200 and 60, index 2 is
// (1200 + 60) / 7 / 255 = 1260/1785. In six-value mode, index k from 2 to 5 is ((6-k)a0 + (k-1)a1)
// / 5, and indices 6 and 7 are fixed at 0 and 1. Equal endpoints fall into six-value mode.
TEST(DxtBlockDecode, Dxt5BothAlphaModes) {
  struct Case {
    const char* name;
    uint8_t a0, a1;
    float palette[8];
  } cases[] = {
      {"eight values (alpha0 > alpha1)", 255, 0,
       {1, 0, 6 / 7.f, 5 / 7.f, 4 / 7.f, 3 / 7.f, 2 / 7.f, 1 / 7.f}},
      {"eight values, inner endpoints", 200, 60,
       {200 / 255.f, 60 / 255.f, 1260 / 1785.f, 1120 / 1785.f, 980 / 1785.f, 840 / 1785.f,
        700 / 1785.f, 560 / 1785.f}},
      {"six values (alpha0 < alpha1)", 0, 255, {0, 1, 0.2f, 0.4f, 0.6f, 0.8f, 0, 1}},
      {"six values, equal endpoints", 100, 100,
       {100 / 255.f, 100 / 255.f, 100 / 255.f, 100 / 255.f, 100 / 255.f, 100 / 255.f, 0, 1}},
  };
  for (const Case& c : cases) {
    Block b{};
    b[0] = c.a0;
    b[1] = c.a1;
    // Pixel i has index i mod 8, 3 bits each from byte 2 on.
    uint64_t indices = 0;
    // Sixteen 3-bit indices make 48 bits, so six bytes from byte 2.
    for (int i = 0; i < 16; ++i) indices |= uint64_t(i % 8) << (3 * i);
    for (int i = 0; i < 6; ++i) b[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
    // Colour words 0xFFFF and 0 with every index 0 make each pixel white, so only alpha varies.
    const Block colour = ColorBlock(0xFFFF, 0x0000, 0);
    std::copy(colour.begin(), colour.begin() + 8, b.begin() + 8);
    Colors out;
    DecodeDxt5Block(b.data(), out.data());
    for (int i = 0; i < 16; ++i) {
      ExpectColor(out[i], C(1, 1, 1, c.palette[i % 8]),
                  std::string(c.name) + " pixel " + std::to_string(i));
    }
  }
}

// Colour is divided by alpha and capped at 1: (0.25, 0.5, 0.75) / 0.5 = (0.5, 1, 1.5), which
// becomes (0.5, 1, 1). Alpha 0 gives all zeros.
TEST(DxtBlockDecode, UnpremultiplyAlpha) {
  struct Case {
    UtColor stored, straight;
  } cases[] = {
      {C(0.25f, 0.5f, 0.75f, 0.5f), C(0.5f, 1.0f, 1.0f, 0.5f)},  // at or above alpha: full
      {C(0.7f, 0.2f, 0.1f, 0.0f), C(0, 0, 0, 0)},
      {C(0.7f, 0.2f, 0.1f, 1.0f), C(0.7f, 0.2f, 0.1f, 1.0f)},
  };
  for (const Case& c : cases) {
    Colors colors;
    colors.fill(c.stored);
    UnpremultiplyAlpha(colors.data());
    // Every pixel holds the same colour, so any one shows the result.
    ExpectColor(colors[7], c.straight, "from " + ColorText(c.stored));
    Colors back;
    PremultiplyAlpha(back.data(), colors.data());
    // The round trip is checked only for opaque colours; the capped blue and the zero-alpha case
    // cannot come back.
    if (c.stored.a == 1.0f) ExpectColor(back[3], c.stored, "premultiplied back");
  }
}

// The last case: red 0.51 + 0.5 = 1.01 gives 1, green 0.49 + 0.5 gives 0, and blue 30.5 + 0.5 = 31
// gives 0x1F, for 0x081F. In the NaN case, green 0.5 + 0.5 = 1 gives 0x0020.
TEST(DxtBlockPack, R5G6B5RoundsHalfUpAndClamps) {
  struct Case {
    UtColor c;
    uint16_t word;
  } cases[] = {
      {C(1, 0, 0), 0xF800},
      {C(0, 1, 0), 0x07E0},
      {C(0, 0, 1), 0x001F},
      {C(2, -1, 0.5f), 0xF810},                    // clamped; 31 * 0.5 + 0.5 = 16
      {C(NAN, 0.5f / 63, 0.49f / 31), 0x0020},     // NaN reads 0; a half step rounds up
      {C(0.51f / 31, 0.49f / 63, 30.5f / 31), 0x081F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackR5G6B5(c.c), c.word) << ColorText(c.c);
    // Unpacking is checked only where green is 0 and red is a finite value in [0, 1], so that
    // std::round reproduces the packed red and blue fields.
    if (std::isfinite(c.c.r) && c.c.r >= 0 && c.c.r <= 1 && c.c.g == 0) {
      ExpectColor(UnpackR5G6B5(c.word), C(std::round(c.c.r * 31) / 31, 0,
                                          std::round(c.c.b * 31) / 31), "unpack");
    }
  }
}

Colors Solid(const UtColor& c) {
  Colors colors;
  colors.fill(c);
  return colors;
}

// Prefilling with 0xCD makes bytes the encoder does not write show up in the hex comparisons. The
// encoder's HRESULT is ignored.
Block Encode(HRESULT (*encode)(BYTE*, const UtColor*, bool), const Colors& colors,
             bool dither = false) {
  Block b;
  b.fill(0xCD);
  encode(b.data(), colors.data(), dither);
  return b;
}

// Every alpha is below 0.5, including 0.49, so each pixel is transparent: both colour words are 0
// (three-colour mode) and every 2-bit index is 3, so each index byte is 0xff.
TEST(DxtBlockEncode, AllTransparentDxt1Block) {
  Colors colors = Solid(C(0.3f, 0.6f, 0.9f, 0.2f));
  colors[5].a = 0.49f;
  for (bool dither : {false, true}) {
    // Dithering turns a fifth of the 0.2 alphas opaque; fully clear pixels stay clear.
    if (dither) colors = Solid(C(0.3f, 0.6f, 0.9f, 0.0f));
    const Block b = Encode(&EncodeDxt1Block, colors, dither);
    EXPECT_EQ(HexBytes(b.data(), 8), "00 00 ff ff ff ff ff ff") << "dither " << dither;
    Colors out;
    DecodeDxt1Block(b.data(), out.data());
    for (const UtColor& c : out) ExpectColor(c, C(0, 0, 0, 0), "decoded");
  }
}

TEST(DxtBlockEncode, SingleOpaqueColourGivesEqualEndpointsAndIndexZero) {
  const UtColor colour = C(0.2f, 0.55f, 0.8f);
  // The colour the 5:6:5 word decodes to; decoded pixels are compared with this, not with the
  // input.
  const uint16_t word = PackR5G6B5(colour);
  const UtColor stored = UnpackR5G6B5(word);
  struct Case {
    const char* name;
    HRESULT (*encode)(BYTE*, const UtColor*, bool);
    HRESULT (*decode)(const BYTE*, UtColor*);
    int colourOffset;
  } cases[] = {{"DXT1", &EncodeDxt1Block, &DecodeDxt1Block, 0},
               {"DXT3", &EncodeDxt3Block, &DecodeDxt3Block, 8},
               {"DXT5", &EncodeDxt5Block, &DecodeDxt5Block, 8}};
  // colourOffset is 8 for DXT3 and DXT5, whose first 8 bytes hold alpha.
  for (const Case& c : cases) {
    const Block b = Encode(c.encode, Solid(colour));
    const Block want = ColorBlock(word, word, 0);
    EXPECT_EQ(HexBytes(b.data() + c.colourOffset, 8), HexBytes(want.data(), 8)) << c.name;
    Colors out;
    c.decode(b.data(), out.data());
    for (const UtColor& o : out) ExpectColor(o, stored, c.name);
  }
}

// Pixels with i mod 3 == 0 have alpha 0.1, below 0.5, so the block needs the transparent index.
// That needs three-colour mode, which is shown by c0 <= c1.
TEST(DxtBlockEncode, Dxt1MixedTransparencyUsesThreeColourMode) {
  Colors colors;
  for (int i = 0; i < 16; ++i) {
    colors[i] = C(i / 15.0f, 0.5f, 1 - i / 15.0f, (i % 3 == 0) ? 0.1f : 0.9f);
  }
  const Block b = Encode(&EncodeDxt1Block, colors);
  const uint16_t c0 = b[0] | b[1] << 8, c1 = b[2] | b[3] << 8;
  EXPECT_LE(c0, c1);
  const uint32_t indices = b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24;
  for (int i = 0; i < 16; ++i) {
    // Two bits per pixel, pixel 0 lowest.
    const uint32_t index = (indices >> (2 * i)) & 3;
    if (i % 3 == 0) {
      EXPECT_EQ(index, 3u) << "pixel " << i;
    } else {
      EXPECT_NE(index, 3u) << "pixel " << i;
    }
  }
}

// In the exact cases, 0.5 * 255 = 127.5 rounds to 0x80, and all indices are 0. The mixed cases
// check only which mode b[0] <= b[1] shows, and the decoded error.
TEST(DxtBlockEncode, Dxt5AlphaBytes) {
  struct Case {
    const char* name;
    std::vector<float> alphas;  // repeated over the 16 pixels
    const char* bytes;          // the eight alpha bytes, or null
    bool sixValueMode;
    float tolerance;
  } cases[] = {
      {"all 1.0", {1.0f}, "ff ff 00 00 00 00 00 00", false, 0.0f},
      {"all 0.5", {0.5f}, "80 80 00 00 00 00 00 00", false, 0.5f / 255},
      {"0.0 and 0.3 take the six-value mode", {0.0f, 0.3f}, nullptr, true, 0.5f / 255},
      {"0.3 and 1.0 take the six-value mode", {0.3f, 1.0f}, nullptr, true, 0.5f / 255},
      // Half the palette's spacing plus the endpoints' own rounding.
      {"0.2 to 0.7 take the eight-value mode", {0.2f, 0.4f, 0.7f}, nullptr, false,
       0.5f / 14 + 1.0f / 255},
  };
  for (const Case& c : cases) {
    Colors colors;
    for (int i = 0; i < 16; ++i) colors[i] = C(0.5f, 0.5f, 0.5f, c.alphas[i % c.alphas.size()]);
    const Block b = Encode(&EncodeDxt5Block, colors);
    if (c.bytes) {
      EXPECT_EQ(HexBytes(b.data(), 8), c.bytes) << c.name;
    } else {
      // Six-value mode holds 0 and 1 as fixed entries, so alphas at either extreme can use it.
      EXPECT_EQ(b[0] <= b[1], c.sixValueMode) << c.name << ": " << HexBytes(b.data(), 8);
    }
    Colors out;
    DecodeDxt5Block(b.data(), out.data());
    for (int i = 0; i < 16; ++i) {
      // The extra 1e-6 covers float rounding in the decoder's palette.
      EXPECT_NEAR(out[i].a, colors[i].a, c.tolerance + 1e-6f) << c.name << " pixel " << i;
    }
  }
}

// Alphas 0, one value between and 1 give the six-value mode with equal endpoints, where the
// scale along the endpoints is 0: opaque pixels must still get the index of alpha 1.
TEST(DxtBlockEncode, SixValueModeWithEqualEndpointsKeepsOpaquePixels) {
  // 0 and 1 come from the fixed entries, so both endpoints take 0.5 * 255 = 127.5, which rounds to
  // 128.
  Colors colors;
  const float alphas[3] = {0.0f, 0.5f, 1.0f};
  for (int i = 0; i < 16; ++i) colors[i] = C(0.2f, 0.4f, 0.6f, alphas[i % 3]);
  {
    const Block b = Encode(&EncodeDxt5Block, colors);
    EXPECT_EQ(b[0], 128) << HexBytes(b.data(), 8);
    EXPECT_EQ(b[1], 128) << HexBytes(b.data(), 8);
    Colors out;
    DecodeDxt5Block(b.data(), out.data());
    for (int i = 0; i < 16; ++i) {
      EXPECT_NEAR(out[i].a, alphas[i % 3], 0.5f / 255 + 1e-6f) << "pixel " << i;
    }
  }
}

// Encode-then-decode bounds. A block whose colours lie on one line between two colours can be
// stored with every pixel within a third of the palette's spacing plus the 5:6:5 step; alpha
// within half a step of its palette.
TEST(DxtBlockEncode, GradientBlocksStayWithinTheirPalettesError) {
  // A fixed seed gives the same 300 trials on every run.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int trial = 0; trial < 300; ++trial) {
    const UtColor a = C(unit(random), unit(random), unit(random), unit(random));
    const UtColor b = C(unit(random), unit(random), unit(random), unit(random));
    Colors colors;
    for (int i = 0; i < 16; ++i) {
      // 7 and 16 share no factor, so t takes each of 0..15 / 15 once, in shuffled order: i = 1
      // gives 7/15, and i = 2 gives 14/15.
      const float t = static_cast<float>((i * 7) % 16) / 15.0f;
      colors[i] = a + (b - a) * t;
    }
    struct Case {
      const char* name;
      HRESULT (*encode)(BYTE*, const UtColor*, bool);
      HRESULT (*decode)(const BYTE*, UtColor*);
      float alphaError;  // negative: alpha not stored
    } cases[] = {{"DXT1", &EncodeDxt1Block, &DecodeDxt1Block, -1},
                 {"DXT3", &EncodeDxt3Block, &DecodeDxt3Block, 0.5f / 15 + 1e-6f},
                 {"DXT5", &EncodeDxt5Block, &DecodeDxt5Block,
                  std::fabs(b.a - a.a) / 14 + 1.0f / 255 + 1e-6f}};
    for (const Case& c : cases) {
      Colors input = colors;
      // DXT1 input is made opaque, so alphas below 0.5 cannot turn pixels transparent and change
      // the colours.
      if (c.alphaError < 0) for (UtColor& x : input) x.a = 1.0f;
      const Block block = Encode(c.encode, input);
      Colors out;
      c.decode(block.data(), out.data());
      for (int i = 0; i < 16; ++i) {
        // spacing is the full per-channel distance between the gradient's ends. The added 2/31 is
        // two steps of a 5-bit field.
        const float spacing[3] = {std::fabs(b.r - a.r), std::fabs(b.g - a.g), std::fabs(b.b - a.b)};
        const float got[3] = {out[i].r, out[i].g, out[i].b};
        const float want[3] = {input[i].r, input[i].g, input[i].b};
        for (int ch = 0; ch < 3; ++ch) {
          EXPECT_NEAR(got[ch], want[ch], spacing[ch] / 4 + 2.0f / 31)
              << c.name << " trial " << trial << " pixel " << i << " channel " << ch;
        }
        if (c.alphaError >= 0) {
          EXPECT_NEAR(out[i].a, input[i].a, c.alphaError) << c.name << " trial " << trial;
        }
      }
    }
  }
}

// With dithering the mean of a flat block that falls between two stored values comes out
// near the input instead of at the nearer stored value.
TEST(DxtBlockEncode, DitherKeepsTheBlockMean) {
  // Red is 3.5/31, exactly between 5-bit values 3 and 4, and alpha is 7.5/15, exactly between
  // nibbles 7 and 8.
  const UtColor colour = C(0.5f / 31 + 3.0f / 31, 0.5f, 0.25f, 0.5f / 15 + 7.0f / 15);
  for (bool dither : {false, true}) {
    const Block b = Encode(&EncodeDxt3Block, Solid(colour), dither);
    Colors out;
    DecodeDxt3Block(b.data(), out.data());
    float red = 0, alpha = 0;
    // Mean of the 16 decoded pixels.
    for (const UtColor& c : out) red += c.r / 16, alpha += c.a / 16;
    if (dither) {
      EXPECT_NEAR(red, colour.r, 0.25f / 31);
      EXPECT_NEAR(alpha, colour.a, 0.25f / 15);
    } else {
      // Without dithering every pixel takes one stored value, so the mean misses by exactly half a
      // step.
      EXPECT_NEAR(std::fabs(red - colour.r), 0.5f / 31, 1e-5f);
      EXPECT_NEAR(std::fabs(alpha - colour.a), 0.5f / 15, 1e-5f);
    }
  }
}

}  // namespace
