// TGA files written by independent encoders (ImageMagick, raw and run-length, stored top row
// first and bottom row first; stb_image_write, raw and run-length) read by the library, by
// ImageMagick and by Pillow: all three must give the same pixels, and the lossless files the
// pixels of the picture they were written from. ImageMagick and Pillow are among the packages
// that scripts/setup installs; without them the cases skip.

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "ut/image/decoded_image.h"
#include "tests/support/external_files.h"

namespace {

constexpr const char* kConvert = "convert-im6.q16";
// Pillow is installed for the system's interpreter, which PATH may hide behind another.
constexpr const char* kPython = "/usr/bin/python3";

bool Runs(const std::string& command) {
  return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

constexpr int kWidth = 37, kHeight = 23;

// RGBA rows with flat stretches (runs for the run-length encoders), stretches that change at
// every pixel, and alpha from transparent to opaque.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool flat = (x / 6 + y / 4) % 2 == 0;
      const int v = flat ? (x / 6) * 40 + y : x * 7 + y * 11;
      rgba.insert(rgba.end(),
                  {uint8_t(v), uint8_t(255 - v), uint8_t(v * 3 + x), uint8_t(flat ? 255 : x * 7)});
    }
  return rgba;
}

std::vector<uint8_t> WithoutAlpha(std::vector<uint8_t> rgba) {
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return rgba;
}

std::vector<uint8_t> Grey(const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> grey;
  for (size_t i = 0; i < rgba.size(); i += 4) grey.push_back(rgba[i + 1]);
  return grey;
}

void WritePam(const std::string& path, const std::vector<uint8_t>& rgba) {
  std::ofstream out(path, std::ios::binary);
  out << "P7\nWIDTH " << kWidth << "\nHEIGHT " << kHeight
      << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  out.write(reinterpret_cast<const char*>(rgba.data()), std::streamsize(rgba.size()));
}

// The library's decode as RGBA rows (formats without alpha opaque, grey in every colour).
std::vector<uint8_t> OurRgba(const std::vector<uint8_t>& file, D3DFORMAT* format) {
  DecodedImage image;
  UtImageInfo info = {};
  if (FAILED(image.Load(file.data(), UINT(file.size()), &info, TRUE)) ||
      info.ImageFileFormat != UT_IFF_TGA)
    return {};
  *format = image.format;
  auto five = [](unsigned v) { return uint8_t((v << 3) | (v >> 2)); };
  std::vector<uint8_t> rgba;
  for (UINT y = 0; y < image.height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(image.pixels) + size_t(y) * image.rowPitch;
    for (UINT x = 0; x < image.width; ++x) {
      switch (image.format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: {
          const uint8_t* p = row + 4 * x;
          rgba.insert(rgba.end(),
                      {p[2], p[1], p[0], image.format == D3DFMT_A8R8G8B8 ? p[3] : uint8_t(255)});
          break;
        }
        case D3DFMT_R8G8B8: {
          const uint8_t* p = row + 3 * x;
          rgba.insert(rgba.end(), {p[2], p[1], p[0], 255});
          break;
        }
        case D3DFMT_A1R5G5B5:
        case D3DFMT_X1R5G5B5: {
          const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
          const bool alpha = image.format == D3DFMT_X1R5G5B5 || (v & 0x8000);
          rgba.insert(rgba.end(), {five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31),
                                   uint8_t(alpha ? 255 : 0)});
          break;
        }
        case D3DFMT_L8:
          rgba.insert(rgba.end(), {row[x], row[x], row[x], 255});
          break;
        case D3DFMT_P8: {
          const PALETTEENTRY e = image.palette[row[x]];
          rgba.insert(rgba.end(), {e.peRed, e.peGreen, e.peBlue, e.peFlags});
          break;
        }
        default:
          return {};
      }
    }
  }
  return rgba;
}

// ImageMagick keeps a bottom-row-first file's rows as stored and notes the orientation; it
// turns them over when asked to.
std::vector<uint8_t> ImageMagickRgba(const std::string& path) {
  return CommandOutput(std::string(kConvert) + " '" + path + "' -auto-orient -depth 8 rgba:-");
}

// Pillow's decodes of every file, one after another, from one interpreter.
std::vector<uint8_t> PillowRgba(const std::vector<std::string>& paths) {
  std::string command = std::string(kPython) +
                        " -c \"import sys; from PIL import Image\n"
                        "for p in sys.argv[1:]: "
                        "sys.stdout.buffer.write(Image.open(p).convert('RGBA').tobytes())\"";
  for (const std::string& path : paths) command += " '" + path + "'";
  return CommandOutput(command);
}

// The first pixel where two decodes differ, or success.
testing::AssertionResult SamePixels(const char* theirs, const std::vector<uint8_t>& ours,
                                    const std::vector<uint8_t>& other) {
  if (ours.size() != other.size())
    return testing::AssertionFailure()
           << theirs << ": " << other.size() << " bytes against our " << ours.size();
  for (size_t i = 0; i < ours.size(); ++i)
    if (ours[i] != other[i])
      return testing::AssertionFailure()
             << theirs << " differs at pixel (" << (i / 4) % kWidth << ", " << (i / 4) / kWidth
             << ") channel " << i % 4 << ": " << int(other[i]) << " against our " << int(ours[i]);
  return testing::AssertionSuccess();
}

struct Written {
  std::string name;
  std::string path;
  D3DFORMAT format;              // what the library reads it as
  std::vector<uint8_t> picture;  // the lossless files' source pixels; empty for quantised ones
};

