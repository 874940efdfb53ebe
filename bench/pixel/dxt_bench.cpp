// DXT block compression on a 2048 x 2048 photo-like picture with a smooth alpha channel:
// the library's DXT1 and DXT5 encoding (the codec's rows, staging and blocks) beside stb_dxt in
// its high-quality mode on the same picture, in the same run, and the quality of each as the
// PSNR of red, green and blue together and of alpha against the source (counters psnr_rgb and
// psnr_alpha). Goal: at least stb_dxt's throughput. Also dithered (the library's default
// filters dither), against stb_dxt and against the scalar block encoders dithering the same
// picture. Decoding is measured against a memcpy of the decoded colours.
#include <benchmark/benchmark.h>

#include <cstring>  // stb_dxt uses memcpy without including it

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/common/bare_jpeg_decode.h"
#include "bench/common/bench_ratios.h"
#include "bench/common/photo_jpeg.h"
#include "ut/pixel/create_pixel_codec.h"
#include "ut/pixel/dxt_block_batch.h"

namespace {

constexpr UINT kSize = 2048;
constexpr size_t kPixels = size_t{kSize} * kSize;

// The picture as 8-bit R, G, B, A and as colours, with its alpha and opaque (for DXT1, whose
// one bit of alpha would make the vignette's corners black).
struct Picture {
  std::vector<uint8_t> rgba;
  std::vector<UtColor> colors;
  std::vector<UtColor> opaque;
};

const Picture& ThePicture() {
  static const Picture picture = [] {
    Picture p;
    const std::vector<uint8_t> file = MakePhotoLikeJpeg(kSize, kSize);
    std::unique_ptr<uint8_t[]> rgb = DecodeJpegToRgbRows(file, JDCT_ISLOW);
    p.rgba.resize(kPixels * 4);
    p.colors.resize(kPixels);
    p.opaque.resize(kPixels);
    for (size_t i = 0; i < kPixels; ++i) {
      const size_t x = i % kSize, y = i / kSize;
      const uint8_t r = rgb ? rgb[3 * i] : 0, g = rgb ? rgb[3 * i + 1] : 0, b = rgb ? rgb[3 * i + 2] : 0;
      // Alpha: a soft vignette with the picture's own detail in it.
      const double dx = (double(x) - kSize / 2.0) / kSize, dy = (double(y) - kSize / 2.0) / kSize;
      const double v = 1.0 - 2.2 * (dx * dx + dy * dy) + (g - 128) / 1024.0;
      const uint8_t a = static_cast<uint8_t>(std::lround(std::fmin(1.0, std::fmax(0.0, v)) * 255));
      p.rgba[4 * i] = r, p.rgba[4 * i + 1] = g, p.rgba[4 * i + 2] = b, p.rgba[4 * i + 3] = a;
      p.colors[i] = UtColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
      p.opaque[i] = UtColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    }
    return p;
  }();
  return picture;
}

UINT BlockBytes(D3DFORMAT f) { return f == D3DFMT_DXT1 ? 8 : 16; }

PixelBlockDesc Desc(void* bits, D3DFORMAT f, bool dither = false) {
  PixelBlockDesc d{};
  d.orderedDither = dither ? TRUE : FALSE;
  d.bits = bits;
  d.format = f;
  d.rowPitch = kSize / 4 * BlockBytes(f);
  d.extent = D3DBOX{0, 0, kSize, kSize, 0, 1};
  d.region = d.extent;
  return d;
}

// PSNR in dB of the decoded picture against the source, over red, green and blue, and alpha.
void ReportQuality(benchmark::State& state, D3DFORMAT f, const std::vector<uint8_t>& blocks) {
  std::unique_ptr<PixelCodec> codec = CreatePixelCodec(Desc(const_cast<uint8_t*>(blocks.data()), f));
  const Picture& p = ThePicture();
  std::vector<UtColor> row(kSize);
  double rgb = 0, alpha = 0;
  for (UINT y = 0; y < kSize; ++y) {
    codec->DecodeRow(y, 0, row.data());
    for (UINT x = 0; x < kSize; ++x) {
      const uint8_t* s = &p.rgba[(size_t{y} * kSize + x) * 4];
      const double d[4] = {std::lround(row[x].r * 255) - double(s[0]), std::lround(row[x].g * 255) - double(s[1]),
                           std::lround(row[x].b * 255) - double(s[2]), std::lround(row[x].a * 255) - double(s[3])};
      rgb += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      alpha += d[3] * d[3];
    }
  }
  auto psnr = [](double sum, double n) { return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * n / sum); };
  state.counters["psnr_rgb"] = psnr(rgb, 3.0 * kPixels);
  if (f != D3DFMT_DXT1) state.counters["psnr_alpha"] = psnr(alpha, double(kPixels));
}

// How the library encodes: plain, dithered, or dithered by the scalar block encoders alone.
enum class Encoding { kPlain, kDithered, kDitheredScalar };

void UtEncode(benchmark::State& state, D3DFORMAT f, Encoding encoding = Encoding::kPlain) {
  SetDxtVectorEncoding(encoding != Encoding::kDitheredScalar);
  const bool dither = encoding != Encoding::kPlain;
  const Picture& p = ThePicture();
  const std::vector<UtColor>& colors = f == D3DFMT_DXT1 ? p.opaque : p.colors;
  std::vector<uint8_t> blocks(kPixels / 16 * BlockBytes(f));
  std::vector<UtColor> row(kSize);
  for (auto _ : state) {
    std::unique_ptr<PixelCodec> codec = CreatePixelCodec(Desc(blocks.data(), f, dither));
    for (UINT y = 0; y < kSize; ++y) {
      // EncodeRow may overwrite its input.
      std::memcpy(row.data(), &colors[size_t{y} * kSize], kSize * sizeof(UtColor));
      codec->EncodeRow(y, 0, row.data());
    }
    benchmark::DoNotOptimize(blocks.data());
  }
  SetDxtVectorEncoding(true);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
  ReportQuality(state, f, blocks);
}

