// Files the library writes, read by independent decoders: ImageMagick, Pillow and netpbm. Each
// must give the pixels the library itself reads from the same file (for the formats whose
// reader is in the library, through that reader; otherwise the stored pixels as the library's
// codecs decode them). The decoders are packages that scripts/setup installs; without one its
// cases skip, saying so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d3d9/runtime/runtime_config.h"
#include "save_test_support.h"
#include "temp_dir.h"
#include "tests/ut/texture/runtime_device.h"
#include "tests/ut/writers/writer_test_support.h"
#include "ut/image/decoded_image.h"
#include "tests/support/external_files.h"

namespace {

enum Reader { kImageMagick, kPillow, kNetpbm };

const char* ReaderName(Reader reader) {
  switch (reader) {
    case kImageMagick: return "ImageMagick";
    case kPillow: return "Pillow";
    case kNetpbm: return "netpbm";
  }
  return "";
}

bool Have(Reader reader) {
  const char* probe = reader == kImageMagick ? "convert-im6.q16 -version"
                      : reader == kPillow    ? "/usr/bin/python3 -c 'import PIL.Image'"
                                             : "pfmtopam -version";
  return std::system((std::string(probe) + " > /dev/null 2>&1").c_str()) == 0;
}

// The reader's decode of a file as 8-bit RGBA rows, top row first.
// For ImageMagick, `prefix` names the file format and `options` follow the file.
std::vector<uint8_t> DecodeRgba(Reader reader, const std::string& path, const char* prefix, const char* options) {
  switch (reader) {
    case kImageMagick:
      return CommandOutput(std::string("convert-im6.q16 '") + prefix + path + "' " + options + " -depth 8 rgba:- 2>/dev/null");
    case kPillow:
      return CommandOutput("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                    "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\" '" +
                    path + "' 2>/dev/null");
    case kNetpbm: {
      // A PAM of 8-bit RGB tuples after a text header ending in ENDHDR.
      const std::vector<uint8_t> pam = CommandOutput("pfmtopam -maxval 255 '" + path + "' 2>/dev/null");
      const std::string text(pam.begin(), pam.end());
      const size_t end = text.find("ENDHDR\n");
      if (end == std::string::npos) return {};
      std::vector<uint8_t> rgba;
      for (size_t i = end + 7; i + 2 < pam.size(); i += 3) rgba.insert(rgba.end(), {pam[i], pam[i + 1], pam[i + 2], 255});
      return rgba;
    }
  }
  return {};
}

enum Channels { kRgba, kRgb, kRg };

// One reader of one case: the channels it reads as the library does, within `tolerance`
// 8-bit steps.
struct Check {
  Reader reader;
  int tolerance;
  Channels channels;
};

struct Case {
  D3DFORMAT format;
  UtImageFileFormat file;
  std::vector<Check> checks;
};

class IndependentReaders : public RuntimeDeviceTest {
 protected:
  void SetUp() override {
    RuntimeDeviceTest::SetUp();
    d3d9rt::SetFormatRule(d3d9rt::EveryFormatExcept({}));
  }

