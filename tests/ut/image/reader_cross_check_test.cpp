// PPM, PFM and Radiance files written by independent programs (ImageMagick, netpbm,
// stb_image_write), read by our readers and by independent decoders (ImageMagick, stb_image),
// which must agree: exactly for 8-bit samples, within float rounding for PFM, and for HDR
// within the half step of a mantissa that stb_image leaves out of its RGBE conversion.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "ut/image/decoded_image.h"
#include "tests/support/external_files.h"

namespace {

namespace fs = std::filesystem;

bool HaveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command and returns its standard output; fails the test when it fails.
std::vector<uint8_t> Output(const std::string& command) {
  bool succeeded = false;
  std::vector<uint8_t> out = CommandOutput(command, &succeeded);
  EXPECT_TRUE(succeeded) << command;
  return out;
}

class CrossCheck : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"convert-im6.q16", "pnmtopnm", "pamtopfm", "pamdepth"}) {
      if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed (scripts/setup installs it)";
    }
    char pattern[] = "/tmp/ut_cross_check_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // A 37 x 23 picture with gradients and noise, so every channel takes many values.
    Output("convert-im6.q16 -size 37x23 gradient:'#ff8000-#0040c0' \\( -size 37x23 plasma:fractal -seed 7 \\) "
           "-compose blend -define compose:args=50 -composite -depth 8 ppm:" + File("source.ppm"));
    source_ = Output("convert-im6.q16 " + File("source.ppm") + " -depth 8 rgb:-");
    ASSERT_EQ(source_.size(), 37u * 23 * 3);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::string File(const std::string& name) const { return dir_ + "/" + name; }

  static void Load(const std::string& path, DecodedImage& image, UtImageFileFormat expected) {
    const std::vector<uint8_t> bytes = FileBytes(path);
    UtImageInfo info{};
    ASSERT_EQ(image.Load(bytes.data(), UINT(bytes.size()), &info, TRUE), S_OK) << path;
    ASSERT_EQ(info.ImageFileFormat, expected) << path;
    ASSERT_EQ(image.width, 37u);
    ASSERT_EQ(image.height, 23u);
  }

  std::string dir_;
  std::vector<uint8_t> source_;  // the picture as 8-bit RGB, rows top first
};

TEST_F(CrossCheck, PpmFromImageMagickAndNetpbm) {
  struct Written {
    const char* name;
    std::string command;
  } files[] = {
      {"ImageMagick P6", "cp " + File("source.ppm") + " " + File("out.ppm")},
      {"ImageMagick P3", "convert-im6.q16 " + File("source.ppm") + " -compress none ppm:" + File("out.ppm")},
      {"netpbm P3", "pnmtopnm -plain " + File("source.ppm") + " > " + File("out.ppm")},
      {"netpbm P6, maximum 15", "pamdepth 15 " + File("source.ppm") + " > " + File("out.ppm")},
      {"netpbm P3, maximum 1000", "pamdepth 1000 " + File("source.ppm") + " | pnmtopnm -plain > " + File("out.ppm")},
  };
  for (const Written& w : files) {
    Output(w.command);
    DecodedImage image;
    Load(File("out.ppm"), image, UT_IFF_PPM);
    if (HasFatalFailure()) return;
    // ImageMagick's reading of the same file.
    const std::vector<uint8_t> theirs = Output("convert-im6.q16 " + File("out.ppm") + " -depth 8 rgb:-");
    ASSERT_EQ(theirs.size(), source_.size()) << w.name;
    const uint32_t* ours = static_cast<const uint32_t*>(image.pixels);
    // Rescaled samples: ours truncate sample x 255 / max, ImageMagick rounds.
    const int tolerance = std::string(w.name).find("maximum") != std::string::npos ? 1 : 0;
    for (size_t i = 0; i < size_t{37} * 23; ++i) {
      const int mine[3] = {int(ours[i] >> 16 & 255), int(ours[i] >> 8 & 255), int(ours[i] & 255)};
      ASSERT_EQ(ours[i] >> 24, 255u) << w.name;
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(mine[c], theirs[3 * i + c], tolerance) << w.name << " pixel " << i << " channel " << c;
    }
  }
}

