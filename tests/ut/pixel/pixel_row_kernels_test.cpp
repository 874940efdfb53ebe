// The processor-specific row kernels against the generic loops of the same codec: every
// decoded colour and every encoded byte must be identical, over random rows of awkward widths
// and over the special values (NaN, infinities, negative zero, huge and rounding-edge values).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "tests/ut/pixel/codec_test_support.h"
#include "ut/pixel/encode_steps.h"
#include "ut/pixel/pixel_codec_layouts.h"
#include "ut/pixel/pixel_row_kernels.h"
#include "tests/ut/pixel/vector_upper_state.h"

namespace {

// Restores the kernels whatever a test does.
class KernelSwitch {
 public:
  // Captures the global kernel switch on construction and restores it on destruction, so a test
  // that toggles it cannot leak the setting into later tests.
  KernelSwitch() : saved_(PixelRowKernelsEnabled()) {}
  ~KernelSwitch() { SetPixelRowKernelsEnabled(saved_); }
  // Sets the switch and then creates the codec. The tests create a kernel codec and a generic
  // codec back to back and use both afterwards, so they rely on each codec fixing its path when it
  // is created.
  std::unique_ptr<PixelCodec> Create(const PixelBlockDesc& desc, bool kernels) {
    SetPixelRowKernelsEnabled(kernels);
    return CreatePixelCodec(desc);
  }

 private:
  bool saved_;
};

// Collects the layouts of kPixelCodecLayouts that have a kernel set while kernels are on. The
// local KernelSwitch puts the caller's setting back when the list is returned.
std::vector<const PixelCodecLayout*> FormatsWithKernels() {
  std::vector<const PixelCodecLayout*> formats;
  KernelSwitch keep;
  SetPixelRowKernelsEnabled(true);
  for (const PixelCodecLayout& layout : kPixelCodecLayouts) {
    if (FindPixelRowKernels(layout.format)) formats.push_back(&layout);
  }
  return formats;
}

// Only SSE2 builds expect kernels for these five formats. Turning kernels off must make the lookup
// return null, even for a format that has them.
TEST(PixelRowKernels, PresentForTheCommonFormats) {
#if defined(__SSE2__)
  KernelSwitch keep;
  SetPixelRowKernelsEnabled(true);
  for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8,
                      D3DFMT_L8}) {
    EXPECT_NE(FindPixelRowKernels(f), nullptr) << "format " << f;
  }
  SetPixelRowKernelsEnabled(false);
  EXPECT_EQ(FindPixelRowKernels(D3DFMT_A8R8G8B8), nullptr);
#else
  GTEST_SKIP() << "no processor-specific kernels on this architecture";
#endif
}

TEST(PixelRowKernels, FamiliesInOrderOfPreference) {
  std::vector<std::string> names;
  for (const PixelRowKernelFamily& family : PixelRowKernelFamilies()) names.push_back(family.name);
  // The families must be listed widest first.
  EXPECT_EQ(names, (std::vector<std::string>{"avx512", "avx2", "sse2"}));
}

