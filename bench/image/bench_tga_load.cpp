// DecodedImage::Load of 2048 x 2048 24-bit TGA files against stb_image's decode of the same
// bytes, in one run. The goal is to be faster than stb_image on both files (a ratio below 1):
//   raw:        the benchmarks' photo-like picture stored bottom row first (the common case),
//               so the reader copies and flips the rows;
//   run-length: the same picture with 16 levels per channel, so that runs and raw packets mix.
// Both files are written by stb_image_write, an independent encoder, bottom row first.

#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <vector>

#include "bench/common/bench_ratios.h"
#include "bench/image/decoded_image_loads.h"
#include "bench/common/photo_jpeg.h"
#include "ut/image/decoded_image.h"

namespace {

constexpr int kSize = 2048;

// The photo-like picture as RGB rows, quantised to `levels` per channel when not 256.
std::vector<uint8_t> PictureRgb(int levels) {
  std::vector<uint8_t> rgb;
  const std::vector<uint8_t> jpeg = MakePhotoLikeJpeg(kSize, kSize);
  DecodedImage image;
  if (jpeg.empty() || FAILED(image.Load(jpeg.data(), UINT(jpeg.size()), nullptr, TRUE))) return rgb;
  const int step = 256 / levels;
  rgb.reserve(size_t(kSize) * kSize * 3);
  for (UINT y = 0; y < image.height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(image.pixels) + size_t(y) * image.rowPitch;
    for (UINT x = 0; x < image.width; ++x)
      for (int c = 2; c >= 0; --c) rgb.push_back(uint8_t(row[4 * x + c] / step * step));
  }
  return rgb;
}

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

std::vector<uint8_t> WriteTga(const std::vector<uint8_t>& rgb, bool runLength) {
  std::vector<uint8_t> file;
  if (rgb.empty()) return file;
  stbi_write_tga_with_rle = runLength ? 1 : 0;
  if (!stbi_write_tga_to_func(Append, &file, kSize, kSize, 3, rgb.data())) file.clear();
  return file;
}

const std::vector<uint8_t>& RawFile() {
  static const std::vector<uint8_t> file = WriteTga(PictureRgb(256), false);
  return file;
}
const std::vector<uint8_t>& RunLengthFile() {
  static const std::vector<uint8_t> file = WriteTga(PictureRgb(16), true);
  return file;
}

void LoadWithReader(benchmark::State& state, const std::vector<uint8_t>& file) {
  LoadEveryIteration(state, file, UT_IFF_TGA);
  state.SetBytesProcessed(state.iterations() * int64_t(kSize) * kSize * 3);
}

void LoadWithStb(benchmark::State& state, const std::vector<uint8_t>& file) {
  for (auto _ : state) {
    int w = 0, h = 0, components = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &components, 0);
    if (!pixels) {
      state.SkipWithError("stb_image failed");
      break;
    }
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSize) * kSize * 3);
}

void LoadRawTga(benchmark::State& state) { LoadWithReader(state, RawFile()); }
void StbRawTga(benchmark::State& state) { LoadWithStb(state, RawFile()); }
void LoadRunLengthTga(benchmark::State& state) { LoadWithReader(state, RunLengthFile()); }
void StbRunLengthTga(benchmark::State& state) { LoadWithStb(state, RunLengthFile()); }

// Repeated and interleaved, so that each pair sees the same machine; the ratios use the medians.
#define TGA_BENCH(f)                  \
  BENCHMARK(f)                        \
      ->Unit(benchmark::kMillisecond) \
      ->MinTime(0.3)                  \
      ->Repetitions(9)                \
      ->ReportAggregatesOnly(true)
TGA_BENCH(LoadRawTga);
TGA_BENCH(StbRawTga);
TGA_BENCH(LoadRunLengthTga);
TGA_BENCH(StbRunLengthTga);

REGISTER_BENCH_RATIO("DecodedImage::Load of a raw 2048 x 2048 TGA against stb_image", LoadRawTga,
                     StbRawTga, 1.0);
REGISTER_BENCH_RATIO("DecodedImage::Load of a run-length 2048 x 2048 TGA against stb_image",
                     LoadRunLengthTga, StbRunLengthTga, 1.0);

}  // namespace
