// UtGetImageInfoFromFileInMemory on a 2048 x 2048 file of each format against the same call on a
// 1 x 1 file of that format, in one run. Image information reads headers, not pixels, so the
// goal is a ratio of at most 2 for every format:
//   JPEG: the benchmarks' photo-like picture, baseline;
//   DDS:  A8R8G8B8 of one level;
//   TGA:  run-length, 24-bit;
//   BMP:  24-bit, bottom row first;
//   PNG:  8-bit RGB.
// A DDS file with its full chain of 12 levels is shown beside them for information: the reader
// describes every level with a record of its own in both modes (the level count is the length
// of that chain), so its cost grows with the number of levels, not with the pixels.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/common/bench_ratios.h"
#include "bench/common/photo_jpeg.h"
#include "tests/ut/image/bmp_test_files.h"
#include "tests/ut/image/dds_test_files.h"
#include "tests/ut/image/png_test_files.h"
#include "tests/ut/image/tga_test_files.h"
#include "ut.h"

namespace {

std::vector<uint8_t> Dds(UINT size, UINT levels = 1) {
  DdsLayout layout;
  layout.width = layout.height = size;
  layout.mipCount = levels;
  return BuildDds(layout,
                  [](UINT, UINT level, UINT) { return LittleEndian(0xFF000000u | level, 4); });
}

std::vector<uint8_t> Tga(unsigned size) {
  TgaLayout layout;
  layout.imageType = 10;
  layout.width = layout.height = size;
  std::vector<uint8_t> pixels(size_t(size) * size * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i / 3 / 5);
  return BuildTga(layout, {}, RunLengthEncode(pixels, size, 3));
}

std::vector<uint8_t> Bmp(int size) {
  DibLayout layout;
  layout.width = layout.height = size;
  std::vector<std::vector<uint8_t>> rows(size, std::vector<uint8_t>(size_t(size) * 3));
  for (int y = 0; y < size; ++y) {
    for (size_t i = 0; i < rows[y].size(); ++i) rows[y][i] = uint8_t(i / 3 + y);
  }
  layout.bits = StoreRows(rows, false);
  return MakeBmp(layout);
}

std::vector<uint8_t> Png(int size) {
  PngLayout layout;
  layout.width = layout.height = size;
  layout.samples = PngTestSamples(layout);
  return EncodePng(layout);
}

void Describe(benchmark::State& state, const std::vector<uint8_t>& file) {
  for (auto _ : state) {
    UtImageInfo info;
    if (FAILED(UtGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info))) {
      state.SkipWithError("no description");
      break;
    }
    benchmark::DoNotOptimize(info);
  }
}

#define INFO_BENCH(name, make)                     \
  void name(benchmark::State& state) {             \
    static const std::vector<uint8_t> file = make; \
    Describe(state, file);                         \
  }                                                \
  BENCHMARK(name)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true)

INFO_BENCH(InfoJpeg2048, MakePhotoLikeJpeg(2048, 2048));
INFO_BENCH(InfoJpeg1, MakePhotoLikeJpeg(1, 1));
INFO_BENCH(InfoDds2048, Dds(2048));
INFO_BENCH(InfoDds2048Mips, Dds(2048, 12));
INFO_BENCH(InfoDds1, Dds(1));
INFO_BENCH(InfoTga2048, Tga(2048));
INFO_BENCH(InfoTga1, Tga(1));
INFO_BENCH(InfoBmp2048, Bmp(2048));
INFO_BENCH(InfoBmp1, Bmp(1));
INFO_BENCH(InfoPng2048, Png(2048));
INFO_BENCH(InfoPng1, Png(1));

REGISTER_BENCH_RATIO("Image information of a 2048 x 2048 JPEG against a 1 x 1 one", InfoJpeg2048,
                     InfoJpeg1, 2.0);
REGISTER_BENCH_RATIO("Image information of a 2048 x 2048 DDS against a 1 x 1 one", InfoDds2048,
                     InfoDds1, 2.0);
REGISTER_BENCH_RATIO("Image information of a 2048 x 2048 DDS with 12 levels against a 1 x 1 one",
                     InfoDds2048Mips, InfoDds1, 0);
REGISTER_BENCH_RATIO("Image information of a 2048 x 2048 TGA against a 1 x 1 one", InfoTga2048,
                     InfoTga1, 2.0);
REGISTER_BENCH_RATIO("Image information of a 2048 x 2048 BMP against a 1 x 1 one", InfoBmp2048,
                     InfoBmp1, 2.0);
REGISTER_BENCH_RATIO("Image information of a 2048 x 2048 PNG against a 1 x 1 one", InfoPng2048,
                     InfoPng1, 2.0);

}  // namespace