// Channel values where a quantiser can go wrong: NaN of either sign, infinities, signed zeros,
// the smallest values, just above 1 and just below 0, sums beyond the int range, and the ties:
// values whose c x 255 + 0.5 lands on or next to an integer, including the neighbours of
// (k + 0.5) / 255 and the values whose sum rounds up to 1.0.
float SpecialValue(std::mt19937& random) {
  // The last group targets int overflow in the quantiser: 8421504 x 255 is 2147483520, which is
  // 128 below 2^31, while 8421505 x 255 is 2147483775, which is past it.
  static const float kValues[] = {
      0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 127.5f / 255.0f, 128.5f / 255.0f, 254.5f / 255.0f,
      1.0f / 510.0f, 1.0001f, 2.0f, -0.001f, 1e10f, -1e10f, 3e9f, -3e9f,
      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
      std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
      std::numeric_limits<float>::min(), std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f),
      std::nextafter(0.0f, -1.0f), std::nextafter(-0.5f / 255.0f, 0.0f), -0.5f / 255.0f,
      std::nextafter(0.5f / 255.0f, 0.0f), 0.5f / 255.0f,
      // Sums at 2^31 and around it (c x 255 + 0.5 no longer converts to an int).
      8421504.0f, 8421505.0f, 8421503.0f, -8421504.0f, -8421505.0f};
  // Picks one of the listed values or one of eight extra slots. Slots 0 to 4 produce the variants
  // below, and slots 5 to 7 all return the tie itself, so an exact tie comes up three times as
  // often as each neighbour.
  const size_t which = random() % (std::size(kValues) + 8);
  if (which < std::size(kValues)) return kValues[which];
  // A tie of a random code, or one of its nearest neighbours.
  const float tie = (static_cast<float>(random() % 256) + 0.5f) / 255.0f;
  switch (which - std::size(kValues)) {
    case 0: return std::nextafter(tie, 2.0f);
    case 1: return std::nextafter(tie, -1.0f);
    case 2: return std::nextafter(std::nextafter(tie, 2.0f), 2.0f);
    case 3: return -tie;
    case 4: return static_cast<float>(random() % 256) / 255.0f;
    default: return tie;
  }
}

// Random bytes are decoded by a kernel codec and a generic codec over the same block. The widths
// sit on both sides of 4, 16 and 32, so the partial groups at a row's end are exercised.
TEST(PixelRowKernels, DecodeMatchesTheGenericLoop) {
  std::mt19937 random(7);
  for (const PixelCodecLayout* layout : FormatsWithKernels()) {
    for (UINT width : {1u, 2u, 3u, 4u, 5u, 7u, 15u, 16u, 17u, 31u, 33u, 1024u}) {
      const size_t bytesPerPixel = layout->bitsPerPixel / 8;
      // The row holds width x bytesPerPixel bytes, and the block's pitch is exactly that size.
      std::vector<uint8_t> bytes(width * bytesPerPixel);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
      KernelSwitch kernels;
      const PixelBlockDesc desc =
          MakeBlock(bytes.data(), layout->format, static_cast<UINT>(bytes.size()), width);
      std::unique_ptr<PixelCodec> fast = kernels.Create(desc, true);
      std::unique_ptr<PixelCodec> generic = kernels.Create(desc, false);
      ASSERT_TRUE(fast && generic);
      std::vector<UtColor> a(width), b(width);
      fast->DecodeRow(0, 0, a.data());
      generic->DecodeRow(0, 0, b.data());
      for (UINT x = 0; x < width; ++x) {
        ASSERT_TRUE(SameBits(a[x], b[x]))
            << "format " << layout->format << " width " << width << " pixel " << x << " bytes "
            << HexBytes(&bytes[x * bytesPerPixel], bytesPerPixel) << ": kernel "
            << ColorText(a[x]) << ", generic " << ColorText(b[x]);
      }
    }
  }
}

