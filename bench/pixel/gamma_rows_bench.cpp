// The gamma curves over rows of colours (what every gamma-encoded conversion runs, such as the
// linear-light mip levels uttex makes) against the single-value curve called for each channel,
// in one run: the rows must be faster, at bit-identical results (checked by the tests).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/common/bench_ratios.h"
#include "ut/pixel/pixel_gamma.h"

namespace {

constexpr unsigned kWidth = 768;
constexpr unsigned kRows = 512;

// A photo-like spread of 8-bit codes, as the rows of a decoded image hold them.
const std::vector<UtColor>& Codes() {
  static const std::vector<UtColor> colors = [] {
    std::vector<UtColor> c(kWidth);
    uint32_t noise = 7;
    const auto next = [&] { return ((noise = noise * 1103515245u + 12345u) >> 24) / 255.0f; };
    for (UtColor& color : c) color = UtColor(next(), next(), next(), 1.0f);
    return c;
  }();
  return colors;
}

void GammaDecodeRows(benchmark::State& state) {
  std::vector<UtColor> row(kWidth);
  for (auto _ : state) {
    for (unsigned y = 0; y < kRows; ++y) {
      row = Codes();
      GammaDecodeRow(row.data(), kWidth, true, false);
      benchmark::DoNotOptimize(row.data());
    }
  }
}

void GammaDecodePerChannel(benchmark::State& state) {
  std::vector<UtColor> row(kWidth);
  for (auto _ : state) {
    for (unsigned y = 0; y < kRows; ++y) {
      row = Codes();
      for (UtColor& c : row) c.r = GammaDecode(c.r), c.g = GammaDecode(c.g), c.b = GammaDecode(c.b);
      benchmark::DoNotOptimize(row.data());
    }
  }
}

void GammaEncodeRows(benchmark::State& state) {
  std::vector<UtColor> row(kWidth);
  for (auto _ : state) {
    for (unsigned y = 0; y < kRows; ++y) {
      GammaEncodeRow(row.data(), Codes().data(), kWidth, true, false);
      benchmark::DoNotOptimize(row.data());
    }
  }
}

void GammaEncodePerChannel(benchmark::State& state) {
  std::vector<UtColor> row(kWidth);
  for (auto _ : state) {
    for (unsigned y = 0; y < kRows; ++y) {
      const std::vector<UtColor>& in = Codes();
      for (unsigned i = 0; i < kWidth; ++i)
        row[i] = UtColor(GammaEncode(in[i].r), GammaEncode(in[i].g), GammaEncode(in[i].b), in[i].a);
      benchmark::DoNotOptimize(row.data());
    }
  }
}

}  // namespace

#define UT_BENCH(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(7)->ReportAggregatesOnly(true)
UT_BENCH(GammaDecodeRows);
UT_BENCH(GammaDecodePerChannel);
UT_BENCH(GammaEncodeRows);
UT_BENCH(GammaEncodePerChannel);
REGISTER_BENCH_RATIO("gamma decode of 512 rows of 768 colours against the single-value curve per channel",
                     GammaDecodeRows, GammaDecodePerChannel, 1.0);
REGISTER_BENCH_RATIO("gamma encode of 512 rows of 768 colours against the single-value curve per channel",
                     GammaEncodeRows, GammaEncodePerChannel, 1.0);
