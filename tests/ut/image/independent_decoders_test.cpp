// BMP and PNG files written by an independent encoder (ImageMagick) from one photo-like picture,
// decoded by Load and by independent decoders: ImageMagick itself, Pillow and stb_image. The
// pixels must be equal; where a format stores fewer bits than the reference's 8, only the stored
// bits are compared (stated per case).

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ut/image/decoded_image.h"
#include "ut/pixel/private_formats.h"
#include "tests/support/external_files.h"

namespace {

// Odd sizes make BMP rows need padding: 37 pixels of 24 bits are 111 bytes, stored in 112, and at
// 4 bits they take 19 bytes, stored in 20.
constexpr int kWidth = 37;
constexpr int kHeight = 23;
constexpr const char* kPython = "/usr/bin/python3";

// std::system returns -1 when no shell could be run. Only a normal exit with code 0 counts, so a
// command killed by a signal fails.
bool RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder of its own for the files of one run, removed afterwards.
class Workspace {
 public:
  // mkdtemp replaces the Xs in pattern in place. On failure path_ stays empty, ok() is false and
  // the destructor removes nothing.
  Workspace() {
    char pattern[] = "/tmp/ut_independent_XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~Workspace() {
    if (!path_.empty()) RunCommand("rm -rf '" + path_ + "'");
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

// The picture: smooth gradients with noise, as in a photograph, written as a binary PPM.
void WritePicture(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int n = int(noise >> 27) - 16;
      const int rgb[3] = {x * 255 / kWidth + n, y * 255 / kHeight - n, (x + y) * 4 + n / 2};
      for (int v : rgb) std::fputc(v < 0 ? 0 : v > 255 ? 255 : v, f);
    }
  }
  std::fclose(f);
}

// RGBA samples of the decoded record at `bits` (8 or 16) per sample, top row first.
std::vector<uint16_t> OurRgba(const DecodedImage& image, int bits) {
  std::vector<uint16_t> out;
  // For an 8-bit reference, only the high byte of each 16-bit sample is kept: 0xABCD becomes 0xAB.
  const int shift16 = bits == 8 ? 8 : 0;  // 16-bit samples brought to the reference's depth
  // Widens 5 and 6 bits to 8 by repeating the top bits below: rep5(31) is 255, and rep5(16) is 128
  // | 4 = 132.
  auto rep5 = [](uint32_t v) { return uint16_t(v << 3 | v >> 2); };
  auto rep6 = [](uint32_t v) { return uint16_t(v << 2 | v >> 4); };
  for (UINT y = 0; y < image.height; ++y) {
    const BYTE* row = static_cast<const BYTE*>(image.pixels) + size_t{y} * image.rowPitch;
    for (UINT x = 0; x < image.width; ++x) {
      uint16_t r = 0, g = 0, b = 0, a = 255;
      // The little-endian 16-bit sample starting at byte i of the row.
      auto w16 = [&](int i) { return uint16_t((row[i] | row[i + 1] << 8) >> shift16); };
      switch (image.format) {
        case D3DFMT_P8: {
          // peFlags holds the entry's alpha.
          const PALETTEENTRY& e = image.palette[row[x]];
          r = e.peRed, g = e.peGreen, b = e.peBlue, a = e.peFlags;
          break;
        }
        case D3DFMT_L8: r = g = b = row[x]; break;
        case D3DFMT_A8L8: r = g = b = row[2 * x], a = row[2 * x + 1]; break;
        // These formats store blue first in memory.
        case D3DFMT_R8G8B8: b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2]; break;
        case D3DFMT_X8R8G8B8: b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2]; break;
        case D3DFMT_A8R8G8B8: b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2], a = row[4 * x + 3]; break;
        case D3DFMT_R5G6B5: {
          const uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
          r = rep5(v >> 11), g = rep6((v >> 5) & 0x3F), b = rep5(v & 0x1F);
          break;
        }
        case D3DFMT_X1R5G5B5: {
          const uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
          r = rep5((v >> 10) & 0x1F), g = rep5((v >> 5) & 0x1F), b = rep5(v & 0x1F);
          break;
        }
        case D3DFMT_L16: r = g = b = w16(2 * x), a = uint16_t(0xFFFF >> shift16); break;
        default:
          if (image.format == UT_FMT_A16L16) {
            r = g = b = w16(4 * x), a = w16(4 * x + 2);
          } else if (image.format == UT_FMT_R16G16B16) {
            b = w16(6 * x), g = w16(6 * x + 2), r = w16(6 * x + 4), a = uint16_t(0xFFFF >> shift16);
          } else if (image.format == D3DFMT_A16B16G16R16) {
            r = w16(8 * x), g = w16(8 * x + 2), b = w16(8 * x + 4), a = w16(8 * x + 6);
          } else {
            // An empty result makes the size check against every reference fail.
            ADD_FAILURE() << "no RGBA conversion for format " << image.format;
            return {};
          }
      }
      if (bits == 16 && image.format == D3DFMT_L8) a = 0xFFFF;
      out.insert(out.end(), {r, g, b, a});
    }
  }
  return out;
}