// Roughly one channel in four comes from SpecialValue, and the rest from -0.25 to 1.25. Both
// destinations start as 0xCD, and the kernel codec must write the same bytes as the generic one,
// pixel by pixel.
TEST(PixelRowKernels, EncodeMatchesTheGenericLoop) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> ordinary(-0.25f, 1.25f);
  for (const PixelCodecLayout* layout : FormatsWithKernels()) {
    for (UINT width : {1u, 2u, 3u, 4u, 5u, 7u, 15u, 16u, 17u, 31u, 33u, 1024u}) {
      const size_t bytesPerPixel = layout->bitsPerPixel / 8;
      std::vector<UtColor> colors(width);
      for (UtColor& c : colors) {
        float ch[4];
        for (float& v : ch) v = random() % 4 == 0 ? SpecialValue(random) : ordinary(random);
        c = UtColor(ch[0], ch[1], ch[2], ch[3]);
      }
      std::vector<uint8_t> a(width * bytesPerPixel, 0xCD), b(width * bytesPerPixel, 0xCD);
      KernelSwitch kernels;
      std::unique_ptr<PixelCodec> fast = kernels.Create(
          MakeBlock(a.data(), layout->format, static_cast<UINT>(a.size()), width), true);
      std::unique_ptr<PixelCodec> generic = kernels.Create(
          MakeBlock(b.data(), layout->format, static_cast<UINT>(b.size()), width), false);
      ASSERT_TRUE(fast && generic);
      // Each codec encodes its own copy of the colours, so anything EncodeRow does to its input
      // row cannot reach the other codec.
      std::vector<UtColor> inA = colors, inB = colors;
      fast->EncodeRow(0, 0, inA.data());
      generic->EncodeRow(0, 0, inB.data());
      for (UINT x = 0; x < width; ++x) {
        ASSERT_EQ(HexBytes(&a[x * bytesPerPixel], bytesPerPixel),
                  HexBytes(&b[x * bytesPerPixel], bytesPerPixel))
            << "format " << layout->format << " width " << width << " pixel " << x
            << " colour " << ColorText(colors[x]);
      }
    }
  }
}

}  // namespace

namespace {

// Same mix as in the encode test: each channel is special with chance one in four, and otherwise
// uniform over -0.25 to 1.25.
std::vector<UtColor> RandomColors(std::mt19937& random, UINT width) {
  std::uniform_real_distribution<float> ordinary(-0.25f, 1.25f);
  std::vector<UtColor> colors(width);
  for (UtColor& c : colors) {
    float ch[4];
    for (float& v : ch) v = random() % 4 == 0 ? SpecialValue(random) : ordinary(random);
    c = UtColor(ch[0], ch[1], ch[2], ch[3]);
  }
  return colors;
}

// Every family the processor has, called directly, against the generic codec.
TEST(PixelRowKernels, EveryFamilyMatchesTheGenericLoop) {
  std::mt19937 random(13);
  int families = 0;
  for (const PixelRowKernelFamily& family : PixelRowKernelFamilies()) {
    // Families the processor lacks are reported and skipped rather than failed.
    if (!family.available()) {
      std::printf("[   INFO   ] %s kernels not run: this processor lacks %s\n", family.name,
                  family.name);
      continue;
    }
    ++families;
    // An available family must provide at least one kernel set.
    EXPECT_FALSE(family.kernels().empty()) << family.name << " is available but has no kernels";
    for (const PixelRowKernels& kernels : family.kernels()) {
      // A kernel set is taken to be either L8, at one byte per pixel, or a four-byte format.
      const size_t bytesPerPixel = kernels.format == D3DFMT_L8 ? 1 : 4;
      for (UINT width : {1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 64u, 1000u}) {
        KernelSwitch generic;
        // Decoding.
        std::vector<uint8_t> bytes(width * bytesPerPixel);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        std::unique_ptr<PixelCodec> reference = generic.Create(
            MakeBlock(bytes.data(), kernels.format, static_cast<UINT>(bytes.size()), width), false);
        ASSERT_NE(reference, nullptr);
        // got has one extra colour filled with -9, a guard that the decode must leave intact.
        std::vector<UtColor> want(width), got(width + 1, UtColor(-9, -9, -9, -9));
        reference->DecodeRow(0, 0, want.data());
        // Calls the kernel directly, with no codec around it, against the reference codec's
        // output.
        kernels.decode(bytes.data(), got.data(), width);
        for (UINT x = 0; x < width; ++x) {
          ASSERT_TRUE(SameBits(got[x], want[x]))
              << family.name << " decode of format " << kernels.format << " width " << width
              << " pixel " << x << ": " << ColorText(got[x]) << " vs " << ColorText(want[x]);
        }
        EXPECT_TRUE(SameBits(got[width], UtColor(-9, -9, -9, -9))) << "wrote past the row";
        // Encoding; the luminance step belongs to the codec, before the kernel.
        const std::vector<UtColor> colors = RandomColors(random, width);
        std::vector<uint8_t> wantBytes(width * bytesPerPixel, 0xCD);
        std::vector<uint8_t> gotBytes(width * bytesPerPixel + 1, 0xCD);
        reference = generic.Create(MakeBlock(wantBytes.data(), kernels.format,
                                             static_cast<UINT>(wantBytes.size()), width),
                                   false);
        std::vector<UtColor> in = colors;
        // After the reference encodes its copy, in is reset from colors. The kernel therefore
        // starts from the original colours whatever EncodeRow did to its row.
        reference->EncodeRow(0, 0, in.data());
        in = colors;
        if (kernels.format == D3DFMT_L8) ReplaceRedByLuminance(in.data(), width);
        kernels.encode(in.data(), gotBytes.data(), width);
        // The extra 0xCD byte after the row must survive the encode.
        EXPECT_EQ(gotBytes[width * bytesPerPixel], 0xCD) << "wrote past the row";
        for (UINT x = 0; x < width; ++x) {
          ASSERT_EQ(HexBytes(&gotBytes[x * bytesPerPixel], bytesPerPixel),
                    HexBytes(&wantBytes[x * bytesPerPixel], bytesPerPixel))
              << family.name << " encode of format " << kernels.format << " width " << width
              << " pixel " << x << " colour " << ColorText(colors[x]);
        }
      }
    }
  }
  // At least one family must run on the test machine, or the test fails.
  EXPECT_GE(families, 1);
}

}  // namespace

