// DecodedImage::Load of 2048 x 2048 Radiance (run-length), P6 PPM and PFM files, in one run:
// the HDR and the PPM beside stb_image decoding the same bytes (goal: faster than stb_image, a
// ratio below 1), the PFM against a memcpy of the file's bytes (goal: at most 2).

#include <benchmark/benchmark.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/common/bench_ratios.h"
#include "bench/image/decoded_image_loads.h"
#include "ut/image/decoded_image.h"

namespace {

constexpr int kSize = 2048;

// A photo-like picture: smooth ramps with a little noise, 8-bit RGB rows top first.
const std::vector<uint8_t>& PictureRgb() {
  static const std::vector<uint8_t> rgb = [] {
    std::vector<uint8_t> out(size_t{kSize} * kSize * 3);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const int base[3] = {x * 255 / kSize, y * 255 / kSize, (x + y) * 127 / kSize + 64};
        for (int c = 0; c < 3; ++c) {
          const int v = base[c] + noise(random);
          out[(size_t(y) * kSize + x) * 3 + c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
      }
    return out;
  }();
  return rgb;
}

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Run-length Radiance as stb_image_write writes it (new-style scanlines), of the picture's
// values squared and scaled to a high dynamic range.
const std::vector<uint8_t>& HdrFile() {
  static const std::vector<uint8_t> file = [] {
    const std::vector<uint8_t>& rgb = PictureRgb();
    std::vector<float> floats(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i) floats[i] = std::pow(rgb[i] / 255.0f, 2.2f) * 40.0f;
    std::vector<uint8_t> out;
    stbi_write_hdr_to_func(Append, &out, kSize, kSize, 3, floats.data());
    return out;
  }();
  return file;
}

const std::vector<uint8_t>& PpmFile() {
  static const std::vector<uint8_t> file = [] {
    const std::string header = "P6\n" + std::to_string(kSize) + " " + std::to_string(kSize) + "\n255\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), PictureRgb().begin(), PictureRgb().end());
    return out;
  }();
  return file;
}

const std::vector<uint8_t>& PfmFile() {
  static const std::vector<uint8_t> file = [] {
    const std::string header = "PF\n" + std::to_string(kSize) + " " + std::to_string(kSize) + "\n-1.0\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    const std::vector<uint8_t>& rgb = PictureRgb();
    out.resize(header.size() + rgb.size() * 4);
    for (size_t i = 0; i < rgb.size(); ++i) {
      const float v = rgb[i] / 255.0f;
      std::memcpy(&out[header.size() + 4 * i], &v, 4);
    }
    return out;
  }();
  return file;
}

void Load(benchmark::State& state, const std::vector<uint8_t>& file) {
  LoadEveryIteration(state, file);
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void LoadHdr(benchmark::State& state) { Load(state, HdrFile()); }
void LoadPpm(benchmark::State& state) { Load(state, PpmFile()); }
void LoadPfm(benchmark::State& state) { Load(state, PfmFile()); }

void StbLoadHdr(benchmark::State& state) {
  const std::vector<uint8_t>& file = HdrFile();
  for (auto _ : state) {
    int w, h, n;
    float* pixels = stbi_loadf_from_memory(file.data(), int(file.size()), &w, &h, &n, 0);
    if (!pixels) {
      state.SkipWithError("stb_image failed");
      break;
    }
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
  }
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void StbLoadPpm(benchmark::State& state) {
  const std::vector<uint8_t>& file = PpmFile();
  for (auto _ : state) {
    int w, h, n;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 0);
    if (!pixels) {
      state.SkipWithError("stb_image failed");
      break;
    }
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
  }
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

// The bytes of the PFM copied into a fresh buffer, as the least any reader must do.
void MemcpyPfm(benchmark::State& state) {
  const std::vector<uint8_t>& file = PfmFile();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size()]);
    std::memcpy(copy.get(), file.data(), file.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

#define UT_BENCH(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(7)->ReportAggregatesOnly(true)
UT_BENCH(LoadHdr);
UT_BENCH(StbLoadHdr);
UT_BENCH(LoadPpm);
UT_BENCH(StbLoadPpm);
UT_BENCH(LoadPfm);
UT_BENCH(MemcpyPfm);

REGISTER_BENCH_RATIO("Load of a 2048 x 2048 run-length HDR against stb_image on the same file", LoadHdr, StbLoadHdr, 1.0);
REGISTER_BENCH_RATIO("Load of a 2048 x 2048 P6 PPM against stb_image on the same file", LoadPpm, StbLoadPpm, 1.0);
REGISTER_BENCH_RATIO("Load of a 2048 x 2048 PFM against a memcpy of the file's bytes", LoadPfm, MemcpyPfm, 2.0);

}  // namespace