TEST_F(CrossCheck, PfmFromImageMagickAndNetpbm) {
  struct Written {
    const char* name;
    std::string command;
  } files[] = {
      {"ImageMagick", "convert-im6.q16 " + File("source.ppm") + " pfm:" + File("out.pfm")},
      {"netpbm, big-endian", "pamtopfm -endian big " + File("source.ppm") + " > " + File("out.pfm")},
      {"netpbm, little-endian", "pamtopfm -endian little " + File("source.ppm") + " > " + File("out.pfm")},
  };
  for (const Written& w : files) {
    Output(w.command);
    DecodedImage image;
    Load(File("out.pfm"), image, UT_IFF_PFM);
    if (HasFatalFailure()) return;
    const std::vector<uint8_t> theirs = Output("convert-im6.q16 " + File("out.pfm") + " -depth 16 -endian LSB rgb:-");
    ASSERT_EQ(theirs.size(), source_.size() * 2) << w.name;
    const float* ours = static_cast<const float*>(image.pixels);
    for (size_t i = 0; i < size_t{37} * 23; ++i) {
      for (int c = 0; c < 3; ++c) {
        // Both writers store sample / 255; ImageMagick reads it back to 16 bits.
        ASSERT_NEAR(ours[4 * i + c], source_[3 * i + c] / 255.0, 1e-6) << w.name << " pixel " << i;
        const int sixteen = theirs[6 * i + 2 * c] | theirs[6 * i + 2 * c + 1] << 8;
        ASSERT_NEAR(ours[4 * i + c], sixteen / 65535.0, 1.0 / 65535) << w.name << " pixel " << i;
      }
      ASSERT_EQ(ours[4 * i + 3], 1.0f);
    }
  }
}

void WriteToVector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Ours against stb_image's reading of the same file: stb_image converts m x 2^(e - 136), ours
// (m + 0.5) x 2^(e - 136), so each channel may differ by half a step of the pixel's exponent,
// which is at most the largest channel / 256.
void ExpectAgreesWithStb(const std::vector<uint8_t>& file, const DecodedImage& image, const char* name) {
  int w = 0, h = 0, n = 0;
  float* theirs = stbi_loadf_from_memory(file.data(), int(file.size()), &w, &h, &n, 3);
  ASSERT_NE(theirs, nullptr) << name << ": " << stbi_failure_reason();
  ASSERT_EQ(UINT(w), image.width) << name;
  ASSERT_EQ(UINT(h), image.height) << name;
  const float* ours = static_cast<const float*>(image.pixels);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    const float largest = std::fmax(ours[4 * i], std::fmax(ours[4 * i + 1], ours[4 * i + 2]));
    const float halfStep = largest / 256.0f * 1.0001f + 1e-30f;
    for (int c = 0; c < 3; ++c) {
      ASSERT_NEAR(ours[4 * i + c], theirs[3 * i + c], halfStep) << name << " pixel " << i << " channel " << c;
      ASSERT_GE(ours[4 * i + c], theirs[3 * i + c]) << name << " pixel " << i;  // the half step is added
    }
  }
  stbi_image_free(theirs);
}

TEST_F(CrossCheck, HdrFromImageMagickAndStb) {
  // ImageMagick writes new-style run-length scanlines when they are wide enough.
  Output("convert-im6.q16 " + File("source.ppm") + " hdr:" + File("magick.hdr"));
  const std::vector<uint8_t> magick = FileBytes(File("magick.hdr"));
  DecodedImage fromMagick;
  Load(File("magick.hdr"), fromMagick, UT_IFF_HDR);
  if (HasFatalFailure()) return;
  ExpectAgreesWithStb(magick, fromMagick, "ImageMagick");

  // stb_image_write, from floats over a wide range.
  std::vector<float> floats(size_t{37} * 23 * 3);
  for (size_t i = 0; i < floats.size(); ++i) floats[i] = source_[i] / 255.0f * std::ldexp(1.0f, int(i % 11) - 5);
  std::vector<uint8_t> stb;
  ASSERT_NE(stbi_write_hdr_to_func(WriteToVector, &stb, 37, 23, 3, floats.data()), 0);
  DecodedImage fromStb;
  UtImageInfo info{};
  ASSERT_EQ(fromStb.Load(stb.data(), UINT(stb.size()), &info, TRUE), S_OK);
  EXPECT_EQ(info.ImageFileFormat, UT_IFF_HDR);
  ExpectAgreesWithStb(stb, fromStb, "stb_image_write");
  // And close to what was written: 8-bit mantissas keep 1/128 of the largest channel.
  const float* ours = static_cast<const float*>(fromStb.pixels);
  for (size_t i = 0; i < size_t{37} * 23; ++i) {
    const float largest = std::fmax(floats[3 * i], std::fmax(floats[3 * i + 1], floats[3 * i + 2]));
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(ours[4 * i + c], floats[3 * i + c], largest / 64 + 1e-30f) << i;
  }
}

}  // namespace