  // A texture of `format` filled with distinct bytes (floats in [0, 1] for float formats).
  ComPtr<IDirect3DTexture9> Source(D3DFORMAT format, UINT width, UINT height) {
    ComPtr<IDirect3DTexture9> texture;
    EXPECT_EQ(device()->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, texture.GetAddressOf(), nullptr),
              D3D_OK);
    if (!texture) return texture;
    if (format == D3DFMT_A32B32G32R32F) {
      D3DLOCKED_RECT locked{};
      texture->LockRect(0, &locked, nullptr, 0);
      const std::vector<uint8_t> bytes = writer_test::Pattern(size_t(width) * height * 4, 7);
      for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width * 4; ++x)
          reinterpret_cast<float*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
              bytes[y * width * 4 + x] / 255.0f;
      texture->UnlockRect(0);
    } else if (format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5) {
      // Blocks as encoders make them. (Random blocks would differ in meaning: with colour0 not
      // above colour1, the library reads DXT3 and DXT5 colours in three-colour mode as it
      // reads DXT1, these readers in four-colour mode.)
      const std::vector<uint8_t> picture = save_test::SmoothPicture(width, height);
      ComPtr<IDirect3DSurface9> level;
      texture->GetSurfaceLevel(0, level.GetAddressOf());
      const RECT rect = {0, 0, LONG(width), LONG(height)};
      EXPECT_EQ(UtLoadSurfaceFromMemory(level.Get(), nullptr, nullptr, picture.data(), D3DFMT_A8R8G8B8, width * 4,
                                        nullptr, &rect, UT_FILTER_NONE, 0),
                S_OK);
    } else {
      save_test::FillTexture(texture.Get());
    }
    return texture;
  }

  // The library's own reading of the stored pixels, as 8-bit RGBA: the source converted to
  // A8R8G8B8 by the library's codecs.
  std::vector<uint8_t> OwnRgba(IDirect3DTexture9* source, UINT width, UINT height) {
    ComPtr<IDirect3DSurface9> level, target;
    source->GetSurfaceLevel(0, level.GetAddressOf());
    EXPECT_EQ(device()->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                    target.GetAddressOf(), nullptr),
              D3D_OK);
    EXPECT_EQ(UtLoadSurfaceFromSurface(target.Get(), nullptr, nullptr, level.Get(), palette, nullptr, UT_FILTER_NONE, 0),
              S_OK);
    std::vector<uint8_t> rgba;
    D3DLOCKED_RECT locked{};
    target->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    for (UINT y = 0; y < height; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
      for (UINT x = 0; x < width; ++x) rgba.insert(rgba.end(), {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]});
    }
    target->UnlockRect();
    return rgba;
  }

  PALETTEENTRY palette[256];
};

const char* Extension(UtImageFileFormat file) {
  switch (file) {
    case UT_IFF_BMP: return "bmp";
    case UT_IFF_JPG: return "jpg";
    case UT_IFF_PNG: return "png";
    case UT_IFF_DDS: return "dds";
    case UT_IFF_HDR: return "hdr";
    case UT_IFF_PFM: return "pfm";
    default: return "img";
  }
}

// Every compared channel within the tolerance; reports the largest difference of each channel
// and where the first one past the tolerance is.
void Compare(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& theirs, const Check& check, UINT width) {
  ASSERT_EQ(ours.size(), theirs.size()) << "the reader could not read the file";
  const size_t channels = check.channels == kRgba ? 4 : check.channels == kRgb ? 3 : 2;
  int worst[4] = {};
  size_t first = ours.size();
  for (size_t i = 0; i < ours.size(); ++i) {
    if (i % 4 >= channels) continue;
    const int diff = std::abs(int(ours[i]) - int(theirs[i]));
    worst[i % 4] = std::max(worst[i % 4], diff);
    if (diff > check.tolerance && first == ours.size()) first = i;
  }
  if (first < ours.size()) {
    ADD_FAILURE() << "largest differences (r g b a) " << worst[0] << " " << worst[1] << " " << worst[2] << " "
                  << worst[3] << "; first at pixel (" << (first / 4) % width << ", " << (first / 4) / width
                  << ") channel " << first % 4 << ": ours " << int(ours[first]) << ", theirs " << int(theirs[first]);
  }
}

// Our decode of a JPEG file (the library's JPEG reader) as 8-bit RGBA.
std::vector<uint8_t> OwnJpegRgba(const std::vector<uint8_t>& file) {
  DecodedImage image;
  if (file.empty() || image.Load(file.data(), UINT(file.size()), nullptr, TRUE) != S_OK) return {};
  std::vector<uint8_t> rgba;
  for (UINT y = 0; y < image.height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(image.pixels) + size_t(y) * image.rowPitch;
    for (UINT x = 0; x < image.width; ++x) rgba.insert(rgba.end(), {row[4 * x + 2], row[4 * x + 1], row[4 * x], 255});
  }
  return rgba;
}

