// The numbers in PFM and Radiance headers are read with a point as the decimal separator, in a
// comma-decimal locale set for the whole process or for one thread only, through Load and
// straight through the readers.
#include <gtest/gtest.h>

#include <locale.h>

#include <cstring>
#include <string>
#include <thread>

#include "ut/image/decoded_image.h"

namespace {

constexpr const char* kCommaLocale = "de_DE.UTF-8";

// EXPOSURE=2.5 in the middle of two header lines; one pixel (128, 64, 32, 129).
const std::string kHdr = std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=2.5\nEXPOSURE=0.5e1\n\n-Y 1 +X 1\n") +
                         std::string{char(128), char(64), char(32), char(129)};

float FirstFloat(const DecodedImage& image) {
  float v;
  std::memcpy(&v, image.pixels, 4);
  return v;
}

// What the HDR file must give, however it is read: 1.00390625 / (2.5 x 5).
void ExpectHdrReadWithPoints(bool throughLoad) {
  DecodedImage image;
  const HRESULT hr = throughLoad ? image.Load(kHdr.data(), UINT(kHdr.size()), nullptr, TRUE)
                                 : image.ReadHdr(kHdr.data(), UINT(kHdr.size()));
  ASSERT_EQ(hr, S_OK) << (throughLoad ? "Load" : "ReadHdr");
  EXPECT_EQ(FirstFloat(image), 1.00390625f * (1.0f / 12.5f)) << (throughLoad ? "Load" : "ReadHdr");
}

class CommaLocale : public testing::Test {
 protected:
  void SetUp() override {
    locale_ = newlocale(LC_ALL_MASK, kCommaLocale, static_cast<locale_t>(nullptr));
    if (!locale_) GTEST_SKIP() << kCommaLocale << " is not generated on this machine (scripts/setup makes it)";
    const locale_t previous = uselocale(locale_);
    const bool comma = std::strcmp(localeconv()->decimal_point, ",") == 0;
    uselocale(previous);
    ASSERT_TRUE(comma) << kCommaLocale << " does not use a decimal comma";
  }
  void TearDown() override {
    if (locale_) freelocale(locale_);
  }
  locale_t locale_ = nullptr;
};

TEST_F(CommaLocale, ProcessWide) {
  const std::string saved = setlocale(LC_ALL, nullptr);
  ASSERT_NE(setlocale(LC_ALL, kCommaLocale), nullptr);
  ExpectHdrReadWithPoints(true);
  ExpectHdrReadWithPoints(false);
  const std::string pfm = std::string("Pf\n1 1\n-1,5\n") + std::string(4, '\0');
  DecodedImage image;
  EXPECT_EQ(image.ReadPfm(pfm.data(), UINT(pfm.size())), E_FAIL) << "a comma is no decimal separator";
  EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), kCommaLocale);
  setlocale(LC_ALL, saved.c_str());
}

TEST_F(CommaLocale, OneThreadOnly) {
  std::thread reader([this] {
    uselocale(locale_);
    ExpectHdrReadWithPoints(true);
    ExpectHdrReadWithPoints(false);
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), locale_) << "the thread's locale is given back";
    uselocale(LC_GLOBAL_LOCALE);
  });
  reader.join();
}

}  // namespace