struct Reference {
  std::string name;
  std::vector<uint16_t> rgba;  // empty: the decoder refused the file
};

std::vector<uint16_t> Widen(const uint8_t* p, size_t n) { return std::vector<uint16_t>(p, p + n); }

// Writes raw RGBA at the requested depth with big-endian samples, and a failed command gives an
// empty result. At 8 bits the bytes are the samples; at 16 bits each pair is joined high byte
// first, so bytes 0x12 0x34 give 0x1234.
Reference ImageMagickRgba(const Workspace& w, const std::string& file, int bits) {
  const std::string raw = w.File("im.rgba");
  const bool ok = RunCommand("convert-im6.q16 '" + file + "' -depth " + std::to_string(bits) + " -endian MSB rgba:'" + raw + "'");
  const std::vector<uint8_t> bytes = ok ? FileBytes(raw) : std::vector<uint8_t>{};
  Reference r{"ImageMagick", {}};
  if (bits == 8) return {r.name, Widen(bytes.data(), bytes.size())};
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) r.rgba.push_back(uint16_t(bytes[i] << 8 | bytes[i + 1]));  // big-endian
  return r;
}

// The file names are passed in sys.argv, so the Python source stays fixed. convert('RGBA') yields
// 8 bits per channel, which is why the 16-bit cases leave Pillow out.
Reference PillowRgba(const Workspace& w, const std::string& file) {
  const std::string raw = w.File("pil.rgba");
  const bool ok = RunCommand(std::string(kPython) + " -c \"import sys; from PIL import Image; "
                      "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\" '" +
                      file + "' '" + raw + "'");
  const std::vector<uint8_t> bytes = ok ? FileBytes(raw) : std::vector<uint8_t>{};
  return {"Pillow", Widen(bytes.data(), bytes.size())};
}

Reference StbRgba(const std::vector<uint8_t>& file, int bits) {
  int w = 0, h = 0, n = 0;
  Reference r{"stb_image", {}};
  if (bits == 16) {
    // Requesting 4 channels makes stb_image expand grey, palette and RGB data to RGBA whatever n
    // is; a null result leaves rgba empty.
    stbi_us* p = stbi_load_16_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
    if (p) r.rgba.assign(p, p + size_t(w) * h * 4);
    stbi_image_free(p);
  } else {
    stbi_uc* p = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
    if (p) r.rgba = Widen(p, size_t(w) * h * 4);
    stbi_image_free(p);
  }
  return r;
}

struct Encoding {
  const char* name;
  const char* options;  // ImageMagick options and output prefix
  UtImageFileFormat fileFormat;
  D3DFORMAT format;
  int bits;          // reference depth: 8, or 16 for the 16-bit PNG formats
  int comparedBits;  // top bits of each sample compared: the bits the format stores
  bool stb;          // stb_image reads it (it has no run-length BMP)
  bool pillow;       // Pillow reads it at full depth (it takes 16-bit PNG down to 8 bits)
};

// gtest prints a parameter through this, so failure messages show the case name instead of raw
// bytes.
void PrintTo(const Encoding& e, std::ostream* os) { *os << e.name; }