TEST_F(IndependentReaders, EveryWrittenFileReadsAsTheLibraryReadsIt) {
  for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i * 7), BYTE(255 - i), BYTE(i ^ 0x5A), 255};
  constexpr Reader kIm = kImageMagick;
  // Where a reader is missing or compares fewer channels, the comment says what it does not do.
  const std::vector<Case> cases = {
      {D3DFMT_R8G8B8, UT_IFF_BMP, {{kIm, 0, kRgba}, {kPillow, 0, kRgba}}},
      // Pillow reads 32-bit rows without bit fields as blue, green, red and an unused byte.
      {D3DFMT_A8R8G8B8, UT_IFF_BMP, {{kIm, 0, kRgba}, {kPillow, 0, kRgb}}},
      // The fourth byte is unused; ImageMagick (as the library's BMP reader) takes it for alpha.
      {D3DFMT_X8R8G8B8, UT_IFF_BMP, {{kIm, 0, kRgb}, {kPillow, 0, kRgb}}},
      {D3DFMT_X1R5G5B5, UT_IFF_BMP, {{kIm, 1, kRgba}, {kPillow, 1, kRgba}}},
      // Pillow 9 reads no 52- or 56-byte header (the bit-field formats below). ImageMagick reads
      // an alpha mask after any header longer than 40 bytes (for a 52-byte one, from the
      // pixels), widens fields narrower than 5 bits by shifting without repeating their bits
      // (an error below 2^(8 - width)), and reads a 1- or 2-bit alpha the same way.
      {D3DFMT_R5G6B5, UT_IFF_BMP, {{kIm, 1, kRgb}}},
      {D3DFMT_X4R4G4B4, UT_IFF_BMP, {{kIm, 15, kRgb}}},
      {D3DFMT_A1R5G5B5, UT_IFF_BMP, {{kIm, 1, kRgb}}},
      {D3DFMT_A4R4G4B4, UT_IFF_BMP, {{kIm, 15, kRgba}}},
      {D3DFMT_A8R3G3B2, UT_IFF_BMP, {{kIm, 63, kRgba}}},
      {D3DFMT_A8L8, UT_IFF_BMP, {{kIm, 1, kRgba}}},
      {D3DFMT_L16, UT_IFF_BMP, {{kIm, 1, kRgb}}},
      {D3DFMT_X8B8G8R8, UT_IFF_BMP, {{kIm, 0, kRgb}}},
      {D3DFMT_A8B8G8R8, UT_IFF_BMP, {{kIm, 0, kRgba}}},
      // No blue field: the library reads a missing blue as full, ImageMagick as none.
      {D3DFMT_G16R16, UT_IFF_BMP, {{kIm, 1, kRg}}},
      {D3DFMT_A2B10G10R10, UT_IFF_BMP, {{kIm, 1, kRgb}}},
      {D3DFMT_A2R10G10B10, UT_IFF_BMP, {{kIm, 1, kRgb}}},
      {D3DFMT_R3G3B2, UT_IFF_BMP, {{kIm, 1, kRgba}, {kPillow, 1, kRgba}}},
      {D3DFMT_P8, UT_IFF_BMP, {{kIm, 0, kRgba}, {kPillow, 0, kRgba}}},
      {D3DFMT_L8, UT_IFF_BMP, {{kIm, 0, kRgba}, {kPillow, 0, kRgba}}},
      {D3DFMT_X8R8G8B8, UT_IFF_PNG, {{kIm, 0, kRgba}, {kPillow, 0, kRgba}}},
      // Against the library's JPEG reader; libjpeg's inverse transforms differ by a step.
      {D3DFMT_X8R8G8B8, UT_IFF_JPG, {{kIm, 1, kRgba}, {kPillow, 1, kRgba}}},
      {D3DFMT_A8R8G8B8, UT_IFF_DDS, {{kIm, 0, kRgba}, {kPillow, 0, kRgba}}},
      // Pillow reads uncompressed RGB without alpha as 24 bits whatever the bit count, and no
      // fields other than whole bytes; ImageMagick reads 32-bit pixels as blue, green, red,
      // alpha whatever the masks, and no two-channel luminance.
      {D3DFMT_X8R8G8B8, UT_IFF_DDS, {{kIm, 0, kRgba}}},
      {D3DFMT_R8G8B8, UT_IFF_DDS, {{kIm, 0, kRgba}, {kPillow, 0, kRgba}}},
      {D3DFMT_R5G6B5, UT_IFF_DDS, {{kIm, 1, kRgba}}},
      {D3DFMT_A1R5G5B5, UT_IFF_DDS, {{kIm, 1, kRgba}}},
      {D3DFMT_A4R4G4B4, UT_IFF_DDS, {{kIm, 1, kRgba}}},
      {D3DFMT_L8, UT_IFF_DDS, {{kIm, 0, kRgba}, {kPillow, 0, kRgba}}},
      {D3DFMT_A8L8, UT_IFF_DDS, {{kPillow, 0, kRgba}}},
      {D3DFMT_A8B8G8R8, UT_IFF_DDS, {{kPillow, 0, kRgba}}},
      // The one known difference of meaning: the DDS table stores D3DFMT_A2B10G10R10 with the
      // red mask 0x3FF00000 and D3DFMT_A2R10G10B10 with 0x3FF (the masks that Direct3D's own
      // tools have always written for them), so a reader that goes by the masks swaps red and
      // blue in both. Neither reader here takes 10-bit DDS files, so they are not compared.
      // The colours between the end points are rounded differently: one step.
      {D3DFMT_DXT1, UT_IFF_DDS, {{kIm, 1, kRgba}, {kPillow, 1, kRgba}}},
      {D3DFMT_DXT3, UT_IFF_DDS, {{kIm, 1, kRgba}, {kPillow, 1, kRgba}}},
      {D3DFMT_DXT5, UT_IFF_DDS, {{kIm, 1, kRgba}, {kPillow, 1, kRgba}}},
      // Pillow 9 reads neither Radiance nor PFM files. RGBE keeps 8 bits relative to the
      // largest channel of a pixel: smaller channels are within 2 steps, and readers round
      // the mantissa differently.
      {D3DFMT_A32B32G32R32F, UT_IFF_HDR, {{kIm, 3, kRgb}}},
      {D3DFMT_A32B32G32R32F, UT_IFF_PFM, {{kIm, 1, kRgb}, {kNetpbm, 1, kRgb}}},
  };
  win32_test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " as " << Extension(c.file));
    // Odd sides, so that BMP rows are padded; whole blocks and powers of two for DXT.
    const bool blocks = c.format == D3DFMT_DXT1 || c.format == D3DFMT_DXT3 || c.format == D3DFMT_DXT5;
    const UINT kWidth = blocks ? 16 : 7, kHeight = blocks ? 8 : 5;
    ComPtr<IDirect3DTexture9> source = Source(c.format, kWidth, kHeight);
    ASSERT_TRUE(source);
    const std::string path = dir.File(std::string("picture.") + Extension(c.file));
    ASSERT_EQ(UtSaveTextureToFileA(path.c_str(), c.file, source.Get(), palette), S_OK);
    const std::vector<uint8_t> ours = c.file == UT_IFF_JPG ? OwnJpegRgba(save_test::ReadFileBytes(path))
                                                           : OwnRgba(source.Get(), kWidth, kHeight);
    for (const Check& check : c.checks) {
      SCOPED_TRACE(ReaderName(check.reader));
      if (!Have(check.reader)) {
        std::printf("skipped: %s is not installed\n", ReaderName(check.reader));
        continue;
      }
      const char* prefix = c.file == UT_IFF_HDR ? "hdr:" : c.file == UT_IFF_PFM ? "pfm:" : "";
      // ImageMagick takes Radiance pixels as linear light and would encode them for display.
      const char* options = c.file == UT_IFF_HDR ? "-set colorspace sRGB" : "";
      Compare(ours, DecodeRgba(check.reader, path, prefix, options), check, kWidth);
    }
  }
}

}  // namespace
