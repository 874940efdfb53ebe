// The size checks that every reader makes on header fields.
#include <gtest/gtest.h>

#include "ut/image/reader_sizes.h"

namespace {

TEST(ReaderSizes, ProductsMustFitIn32BitsAndNotBeEmpty) {
  struct Case {
    std::initializer_list<uint64_t> factors;
    std::optional<UINT> expected;
  } cases[] = {
      {{0xFFFFFFFFull}, 0xFFFFFFFFu},
      {{0x10000, 0xFFFF}, 0xFFFF0000u},
      {{0x10000, 0x10000}, std::nullopt},
      {{0x100000000ull}, std::nullopt},
      {{0x100000000ull, 0}, std::nullopt},
      // The product of the first factors overflows before a later one could bring it back.
      {{0x10000, 0x10000, 0x10000, 1}, std::nullopt},
      {{0xFFFFFFFFull, 0xFFFFFFFFull, 0xFFFFFFFFull}, std::nullopt},
      {{3, 0, 5}, std::nullopt},
      {{4, 3, 2}, 24u},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckedByteCount(c.factors), c.expected);
}

TEST(ReaderSizes, BytesDescribeAtMostTheirSizeTimesTheBestRatio) {
  EXPECT_TRUE(BytesCanDescribe(100, 100));
  EXPECT_FALSE(BytesCanDescribe(100, 101));
  EXPECT_TRUE(BytesCanDescribe(0xFFFFFFFF, 0xFFFFFFFFull * 255, 255));
  EXPECT_FALSE(BytesCanDescribe(0xFFFFFFFF, 0xFFFFFFFFull * 255 + 1, 255));
  EXPECT_FALSE(BytesCanDescribe(0, 1, 1000));
}

TEST(ReaderSizes, RangesMustEndInsideTheInput) {
  EXPECT_TRUE(RangeInside(0, 10, 10));
  EXPECT_TRUE(RangeInside(10, 0, 10));
  EXPECT_FALSE(RangeInside(11, 0, 10));
  EXPECT_FALSE(RangeInside(4, 7, 10));
  // Offsets and lengths from headers whose 32-bit sum would wrap.
  EXPECT_FALSE(RangeInside(0xFFFFFFF0u, 0x20, 0xFFFFFFFFu));
  EXPECT_FALSE(RangeInside(8, 0xFFFFFFFFFFFFFFF8ull, 100));
}

}  // namespace
