// The YUY2 codec's rows over a 2048 x 2048 block, decoded to and encoded from UtColor rows,
// against a memcpy of the same stored bytes, in one run (ratios for information: the codec
// writes or reads 16 bytes of colour for every 2 stored).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/common/bench_ratios.h"
#include "ut/pixel/create_pixel_codec.h"

namespace {

// Each benchmark works on a block of 2048 rows of 2048 texels.
constexpr UINT kSize = 2048;
// YUY2 stores two bytes per texel, four for each pair of texels, so a row is 4096 bytes and the
// block is 8 MiB.
constexpr UINT kPitch = kSize * 2;

// The block is built on the first call and shared by all three benchmarks, so each one reads the
// same bytes. Each byte is the top byte of a linear congruential step seeded with 5, so every run
// fills the block the same way.
std::vector<uint8_t>& Stored() {
  static std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(size_t{kPitch} * kSize);
    uint32_t noise = 5;
    for (uint8_t& v : b) v = uint8_t((noise = noise * 1103515245u + 12345u) >> 24);
    return b;
  }();
  return bytes;
}

// Describes `bytes` as one 2048 x 2048 YUY2 slice whose region equals its extent, so the codec's
// row y is row y of the stored block.
std::unique_ptr<PixelCodec> Yuy2Codec(std::vector<uint8_t>& bytes) {
  PixelBlockDesc desc{};
  desc.bits = bytes.data();
  desc.format = D3DFMT_YUY2;
  desc.rowPitch = kPitch;
  desc.extent = D3DBOX{0, 0, kSize, kSize, 0, 1};
  desc.region = desc.extent;
  return CreatePixelCodec(desc);
}

void Yuy2DecodeRows(benchmark::State& state) {
  std::vector<uint8_t>& bytes = Stored();
  std::vector<UtColor> row(kSize);
  for (auto _ : state) {
    // The codec is created inside the timed loop, so its set-up is measured together with the 2048
    // row decodes.
    std::unique_ptr<PixelCodec> codec = Yuy2Codec(bytes);
    for (UINT y = 0; y < kSize; ++y) codec->DecodeRow(y, 0, row.data());
    benchmark::DoNotOptimize(row.data());
  }
  // Counts stored bytes, 8 MiB per iteration, as the memcpy does, so the reported rates compare
  // directly.
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void Yuy2EncodeRows(benchmark::State& state) {
  std::vector<uint8_t>& bytes = Stored();
  std::vector<UtColor> colours(kSize), row(kSize);
  // Red rises and blue falls along x, so the two texels of each stored pair differ.
  for (UINT x = 0; x < kSize; ++x) colours[x] = UtColor(x / float(kSize), 0.5f, 1.0f - x / float(kSize), 1.0f);
  for (auto _ : state) {
    {
      // The codec lives for one iteration only, so creating and destroying it is timed along with
      // the rows.
      std::unique_ptr<PixelCodec> codec = Yuy2Codec(bytes);
      for (UINT y = 0; y < kSize; ++y) {
        row = colours;  // EncodeRow may change its input
        codec->EncodeRow(y, 0, row.data());
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void MemcpyStoredBytes(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Stored();
  // The copy's buffer is allocated once, outside the loop, so only the copy itself is timed.
  std::vector<uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

// All three benchmarks use the same settings: seven repetitions of at least 0.3 s each, with only
// the aggregates reported.
#define UT_BENCH(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(7)->ReportAggregatesOnly(true)
UT_BENCH(Yuy2DecodeRows);
UT_BENCH(Yuy2EncodeRows);
UT_BENCH(MemcpyStoredBytes);

REGISTER_BENCH_RATIO("YUY2 decode of 2048 rows of 2048 against a memcpy of the stored bytes", Yuy2DecodeRows,
                     MemcpyStoredBytes, 0);
REGISTER_BENCH_RATIO("YUY2 encode of 2048 rows of 2048 against a memcpy of the stored bytes", Yuy2EncodeRows,
                     MemcpyStoredBytes, 0);

}  // namespace
