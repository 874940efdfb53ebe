// The gamma tables and curves, on their own and inside codecs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/ut/pixel/codec_test_support.h"
#include "ut/pixel/pixel_gamma.h"

namespace {

// Entries 0 to 254 must match the power curves to within about one float step and rise strictly.
// The 1.2e-7 relative term allows that step, and the 1e-30 lets the exact zeros at entry 0 pass.
// Entry 255 must hold 1.0 in both tables as well. Example: encode entry 127 stands for
// 0.5^(2/2.2), about 0.533.
TEST(PixelGamma, TablesFollowThePowerCurve) {
  const float* e = GammaEncodeTable();
  const float* d = GammaDecodeTable();
  for (int i = 0; i < 255; ++i) {
    // Entry i stands for the input (i/254)^2 when encoding and sqrt(i/254) when decoding.
    const double encoded = std::pow(i / 254.0, 2.0 / 2.2);
    const double decoded = std::pow(i / 254.0, 1.1);
    EXPECT_NEAR(e[i], encoded, 1.2e-7 * encoded + 1e-30) << "E[" << i << "]";
    EXPECT_NEAR(d[i], decoded, 1.2e-7 * decoded + 1e-30) << "D[" << i << "]";
    if (i > 0) {
      EXPECT_GT(e[i], e[i - 1]) << "E rises at " << i;
      EXPECT_GT(d[i], d[i - 1]) << "D rises at " << i;
    }
  }
  EXPECT_EQ(e[0], 0.0f);
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_EQ(e[254], 1.0f);
  EXPECT_EQ(e[255], 1.0f);
  EXPECT_EQ(d[255], 1.0f);
}

// Each probe is built to land on entry k: encoding takes x = (k/254)^2 and decoding takes y =
// sqrt(k/254). Only the float rounding of x or y then separates the lookup from the stored entry,
// hence 2e-6. With k stepping by 17 the probes are entries 0, 17, ..., 238.
TEST(PixelGamma, LookUpsHitTheTableEntries) {
  const float* e = GammaEncodeTable();
  const float* d = GammaDecodeTable();
  for (int k = 0; k <= 254; k += 17) {
    const float x = static_cast<float>((k / 254.0) * (k / 254.0));
    EXPECT_NEAR(GammaEncode(x), e[k], 2e-6) << "encode at entry " << k;
    const float y = static_cast<float>(std::sqrt(k / 254.0));
    EXPECT_NEAR(GammaDecode(y), d[k], 2e-6) << "decode at entry " << k;
  }
}

// Between table points the curves must stay within 2e-3 of x^(1/2.2) and x^2.2 over 0.05 to 1.0.
// Decoding an encoded value must come back within 4e-3.
TEST(PixelGamma, CurvesAreInverseAndNearThePowerLaw) {
  for (int i = 5; i <= 100; ++i) {
    const float x = i / 100.0f;
    EXPECT_NEAR(GammaEncode(x), std::pow(x, 1 / 2.2f), 2e-3) << "encode " << x;
    EXPECT_NEAR(GammaDecode(x), std::pow(x, 2.2f), 2e-3) << "decode " << x;
    EXPECT_NEAR(GammaDecode(GammaEncode(x)), x, 4e-3) << "round trip " << x;
  }
}

// Both curves must give exactly 0 for negatives, -infinity and NaN. They must give exactly 1 for
// 1.0 and anything above it, infinity included.
TEST(PixelGamma, InputsOutsideTheTablesAreClamped) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float input;
    float expected;
  } cases[] = {{-0.5f, 0.0f}, {-inf, 0.0f}, {nan, 0.0f}, {1.0f, 1.0f},
               {1.0001f, 1.0f}, {2.0f, 1.0f}, {1e30f, 1.0f}, {inf, 1.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(GammaEncode(c.input), c.expected) << "encode " << c.input;
    EXPECT_EQ(GammaDecode(c.input), c.expected) << "decode " << c.input;
  }
}

