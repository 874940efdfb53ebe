// DDS files written by ImageMagick, an independent implementation of the format, read by the
// library into A8R8G8B8 textures and compared with ImageMagick's own decode of the same file.
// ImageMagick reads only the top level of a DDS file; the levels below are compared with its
// triangle-filtered resize of the source, which is how it makes the levels it writes.
// ImageMagick is one of the packages that scripts/setup installs; without it the cases skip.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime_device.h"
#include "tests/win32/temp_dir.h"
#include "ut.h"
#include "tests/support/external_files.h"

namespace {

constexpr const char* kConvert = "convert-im6.q16";

bool HaveImageMagick() {
  return std::system((std::string(kConvert) + " -version > /dev/null 2>&1").c_str()) == 0;
}

// A picture with detail in every channel: smooth waves that differ per channel, and alpha
// from transparent to opaque, as a PAM file ImageMagick reads.
void WriteSourcePicture(const std::string& path, int width, int height, bool alpha) {
  std::ofstream out(path, std::ios::binary);
  out << "P7\nWIDTH " << width << "\nHEIGHT " << height << "\nDEPTH " << (alpha ? 4 : 3)
      << "\nMAXVAL 255\nTUPLTYPE " << (alpha ? "RGB_ALPHA" : "RGB") << "\nENDHDR\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      const uint8_t rgba[4] = {uint8_t(127.5 + 127.5 * std::sin(6.0 * u + 2.0 * v)),
                               uint8_t(255.0 * v * v), uint8_t(127.5 + 127.5 * std::cos(9.0 * u * v)),
                               uint8_t(255.0 * u)};
      out.write(reinterpret_cast<const char*>(rgba), alpha ? 4 : 3);
    }
}

// Level `level` of `texture` as RGBA bytes, row after row.
std::vector<uint8_t> LevelRgba(IDirect3DTexture9* texture, UINT level) {
  D3DSURFACE_DESC desc = {};
  texture->GetLevelDesc(level, &desc);
  std::vector<uint8_t> rgba;
  D3DLOCKED_RECT locked = {};
  if (texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return rgba;
  for (UINT y = 0; y < desc.Height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
    for (UINT x = 0; x < desc.Width; ++x) rgba.insert(rgba.end(), {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]});
  }
  texture->UnlockRect(level);
  return rgba;
}

// Every sample within `tolerance`; reports the first that is not.
void ExpectClose(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& theirs, int tolerance, UINT width) {
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t i = 0; i < ours.size(); ++i)
    if (std::abs(int(ours[i]) - int(theirs[i])) > tolerance) {
      ADD_FAILURE() << "pixel (" << (i / 4) % width << ", " << (i / 4) / width << ") channel " << i % 4 << ": ours "
                    << int(ours[i]) << ", ImageMagick's " << int(theirs[i]);
      return;
    }
}

class ImageMagickDds : public RuntimeDeviceTest {
 protected:
  void SetUp() override {
    if (!HaveImageMagick()) GTEST_SKIP() << kConvert << " is not installed (scripts/setup installs it)";
    RuntimeDeviceTest::SetUp();
  }

  // Writes the source picture, has ImageMagick store it with `defines`, and loads the file into an
  // A8R8G8B8 texture taking every level from the file unchanged.
  void Load(int width, int height, bool alpha, const std::string& defines, ComPtr<IDirect3DTexture9>& texture,
            UtImageInfo& info) {
    source_ = dir_.File(alpha ? "source.pam" : "source_rgb.pam");
    dds_ = dir_.File("written.dds");
    WriteSourcePicture(source_, width, height, alpha);
    ASSERT_EQ(std::system((std::string(kConvert) + " " + source_ + " " + defines + " " + dds_).c_str()), 0);
    const std::vector<uint8_t> file = FileBytes(dds_);
    ASSERT_GT(file.size(), 128u);
    ASSERT_EQ(UtCreateTextureFromFileInMemoryEx(device(), file.data(), UINT(file.size()), UT_DEFAULT_NONPOW2,
                                                UT_DEFAULT_NONPOW2, UT_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                UT_FILTER_NONE, UT_DEFAULT, 0, &info, nullptr,
                                                texture.GetAddressOf()),
              S_OK);
  }

  // ImageMagick's decode of the file it wrote, as 8-bit RGBA.
  std::vector<uint8_t> TheirDecode() const { return CommandOutput(std::string(kConvert) + " " + dds_ + " -depth 8 rgba:-"); }

  // ImageMagick's triangle-filtered resize of the source to the size of a lower level.
  std::vector<uint8_t> TheirLevel(UINT width, UINT height) const {
    return CommandOutput(std::string(kConvert) + " " + source_ + " -filter Triangle -resize " + std::to_string(width) +
                  "x" + std::to_string(height) + "! -depth 8 rgba:-");
  }

  win32_test::TempDir dir_;
  std::string source_, dds_;
};

TEST_F(ImageMagickDds, UncompressedFilesWithMipsMatchImageMagick) {
  struct Case {
    const char* name;
    bool alpha;
    D3DFORMAT stored;
  } cases[] = {{"with alpha", true, D3DFMT_A8R8G8B8}, {"without alpha", false, D3DFMT_R8G8B8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IDirect3DTexture9> texture;
    UtImageInfo info = {};
    Load(32, 16, c.alpha, "-define dds:compression=none", texture, info);
    if (HasFatalFailure()) return;
    EXPECT_EQ(info.Format, c.stored);
    EXPECT_EQ(info.ImageFileFormat, UT_IFF_DDS);
    ASSERT_EQ(info.MipLevels, 6u);
    ASSERT_EQ(texture->GetLevelCount(), 6u);
    // The top level is stored as 8-bit samples: the decodes agree exactly.
    ExpectClose(LevelRgba(texture.Get(), 0), TheirDecode(), 0, 32);
    for (UINT level = 1; level < 6; ++level) {
      SCOPED_TRACE(testing::Message() << "level " << level);
      const UINT w = 32 >> level, h = std::max(16u >> level, 1u);
      std::vector<uint8_t> theirs = TheirLevel(w, h);
      if (!c.alpha)
        for (size_t i = 3; i < theirs.size(); i += 4) theirs[i] = 255;
      // ImageMagick resizes in 16 bits and rounds once more on the way out.
      ExpectClose(LevelRgba(texture.Get(), level), theirs, 1, w);
    }
  }
}

// ImageMagick decodes DXT blocks with integer arithmetic, our codec in single precision: the
// interpolated colours may differ by one step of 1/255.
TEST_F(ImageMagickDds, DxtFilesMatchImageMagicksDecode) {
  struct Case {
    const char* compression;
    bool alpha;
    D3DFORMAT stored;
  } cases[] = {{"dxt1", false, D3DFMT_DXT1}, {"dxt1", true, D3DFMT_DXT1}, {"dxt5", true, D3DFMT_DXT5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.compression << (c.alpha ? " with alpha" : ""));
    ComPtr<IDirect3DTexture9> texture;
    UtImageInfo info = {};
    Load(32, 16, c.alpha, std::string("-define dds:compression=") + c.compression, texture, info);
    if (HasFatalFailure()) return;
    EXPECT_EQ(info.Format, c.stored);
    EXPECT_EQ(info.MipLevels, 6u);
    ExpectClose(LevelRgba(texture.Get(), 0), TheirDecode(), 1, 32);
  }
}

}  // namespace
