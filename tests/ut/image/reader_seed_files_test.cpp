// The fuzzer's PPM, PFM and Radiance seeds: whole files load as their format, truncated ones
// are refused. They cover both run-length styles, every orientation and both byte orders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ut/image/decoded_image.h"

namespace {

TEST(ReaderSeedFiles, LoadOrAreRefused) {
  const std::filesystem::path folder = UT_IMAGE_SEEDS_DIR;
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const std::string extension = entry.path().extension().string();
    UtImageFileFormat expected;
    if (extension == ".hdr") expected = UT_IFF_HDR;
    else if (extension == ".pfm") expected = UT_IFF_PFM;
    else if (extension == ".ppm") expected = UT_IFF_PPM;
    else continue;
    ++seen;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage image;
    UtImageInfo info{};
    const HRESULT hr = image.Load(bytes.data(), UINT(bytes.size()), &info, TRUE);
    if (name.find("truncated") != std::string::npos) {
      EXPECT_EQ(hr, UTERR_INVALIDDATA) << name;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << name;
    EXPECT_EQ(info.ImageFileFormat, expected) << name;
    EXPECT_GT(info.Width * info.Height, 1u) << name;
  }
  EXPECT_GE(seen, 20);
}

}  // namespace