// Each options string ends in the writer's prefix, to which the output path is appended. For
// RGB565 the 8-bit references are compared on their top 5 bits, so drop is 3 and 132 matches
// anything in 128..135.
const Encoding kEncodings[] = {
    {"bmp2_core_24bit", "BMP2:", UT_IFF_BMP, D3DFMT_R8G8B8, 8, 8, true, true},
    {"bmp3_24bit", "-type TrueColor BMP3:", UT_IFF_BMP, D3DFMT_R8G8B8, 8, 8, true, true},
    {"bmp4_v5_24bit", "-type TrueColor BMP:", UT_IFF_BMP, D3DFMT_R8G8B8, 8, 8, true, true},
    {"bmp3_8bit_palette", "-colors 200 -compress None BMP3:", UT_IFF_BMP, D3DFMT_P8, 8, 8, true, true},
    {"bmp3_4bit_palette", "-colors 16 -compress None BMP3:", UT_IFF_BMP, D3DFMT_P8, 8, 8, true, true},
    {"bmp3_1bit", "-monochrome BMP3:", UT_IFF_BMP, D3DFMT_P8, 8, 8, true, true},
    {"bmp3_rle8", "-colors 200 -compress RLE BMP3:", UT_IFF_BMP, D3DFMT_P8, 8, 8, false, true},
    {"bmp_v5_32bit_alpha", "-alpha set -channel A -fx 'i/w' +channel BMP:", UT_IFF_BMP, D3DFMT_A8R8G8B8, 8, 8, true, true},
    // 5 and 6 bits a channel: references widen them with their own rounding.
    {"bmp_v5_rgb565", "-define bmp:subtype=RGB565 BMP:", UT_IFF_BMP, D3DFMT_R5G6B5, 8, 5, true, true},
    {"png8_palette", "PNG8:", UT_IFF_PNG, D3DFMT_P8, 8, 8, true, true},
    {"png8_palette_alpha", "-alpha set -channel A -fx 'i>18' +channel PNG8:", UT_IFF_PNG, D3DFMT_P8, 8, 8, true, true},
    {"png24", "PNG24:", UT_IFF_PNG, D3DFMT_X8R8G8B8, 8, 8, true, true},
    {"png24_interlaced", "-interlace PNG PNG24:", UT_IFF_PNG, D3DFMT_X8R8G8B8, 8, 8, true, true},
    {"png32", "-alpha set -channel A -fx 'j/h' +channel PNG32:", UT_IFF_PNG, D3DFMT_A8R8G8B8, 8, 8, true, true},
    {"png48", "-depth 16 -evaluate multiply 1.001 PNG48:", UT_IFF_PNG, UT_FMT_R16G16B16, 16, 16, true, false},
    {"png64", "-depth 16 -alpha set -channel A -fx 'i/w' +channel -evaluate multiply 1.001 PNG64:", UT_IFF_PNG,
     D3DFMT_A16B16G16R16, 16, 16, true, false},
    {"png_grey8", "-colorspace Gray -type Grayscale PNG:", UT_IFF_PNG, D3DFMT_L8, 8, 8, true, true},
    {"png_grey_alpha8", "-colorspace Gray -alpha set -channel A -fx 'i/w' +channel -type GrayscaleAlpha PNG:",
     UT_IFF_PNG, D3DFMT_A8L8, 8, 8, true, true},
    {"png_grey16", "-colorspace Gray -depth 16 -evaluate multiply 1.001 -type Grayscale PNG:", UT_IFF_PNG,
     D3DFMT_L16, 16, 16, true, false},
    {"png_grey1", "-monochrome PNG:", UT_IFF_PNG, D3DFMT_L8, 8, 8, true, true},
};

class IndependentDecoders : public testing::TestWithParam<Encoding> {};

// Each instance takes the encoding's name as its suffix.
INSTANTIATE_TEST_SUITE_P(ImageMagickFiles, IndependentDecoders, testing::ValuesIn(kEncodings),
                         [](const testing::TestParamInfo<Encoding>& info) { return std::string(info.param.name); });