TEST(PixelGamma, DecodeAppliesToColourChannelsOfUnsignedFormats) {
  BlockOptions options;
  options.gamma = TRUE;
  // The bytes 0x80FF4000 read as alpha 0x80, red 0xFF, green 0x40 and blue 0x00, and 0.003921569
  // is 1/255. Red and green go through the decode curve, blue stays 0, and alpha is only scaled,
  // because the curve touches colour channels alone.
  const UtColor got = DecodeOne(D3DFMT_A8R8G8B8, LittleEndian(0x80FF4000, 4), options);
  EXPECT_TRUE(SameBits(got, UtColor(GammaDecode(0xFF * 0.003921569f),
                                    GammaDecode(0x40 * 0.003921569f), 0.0f,
                                    0x80 * 0.003921569f)))
      << ColorText(got);
}

TEST(PixelGamma, EncodeAppliesBeforeQuantising) {
  BlockOptions options;
  options.gamma = TRUE;
  const std::vector<uint8_t> got =
      EncodeOne(D3DFMT_A8R8G8B8, UtColor(0.2f, 0.5f, 1.0f, 0.2f), 4, options);
  // Quantises by truncating c x 255 + 0.5, so 0.2 gives 51.5 and then byte 51.
  const auto code = [](float c) { return static_cast<uint8_t>(c * 255.0f + 0.5f); };
  // The bytes are in memory order blue, green, red, alpha. So blue 1.0 comes first, and alpha 0.2
  // is quantised without the curve.
  const std::vector<uint8_t> want = {code(GammaEncode(1.0f)), code(GammaEncode(0.5f)),
                                     code(GammaEncode(0.2f)), code(0.2f)};
  EXPECT_EQ(got, want) << HexBytes(got.data(), 4);
  EXPECT_GT(want[1], 0x80);  // encoding brightens mid-tones
}

TEST(PixelGamma, FloatFormatsClampTheirGammaInput) {
  BlockOptions options;
  options.gamma = TRUE;
  const std::vector<uint8_t> got =
      EncodeOne(D3DFMT_A32B32G32R32F, UtColor(2.0f, -1.0f, 0.25f, 3.0f), 16, options);
  // Red 2.0 and green -1.0 are clamped by the curve to 1.0 and 0.0, and blue is encoded. Alpha 3.0
  // is stored unchanged because it takes no gamma.
  EXPECT_EQ(got, FloatBytes({1.0f, 0.0f, GammaEncode(0.25f), 3.0f}));
}

TEST(PixelGamma, SignedFormatsCarryNoGammaExceptTheLuminanceOfL6V5U5) {
  struct Case {
    D3DFORMAT format;
    BOOL gamma;
  };
  // Every codec asks for gamma, and its gamma flag is checked afterwards: the signed formats drop
  // it, while L6V5U5, L8 and R32F keep it.
  const Case cases[] = {{D3DFMT_V8U8, FALSE},        {D3DFMT_Q8W8V8U8, FALSE},
                        {D3DFMT_X8L8V8U8, FALSE},    {D3DFMT_CxV8U8, FALSE},
                        {D3DFMT_Q16W16V16U16, FALSE}, {D3DFMT_L6V5U5, TRUE},
                        {D3DFMT_L8, TRUE},           {D3DFMT_R32F, TRUE}};
  // Sixteen zero bytes give room for one texel of the widest format listed, eight bytes for
  // Q16W16V16U16.
  std::vector<uint8_t> bytes(16);
  BlockOptions options;
  options.gamma = TRUE;
  for (const Case& c : cases) {
    std::unique_ptr<PixelCodec> codec =
        CreatePixelCodec(MakeBlock(bytes.data(), c.format, 16, 1, 1, 1, 0, options));
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->gamma, c.gamma) << "format " << c.format;
  }
  // L6V5U5: the luminance (alpha) is gamma-decoded, U and V are not.
  const UtColor got = DecodeOne(D3DFMT_L6V5U5, LittleEndian(0x800F, 2), options);
  // 0x800F splits into luminance 32 in the top six bits, V = 0 in the middle five bits, and U = 15
  // in the low five. Since 0.015873017 is 1/63, alpha must be GammaDecode(32/63). U, the largest
  // positive five-bit value, gives 1.0 in red.
  EXPECT_TRUE(SameBits(got, UtColor(1.0f, 0.0f, 1.0f, GammaDecode(32 * 0.015873017f))))
      << ColorText(got);
}