void CheckAll(const std::vector<Written>& files) {
  constexpr size_t kBytes = size_t(kWidth) * kHeight * 4;
  std::vector<std::string> paths;
  for (const Written& w : files) paths.push_back(w.path);
  const std::vector<uint8_t> pillow = PillowRgba(paths);
  ASSERT_EQ(pillow.size(), kBytes * files.size()) << "Pillow could not read every file";
  for (size_t i = 0; i < files.size(); ++i) {
    const Written& w = files[i];
    SCOPED_TRACE(w.name);
    const std::vector<uint8_t> file = FileBytes(w.path);
    ASSERT_FALSE(file.empty());
    D3DFORMAT format = D3DFMT_UNKNOWN;
    const std::vector<uint8_t> ours = OurRgba(file, &format);
    EXPECT_EQ(format, w.format);
    ASSERT_EQ(ours.size(), kBytes);
    EXPECT_TRUE(SamePixels("ImageMagick", ours, ImageMagickRgba(w.path)));
    EXPECT_TRUE(SamePixels("Pillow", ours,
                           std::vector<uint8_t>(pillow.begin() + i * kBytes,
                                                pillow.begin() + (i + 1) * kBytes)));
    if (!w.picture.empty()) {
      EXPECT_TRUE(SamePixels("the source picture", ours, w.picture));
    }
  }
}

class TgaCrossCheck : public testing::Test {
 protected:
  void SetUp() override {
    if (!Runs(std::string(kConvert) + " -version"))
      GTEST_SKIP() << "ImageMagick (" << kConvert << ") is not installed";
    if (!Runs(std::string(kPython) + " -c 'import PIL'"))
      GTEST_SKIP() << "Pillow is not installed for " << kPython;
  }
  win32_test::TempDir dir_;
};

TEST_F(TgaCrossCheck, ImageMagickFilesEveryKindCodingAndOrientation) {
  const std::vector<uint8_t> picture = Picture();
  const std::string source = dir_.File("source.pam");
  WritePam(source, picture);
  struct Kind {
    const char* name;
    const char* options;
    D3DFORMAT format;
    std::vector<uint8_t> lossless;
  };
  std::vector<uint8_t> grey;
  for (uint8_t g : Grey(picture)) grey.insert(grey.end(), {g, g, g, 255});
  const Kind kinds[] = {
      {"RGBA", "-type TrueColorAlpha", D3DFMT_A8R8G8B8, picture},
      {"RGB", "-alpha off -type TrueColor", D3DFMT_R8G8B8, WithoutAlpha(picture)},
      {"grey", "-channel G -separate -type Grayscale", D3DFMT_L8, grey},
      {"palette", "-alpha off -colors 64 -type Palette", D3DFMT_P8, {}},
  };
  std::vector<Written> files;
  for (const Kind& kind : kinds)
    for (const char* compress : {"None", "RLE"})
      // ImageMagick writes its rows in memory order and marks them with the picture's
      // orientation, so a file stored bottom row first is written from the flipped picture.
      for (const char* orient : {"-orient TopLeft", "-flip -orient BottomLeft"}) {
        const bool topFirst = orient[1] == 'o';
        const std::string name = std::string(kind.name) + " " + compress +
                                 (topFirst ? " top row first" : " bottom row first");
        const std::string path =
            dir_.File(std::string(kind.name) + compress + (topFirst ? "top" : "bottom") + ".tga");
        ASSERT_TRUE(Runs(std::string(kConvert) + " '" + source + "' " + kind.options + " " +
                         orient + " -compress " + compress + " 'tga:" + path + "'"))
            << name;
        // The file holds what its name says, so every kind, coding and corner is covered.
        const std::vector<uint8_t> bytes = FileBytes(path);
        ASSERT_GE(bytes.size(), 18u);
        EXPECT_EQ((bytes[2] & 8) != 0, std::string(compress) == "RLE") << name;
        EXPECT_EQ((bytes[17] & 0x20) != 0, topFirst) << name;
        files.push_back({name, path, kind.format, kind.lossless});
      }
  CheckAll(files);
}

TEST_F(TgaCrossCheck, StbImageWriteFilesRawAndRunLength) {
  const std::vector<uint8_t> picture = Picture();
  struct Kind {
    const char* name;
    int components;
    D3DFORMAT format;
  };
  const Kind kinds[] = {
      {"RGBA", 4, D3DFMT_A8R8G8B8}, {"RGB", 3, D3DFMT_R8G8B8}, {"grey", 1, D3DFMT_L8}};
  std::vector<Written> files;
  const int savedRle = stbi_write_tga_with_rle;
  for (const Kind& kind : kinds)
    for (int rle : {0, 1}) {
      std::vector<uint8_t> pixels, expected;
      for (size_t i = 0; i < picture.size(); i += 4) {
        const uint8_t* p = &picture[i];
        if (kind.components == 1) {
          pixels.push_back(p[1]);
          expected.insert(expected.end(), {p[1], p[1], p[1], 255});
        } else {
          pixels.insert(pixels.end(), p, p + kind.components);
          expected.insert(expected.end(),
                          {p[0], p[1], p[2], kind.components == 4 ? p[3] : uint8_t(255)});
        }
      }
      const std::string name = std::string(kind.name) + (rle ? " run-length" : " raw");
      const std::string path = dir_.File(std::string(kind.name) + std::to_string(rle) + ".tga");
      stbi_write_tga_with_rle = rle;
      ASSERT_NE(stbi_write_tga(path.c_str(), kWidth, kHeight, kind.components, pixels.data()), 0);
      files.push_back({name, path, kind.format, expected});
    }
  stbi_write_tga_with_rle = savedRle;
  CheckAll(files);
}

}  // namespace