TEST_P(IndependentDecoders, PixelsEqualTheirs) {
  const Encoding& e = GetParam();
  // ImageMagick both writes the file and serves as a reference, so without it the case is skipped.
  if (!RunCommand("command -v convert-im6.q16 >/dev/null")) GTEST_SKIP() << "ImageMagick is not installed (scripts/setup)";
  Workspace w;
  ASSERT_TRUE(w.ok());
  const std::string source = w.File("picture.ppm");
  const std::string file = w.File(std::string(e.name) + ".img");
  WritePicture(source);
  ASSERT_TRUE(RunCommand("convert-im6.q16 '" + source + "' " + e.options + "'" + file + "'")) << "ImageMagick failed";
  const std::vector<uint8_t> bytes = FileBytes(file);
  ASSERT_FALSE(bytes.empty());

  DecodedImage image;
  UtImageInfo info;
  ASSERT_EQ(image.Load(bytes.data(), UINT(bytes.size()), &info, TRUE), S_OK);
  EXPECT_EQ(info.ImageFileFormat, e.fileFormat);
  // Checked before any comparison, so a writer that chooses another layout fails here rather than
  // as a pixel mismatch.
  ASSERT_EQ(image.format, e.format) << "the encoder did not write the layout this case is about";
  ASSERT_EQ(image.width, UINT(kWidth));
  ASSERT_EQ(image.height, UINT(kHeight));
  const std::vector<uint16_t> ours = OurRgba(image, e.bits);

  std::vector<Reference> references = {ImageMagickRgba(w, file, e.bits)};
  if (e.stb) references.push_back(StbRgba(bytes, e.bits));
  if (e.pillow) {
    // A missing Pillow skips the whole case, so no reference is compared at all.
    if (!RunCommand(std::string(kPython) + " -c 'import PIL' 2>/dev/null")) GTEST_SKIP() << "Pillow is not installed (scripts/setup)";
    references.push_back(PillowRgba(w, file));
  }
  // drop is 0 except where the format stores fewer bits than the reference: 8 - 5 = 3 for RGB565.
  const int drop = e.bits - e.comparedBits;
  for (const Reference& r : references) {
    // A refusal or a different size both show up as a length difference.
    ASSERT_EQ(r.rgba.size(), ours.size()) << r.name << " decoded a different size or refused the file";
    for (size_t i = 0; i < ours.size(); ++i) {
      if ((ours[i] >> drop) != (r.rgba[i] >> drop)) {
        // Samples come in RGBA groups of four, row by row: i = 200 is pixel 50, which is (13, 1),
        // channel 0 (red).
        const size_t pixel = i / 4;
        FAIL() << r.name << ": pixel (" << pixel % kWidth << ", " << pixel / kWidth << ") channel " << i % 4
               << " is " << ours[i] << ", " << r.name << " gives " << r.rgba[i];
      }
    }
  }
}

// ImageMagick's BMP3 with bit fields puts the masks after a 40-byte header, where the reader
// does not look for them: such a file is refused rather than guessed at.
TEST(IndependentDecoders, BitfieldsAfterA40ByteHeaderAreRefused) {
  if (!RunCommand("command -v convert-im6.q16 >/dev/null")) GTEST_SKIP() << "ImageMagick is not installed (scripts/setup)";
  Workspace w;
  ASSERT_TRUE(w.ok());
  WritePicture(w.File("picture.ppm"));
  ASSERT_TRUE(RunCommand("convert-im6.q16 '" + w.File("picture.ppm") + "' -define bmp:subtype=RGB565 BMP3:'" +
                  w.File("565.bmp") + "'"));
  const std::vector<uint8_t> bytes = FileBytes(w.File("565.bmp"));
  // Bytes 14..17 hold the info header's size, and bytes 30..33 its compression (14 bytes of file
  // header plus 16). Checking the low bytes is enough for 40 and BI_BITFIELDS (3).
  ASSERT_GE(bytes.size(), 34u);
  ASSERT_EQ(bytes[14], 40) << "header size";
  ASSERT_EQ(bytes[30], 3) << "BI_BITFIELDS";
  DecodedImage image;
  // Set by hand because ReadBmp is called directly rather than through Load.
  image.decodePixels = TRUE;
  EXPECT_EQ(image.ReadBmp(bytes.data(), UINT(bytes.size())), E_FAIL);
}

}  // namespace