// When both ends ask for gamma, BindSource sets bothGamma on both codecs. Decoding then squares,
// so red 0x80 becomes (128/255)^2, and encoding takes square roots, which must restore every byte
// exactly. The 0xCD fill shows that all four destination bytes were written.
TEST(PixelGamma, BothEndsGammaUseSquareAndSquareRoot) {
  std::vector<uint8_t> source = LittleEndian(0xFF804020, 4);
  std::vector<uint8_t> destination(4, 0xCD);
  BlockOptions options;
  options.gamma = TRUE;
  std::unique_ptr<PixelCodec> from =
      CreatePixelCodec(MakeBlock(source.data(), D3DFMT_A8R8G8B8, 4, 1, 1, 1, 0, options));
  std::unique_ptr<PixelCodec> to =
      CreatePixelCodec(MakeBlock(destination.data(), D3DFMT_A8R8G8B8, 4, 1, 1, 1, 0, options));
  ASSERT_TRUE(from && to);
  ASSERT_EQ(to->BindSource(*from), S_OK);
  EXPECT_TRUE(from->bothGamma);
  EXPECT_TRUE(to->bothGamma);
  UtColor c;
  from->DecodeRow(0, 0, &c);
  const float red = 0x80 * 0.003921569f;
  EXPECT_EQ(c.r, red * red);
  EXPECT_EQ(c.a, 1.0f);
  to->EncodeRow(0, 0, &c);
  EXPECT_EQ(destination, source) << HexBytes(destination.data(), 4);
}

// With gamma on the destination only, bothGamma stays off and the encoder gets a conversion row.
// EncodeRow must then leave the caller's row c with its bits unchanged. Red, at byte index 2, must
// equal the table-encoded 0x80 quantised by truncating x 255 + 0.5.
TEST(PixelGamma, OneSidedGammaKeepsTheTables) {
  std::vector<uint8_t> source = LittleEndian(0xFF804020, 4);
  std::vector<uint8_t> destination(4);
  BlockOptions gamma;
  gamma.gamma = TRUE;
  std::unique_ptr<PixelCodec> from =
      CreatePixelCodec(MakeBlock(source.data(), D3DFMT_A8R8G8B8, 4, 1));
  std::unique_ptr<PixelCodec> to =
      CreatePixelCodec(MakeBlock(destination.data(), D3DFMT_A8R8G8B8, 4, 1, 1, 1, 0, gamma));
  ASSERT_TRUE(from && to);
  ASSERT_EQ(to->BindSource(*from), S_OK);
  EXPECT_FALSE(to->bothGamma);
  ASSERT_NE(to->conversionRow, nullptr);
  UtColor c;
  from->DecodeRow(0, 0, &c);
  const UtColor input = c;
  to->EncodeRow(0, 0, &c);
  EXPECT_TRUE(SameBits(c, input)) << "the input row is left alone when a conversion row exists";
  EXPECT_EQ(destination[2], static_cast<uint8_t>(GammaEncode(0x80 * 0.003921569f) * 255 + 0.5f));
}

}  // namespace