void StbEncodeHighQuality(benchmark::State& state, D3DFORMAT f) {
  const Picture& p = ThePicture();
  std::vector<uint8_t> blocks(kPixels / 16 * BlockBytes(f));
  const int alpha = f == D3DFMT_DXT5 ? 1 : 0;
  for (auto _ : state) {
    uint8_t* out = blocks.data();
    uint8_t tile[64];
    for (UINT by = 0; by < kSize / 4; ++by) {
      for (UINT bx = 0; bx < kSize / 4; ++bx) {
        for (int r = 0; r < 4; ++r) std::memcpy(tile + 16 * r, &p.rgba[((4 * by + r) * size_t{kSize} + 4 * bx) * 4], 16);
        stb_compress_dxt_block(out, tile, alpha, STB_DXT_HIGHQUAL);
        out += BlockBytes(f);
      }
    }
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
  ReportQuality(state, f, blocks);
}

const std::vector<uint8_t>& EncodedPicture(D3DFORMAT f) {
  static std::vector<uint8_t> dxt1, dxt5;
  std::vector<uint8_t>& blocks = f == D3DFMT_DXT1 ? dxt1 : dxt5;
  if (blocks.empty()) {
    blocks.resize(kPixels / 16 * BlockBytes(f));
    std::unique_ptr<PixelCodec> codec = CreatePixelCodec(Desc(blocks.data(), f));
    std::vector<UtColor> row(kSize);
    for (UINT y = 0; y < kSize; ++y) {
      std::memcpy(row.data(), &ThePicture().colors[size_t{y} * kSize], kSize * sizeof(UtColor));
      codec->EncodeRow(y, 0, row.data());
    }
  }
  return blocks;
}

void UtDecode(benchmark::State& state, D3DFORMAT f) {
  std::vector<uint8_t> blocks = EncodedPicture(f);
  std::vector<UtColor> out(kPixels);
  for (auto _ : state) {
    std::unique_ptr<PixelCodec> codec = CreatePixelCodec(Desc(blocks.data(), f));
    for (UINT y = 0; y < kSize; ++y) codec->DecodeRow(y, 0, &out[size_t{y} * kSize]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

void MemcpyDecodedColors(benchmark::State& state) {
  const std::vector<UtColor>& source = ThePicture().colors;
  std::vector<UtColor> out(kPixels);
  for (auto _ : state) {
    std::memcpy(out.data(), source.data(), kPixels * sizeof(UtColor));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

#define DXT_BENCH(fn, name, ...) \
  BENCHMARK_CAPTURE(fn, name, __VA_ARGS__)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)

DXT_BENCH(UtEncode, DXT1, D3DFMT_DXT1);
DXT_BENCH(StbEncodeHighQuality, DXT1, D3DFMT_DXT1);
DXT_BENCH(UtEncode, DXT5, D3DFMT_DXT5);
DXT_BENCH(StbEncodeHighQuality, DXT5, D3DFMT_DXT5);
DXT_BENCH(UtEncode, DXT1Dithered, D3DFMT_DXT1, Encoding::kDithered);
DXT_BENCH(UtEncode, DXT1DitheredScalar, D3DFMT_DXT1, Encoding::kDitheredScalar);
DXT_BENCH(UtEncode, DXT5Dithered, D3DFMT_DXT5, Encoding::kDithered);
DXT_BENCH(UtEncode, DXT5DitheredScalar, D3DFMT_DXT5, Encoding::kDitheredScalar);
DXT_BENCH(UtDecode, DXT1, D3DFMT_DXT1);
DXT_BENCH(UtDecode, DXT5, D3DFMT_DXT5);
BENCHMARK(MemcpyDecodedColors)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

[[maybe_unused]] const bool kRatios =
    RegisterBenchRatio({"DXT1 encode of 2048 x 2048 against stb_dxt high quality", "UtEncode/DXT1",
                        "StbEncodeHighQuality/DXT1", 1.0}) &&
    RegisterBenchRatio({"DXT5 encode of 2048 x 2048 against stb_dxt high quality", "UtEncode/DXT5",
                        "StbEncodeHighQuality/DXT5", 1.0}) &&
    RegisterBenchRatio({"DXT1 dithered encode against stb_dxt high quality", "UtEncode/DXT1Dithered",
                        "StbEncodeHighQuality/DXT1", 1.0}) &&
    RegisterBenchRatio({"DXT5 dithered encode against stb_dxt high quality", "UtEncode/DXT5Dithered",
                        "StbEncodeHighQuality/DXT5", 1.0}) &&
    RegisterBenchRatio({"DXT1 dithered encode against the scalar block encoders", "UtEncode/DXT1Dithered",
                        "UtEncode/DXT1DitheredScalar", 0}) &&
    RegisterBenchRatio({"DXT5 dithered encode against the scalar block encoders", "UtEncode/DXT5Dithered",
                        "UtEncode/DXT5DitheredScalar", 0}) &&
    RegisterBenchRatio({"DXT1 decode to colours against a memcpy of the colours", "UtDecode/DXT1",
                        "MemcpyDecodedColors", 0}) &&
    RegisterBenchRatio({"DXT5 decode to colours against a memcpy of the colours", "UtDecode/DXT5",
                        "MemcpyDecodedColors", 0});

}  // namespace