namespace {

// Every family against the generic codec over rows that start anywhere a UtColor may (every
// 4-byte offset within a cache line) and packed rows at every byte offset, for every width up to
// two full groups of the widest family: the kernels take pixels one group at a time before and
// after their aligned loop, and must neither miss one nor touch a byte outside the row.
TEST(PixelRowKernels, EveryFamilyMatchesAtEveryAlignmentAndWidth) {
  std::mt19937 random(17);
  constexpr float kGuard = -9.0f;
  constexpr uint8_t kGuardByte = 0xCD;
  for (const PixelRowKernelFamily& family : PixelRowKernelFamilies()) {
    if (!family.available()) continue;
    for (const PixelRowKernels& kernels : family.kernels()) {
      const size_t bytesPerPixel = kernels.format == D3DFMT_L8 ? 1 : 4;
      for (UINT width = 0; width <= 40; ++width) {
        // floatOffset runs over each 4-byte position in the 64-byte-aligned buffer. The packed
        // side uses floatOffset modulo 4 as its byte offset, which covers every byte misalignment.
        for (size_t floatOffset = 0; floatOffset < 16; ++floatOffset) {
          const size_t byteOffset = floatOffset % 4;
          // Decoding into a row of colours that starts floatOffset floats into a line.
          std::vector<uint8_t> packed(byteOffset + width * bytesPerPixel + 1);
          for (uint8_t& b : packed) b = static_cast<uint8_t>(random());
          std::vector<UtColor> want(width);
          // No reference codec is made for width 0. The kernel is still called then, and must
          // leave every guard intact.
          if (width > 0) {
            KernelSwitch generic;
            std::unique_ptr<PixelCodec> reference = generic.Create(
                MakeBlock(packed.data() + byteOffset, kernels.format,
                          static_cast<UINT>(width * bytesPerPixel), width),
                false);
            ASSERT_NE(reference, nullptr);
            reference->DecodeRow(0, 0, want.data());
          }
          // The buffer is 16 floats of lead room plus 41 colours and 4 spare, 184 floats in all.
          // The widest row, 160 floats starting at offset 15, ends at float 175, inside the
          // buffer.
          alignas(64) float floats[16 + 4 * 41 + 4];
          std::fill(std::begin(floats), std::end(floats), kGuard);
          UtColor* const out = reinterpret_cast<UtColor*>(floats + floatOffset);
          kernels.decode(packed.data() + byteOffset, out, width);
          for (UINT x = 0; x < width; ++x) {
            ASSERT_TRUE(SameBits(out[x], want[x]))
                << family.name << " decode of format " << kernels.format << " width " << width
                << " row offset " << 4 * floatOffset << " pixel " << x << ": "
                << ColorText(out[x]) << " vs " << ColorText(want[x]);
          }
          // Every float outside the 4 x width written by the decode must still hold the guard,
          // before the row as well as after it.
          for (size_t f = 0; f < std::size(floats); ++f) {
            if (f >= floatOffset && f < floatOffset + 4 * width) continue;
            ASSERT_EQ(floats[f], kGuard) << family.name << " decode of format " << kernels.format
                                         << " width " << width << " row offset "
                                         << 4 * floatOffset << " wrote float " << f;
          }
          // Encoding from that row into packed bytes at byteOffset.
          const std::vector<UtColor> colors = RandomColors(random, width);
          // One guard byte after the reference row, never compared, keeps the reference encode
          // within a buffer larger than its row.
          std::vector<uint8_t> wantBytes(width * bytesPerPixel + 1, kGuardByte);
          if (width > 0) {
            KernelSwitch generic;
            std::unique_ptr<PixelCodec> reference = generic.Create(
                MakeBlock(wantBytes.data(), kernels.format,
                          static_cast<UINT>(width * bytesPerPixel), width),
                false);
            std::vector<UtColor> in = colors;
            reference->EncodeRow(0, 0, in.data());
          }
          // The buffer is refilled with guards and the colours are copied in at the same offset,
          // so the encoder reads from the misaligned start.
          std::fill(std::begin(floats), std::end(floats), kGuard);
          UtColor* const in = reinterpret_cast<UtColor*>(floats + floatOffset);
          for (UINT x = 0; x < width; ++x) in[x] = colors[x];
          if (kernels.format == D3DFMT_L8) ReplaceRedByLuminance(in, width);
          // The packed destination has byteOffset guard bytes before the row and eight after it,
          // and all of them must keep 0xCD.
          std::vector<uint8_t> gotBytes(byteOffset + width * bytesPerPixel + 8, kGuardByte);
          kernels.encode(in, gotBytes.data() + byteOffset, width);
          for (UINT x = 0; x < width; ++x) {
            ASSERT_EQ(HexBytes(&gotBytes[byteOffset + x * bytesPerPixel], bytesPerPixel),
                      HexBytes(&wantBytes[x * bytesPerPixel], bytesPerPixel))
                << family.name << " encode of format " << kernels.format << " width " << width
                << " row offset " << 4 * floatOffset << " pixel " << x << " colour "
                << ColorText(colors[x]);
          }
          for (size_t b = 0; b < gotBytes.size(); ++b) {
            if (b >= byteOffset && b < byteOffset + width * bytesPerPixel) continue;
            ASSERT_EQ(gotBytes[b], kGuardByte)
                << family.name << " encode of format " << kernels.format << " width " << width
                << " wrote byte " << b;
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// Every kernel of every family returns with the upper halves of the vector registers clear,
// whatever the width (the partial groups at a row's ends go through helpers of their own).
TEST(PixelRowKernels, EveryFamilyReturnsWithTheUpperVectorStateClear) {
  // Skipped where XGETBV with ECX = 1 is unavailable, since the in-use bits cannot be read there.
  if (!VectorUpperStateKnown()) GTEST_SKIP() << "the processor does not report the vector state";
  // One byte buffer and 40 colours serve both directions: decode writes into colors and encode
  // reads them back. Only the register state the kernel leaves behind is checked, not the values.
  std::vector<uint8_t> bytes(4 * 40 + 4, 0x5A);
  std::vector<UtColor> colors(40, UtColor(0.25f, 0.5f, 0.75f, 1.0f));
  for (const PixelRowKernelFamily& family : PixelRowKernelFamilies()) {
    if (!family.available()) continue;
    for (const PixelRowKernels& kernels : family.kernels()) {
      for (UINT width = 0; width <= 40; ++width) {
        // Clearing before each call means any in-use bit seen afterwards was set by that kernel.
        ClearVectorUpperState();
        kernels.decode(bytes.data(), colors.data(), width);
        EXPECT_FALSE(VectorUpperStateInUse())
            << family.name << " decode of format " << kernels.format << " width " << width;
        ClearVectorUpperState();
        kernels.encode(colors.data(), bytes.data(), width);
        EXPECT_FALSE(VectorUpperStateInUse())
            << family.name << " encode of format " << kernels.format << " width " << width;
      }
    }
  }
}

}  // namespace

namespace {

// Ordered dithering through the kernels against the generic loop: every row phase (y and z
// modulo 4, so both directions) and widths on either side of the kernels' groups.
TEST(PixelRowKernels, DitheredEncodeMatchesTheGenericLoop) {
  std::mt19937 random(23);
  int formats = 0;
  for (const PixelCodecLayout* layout : FormatsWithKernels()) {
    {
      KernelSwitch enabled;
      SetPixelRowKernelsEnabled(true);
      if (!FindPixelRowDitheredEncode(layout->format)) continue;
    }
    ++formats;
    const UINT bytesPerPixel = layout->bitsPerPixel / 8;
    for (UINT width : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 13u, 16u, 31u, 1000u}) {
      for (UINT z = 0; z < 4; ++z) {
        for (UINT y = 0; y < 4; ++y) {
          const std::vector<UtColor> colors = RandomColors(random, width);
          BlockOptions options;
          options.orderedDither = TRUE;
          // Each block is four rows by four slices, every byte 0xCD, with pitch x 4 as slice
          // pitch. Row y of slice z therefore starts at (z x 4 + y) x pitch; for example, width 2
          // in a four-byte format puts y 1, z 2 at 72.
          std::vector<uint8_t> want(size_t{width} * 4 * 4 * bytesPerPixel, 0xCD), got = want;
          const UINT pitch = width * bytesPerPixel;
          KernelSwitch kernels;
          std::unique_ptr<PixelCodec> generic =
              kernels.Create(MakeBlock(want.data(), layout->format, pitch, width, 4, 4, pitch * 4, options), false);
          std::unique_ptr<PixelCodec> fast =
              kernels.Create(MakeBlock(got.data(), layout->format, pitch, width, 4, 4, pitch * 4, options), true);
          ASSERT_TRUE(generic && fast);
          std::vector<UtColor> in = colors;
          // Each codec encodes a fresh copy of the colours, since EncodeRow may alter its input
          // row.
          generic->EncodeRow(y, z, in.data());
          in = colors;
          fast->EncodeRow(y, z, in.data());
          const size_t row = (size_t{z} * 4 + y) * pitch;
          for (UINT x = 0; x < width; ++x) {
            ASSERT_EQ(HexBytes(&got[row + x * bytesPerPixel], bytesPerPixel),
                      HexBytes(&want[row + x * bytesPerPixel], bytesPerPixel))
                << "format " << layout->format << " width " << width << " row " << y << " slice " << z << " pixel "
                << x << " colour " << ColorText(colors[x]);
          }
          // Comparing the whole blocks also checks that the other fifteen rows stayed 0xCD in
          // both.
          EXPECT_EQ(got, want) << "format " << layout->format << ": bytes outside the row changed";
        }
      }
    }
  }
  // Fails rather than passing with nothing checked when no format has a dithered row encoder.
  EXPECT_GE(formats, 1) << "no format has a dithered row encoder";
}

}  // namespace