namespace {

// The cheap encode takes its square roots through the table reciprocal square root: exact where
// that is (powers of four), within its 2e-6 elsewhere, exact for denormals, 0 for what has no
// root.
TEST(PixelGamma, CheapEncodeUsesTheTableReciprocalSquareRoot) {
  // A denormal input, 64 times the smallest one, must give exactly what std::sqrt gives.
  const float denormal = std::numeric_limits<float>::denorm_min() * 64;
  const float in[] = {0.25f, 1.0f, 0.0625f, 0.5f, 0.3f, 0.9f, 2.0f, denormal, 0.0f, -0.5f};
  const unsigned n = sizeof in / sizeof in[0];
  UtColor row[n], out[n];
  for (unsigned i = 0; i < n; ++i) row[i] = UtColor(in[i], in[i], in[i], 0.7f);
  // The final true selects the square-root path tested here, and each exact probe checks a
  // different channel. Unlike GammaEncode, this path gives 2.0 its square root instead of clamping
  // it to 1.
  GammaEncodeRow(out, row, n, true, true);
  EXPECT_EQ(out[0].r, 0.5f);
  EXPECT_EQ(out[1].g, 1.0f);
  EXPECT_EQ(out[2].b, 0.25f);
  // Indices 3 to 6 hold 0.5, 0.3, 0.9 and 2.0, which have no exact float square roots. They only
  // need to lie within 2.2e-6, relative, of the double square root.
  for (unsigned i = 3; i < 7; ++i) {
    const double want = std::sqrt(static_cast<double>(in[i]));
    EXPECT_NEAR(out[i].r, want, 2.2e-6 * want) << in[i];
  }
  EXPECT_EQ(out[7].r, std::sqrt(denormal));
  EXPECT_EQ(out[8].r, 0.0f);
  EXPECT_EQ(out[9].r, 0.0f);
  for (const UtColor& c : out) EXPECT_EQ(c.a, 0.7f);
}

}  // namespace

namespace {

// Values that reach every table entry and the interpolation between entries, with the inputs
// the clamp must handle, spread over the four channels of a row.
std::vector<UtColor> GammaRowInputs() {
  // The list holds eleven clamp and edge values, all 256 eight-bit codes, and every seventh 16-bit
  // code, which is 9363 values.
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, inf, -inf,
                               std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::denorm_min(), 1e-30f, 0.99999994f};
  for (int i = 0; i <= 255; ++i) values.push_back(i / 255.0f);  // every 8-bit code
  for (int i = 0; i <= 65535; i += 7) values.push_back(i / 65535.0f);
  std::vector<UtColor> row;
  // Texel i takes values i to i+3 modulo the list size, so every value reaches each channel in
  // some texel.
  for (size_t i = 0; i < values.size(); ++i)
    row.push_back(UtColor(values[i], values[(i + 1) % values.size()],
                          values[(i + 2) % values.size()], values[(i + 3) % values.size()]));
  return row;
}

}  // namespace

// In each direction, colorChannels true must curve red, green and blue and leave alpha alone.
// False must curve only alpha. Each result must equal the single-value curve bit for bit, so NaN
// and signed zero are compared by their bits.
TEST(PixelGamma, RowsGiveTheSingleValueCurveBitForBit) {
  const std::vector<UtColor> input = GammaRowInputs();
  for (const bool decode : {true, false}) {
    for (const bool colorChannels : {true, false}) {
      std::vector<UtColor> row = input;
      if (decode)
        GammaDecodeRow(row.data(), static_cast<unsigned>(row.size()), colorChannels, false);
      else
        GammaEncodeRow(row.data(), row.data(), static_cast<unsigned>(row.size()), colorChannels,
                       false);
      const auto curve = [&](float x) { return decode ? GammaDecode(x) : GammaEncode(x); };
      for (size_t i = 0; i < row.size(); ++i) {
        const UtColor& in = input[i];
        const UtColor want = colorChannels ? UtColor(curve(in.r), curve(in.g), curve(in.b), in.a)
                                           : UtColor(in.r, in.g, in.b, curve(in.a));
        ASSERT_TRUE(SameBits(row[i], want))
            << (decode ? "decode" : "encode") << (colorChannels ? " colours" : " alpha")
            << " of texel " << i << ": " << ColorText(in) << " gave " << ColorText(row[i]);
      }
    }
  }
}

// Encoding from one row into another must leave the source bits untouched, and the output's green
// must match GammaEncode.
TEST(PixelGamma, EncodeRowWritesToAnotherRowAndLeavesItsInput) {
  const std::vector<UtColor> input = GammaRowInputs();
  std::vector<UtColor> in = input, out(input.size());
  GammaEncodeRow(out.data(), in.data(), static_cast<unsigned>(in.size()), true, false);
  for (size_t i = 0; i < in.size(); ++i) {
    ASSERT_TRUE(SameBits(in[i], input[i])) << "input " << i;
    ASSERT_TRUE(SameBits(out[i].g, GammaEncode(input[i].g))) << "output " << i;
  }
}
