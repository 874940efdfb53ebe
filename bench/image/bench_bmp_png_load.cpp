// DecodedImage::Load of BMP and PNG files of a 2048 x 2048 photo-like picture (the benchmarks'
// JPEG, decoded), in one run beside their baselines:
// - an RGB PNG against the bare libpng decode of the same bytes with the same transformations
//   (BGR order and the X byte, into rows of a buffer of its own): goal at most 1.10;
// - a 24-bit bottom-up BMP against a memcpy of the file's bytes into a fresh buffer: goal at most 2;
// - both beside stb_image's decode of the same bytes (to 4 channels for the PNG, as the reader's
//   X8R8G8B8; to the file's 3 for the BMP, as the reader's R8G8B8): goal faster, a ratio below 1.

#include <benchmark/benchmark.h>
#include <png.h>
#include <stb/stb_image.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/common/bare_jpeg_decode.h"
#include "bench/common/bench_ratios.h"
#include "bench/image/decoded_image_loads.h"
#include "bench/common/photo_jpeg.h"
#include "ut/image/decoded_image.h"

namespace {

constexpr int kSize = 2048;

// The photo-like picture as RGB rows, top row first.
const std::vector<uint8_t>& PictureRgb() {
  static const std::vector<uint8_t> rgb = [] {
    const std::unique_ptr<uint8_t[]> rows = DecodeJpegToRgbRows(MakePhotoLikeJpeg(kSize, kSize), JDCT_ISLOW);
    return rows ? std::vector<uint8_t>(rows.get(), rows.get() + size_t(kSize) * kSize * 3) : std::vector<uint8_t>{};
  }();
  return rgb;
}

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// The picture as an 8-bit RGB PNG at libpng's default settings.
const std::vector<uint8_t>& PngFile() {
  static const std::vector<uint8_t> file = [] {
    const std::vector<uint8_t>& rgb = PictureRgb();
    std::vector<uint8_t> out;
    if (rgb.empty()) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(kSize);
    for (int y = 0; y < kSize; ++y) rows[y] = const_cast<uint8_t*>(&rgb[size_t(y) * kSize * 3]);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      return std::vector<uint8_t>{};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
  }();
  return file;
}

// The picture as a 24-bit BMP with a 40-byte header, bottom row first.
const std::vector<uint8_t>& BmpFile() {
  static const std::vector<uint8_t> file = [] {
    const std::vector<uint8_t>& rgb = PictureRgb();
    if (rgb.empty()) return std::vector<uint8_t>{};
    const uint32_t pitch = kSize * 3;  // a multiple of 4 already
    const uint32_t size = 54 + pitch * kSize;
    std::vector<uint8_t> out(size, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, kSize);
    put32(22, kSize);
    put32(26, 1 | 24 << 16);  // planes, bit count
    for (int y = 0; y < kSize; ++y) {
      const uint8_t* source = &rgb[size_t(kSize - 1 - y) * pitch];
      uint8_t* row = &out[54 + size_t(y) * pitch];
      for (int x = 0; x < kSize; ++x) {
        row[3 * x] = source[3 * x + 2];
        row[3 * x + 1] = source[3 * x + 1];
        row[3 * x + 2] = source[3 * x];
      }
    }
    return out;
  }();
  return file;
}

void Load(benchmark::State& state, const std::vector<uint8_t>& file) {
  LoadEveryIteration(state, file);
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void LoadPng(benchmark::State& state) { Load(state, PngFile()); }
void LoadBmp(benchmark::State& state) { Load(state, BmpFile()); }

struct Cursor {
  const uint8_t* next;
  size_t left;
};

void ReadCursor(png_structp png, png_bytep out, size_t count) {
  Cursor* c = static_cast<Cursor*>(png_get_io_ptr(png));
  if (count > c->left) png_error(png, "read error");
  std::memcpy(out, c->next, count);
  c->next += count;
  c->left -= count;
}

// What a program using libpng directly does for X8R8G8B8 rows: BGR order, an X byte of 255.
std::unique_ptr<uint8_t[]> BareLibpngDecode(const std::vector<uint8_t>& file) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::unique_ptr<uint8_t[]> pixels;
  std::unique_ptr<png_bytep[]> rows;
  Cursor cursor = {file.data(), file.size()};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  png_set_read_fn(png, &cursor, ReadCursor);
  png_read_info(png, info);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  pixels.reset(new uint8_t[rowBytes * height]);
  rows.reset(new png_bytep[height]);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.get() + y * rowBytes;
  png_read_image(png, rows.get());
  png_destroy_read_struct(&png, &info, nullptr);
  return pixels;
}

void BareLibpng(benchmark::State& state) {
  const std::vector<uint8_t>& file = PngFile();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> pixels = BareLibpngDecode(file);
    if (!pixels) {
      state.SkipWithError("libpng failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.get());
  }
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

// The file's bytes copied into a buffer allocated for them, as the reader allocates its rows.
void MemcpyBmp(benchmark::State& state) {
  const std::vector<uint8_t>& file = BmpFile();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size()]);
    std::memcpy(copy.get(), file.data(), file.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void Stb(benchmark::State& state, const std::vector<uint8_t>& file, int channels) {
  for (auto _ : state) {
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, channels);
    if (!pixels) {
      state.SkipWithError("stb_image failed");
      break;
    }
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
  }
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void StbPng(benchmark::State& state) { Stb(state, PngFile(), 4); }
void StbBmp(benchmark::State& state) { Stb(state, BmpFile(), 0); }

#define UT_BENCH_REPEATED(f) \
  BENCHMARK(f)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(7)->ReportAggregatesOnly(true)

UT_BENCH_REPEATED(LoadPng);
UT_BENCH_REPEATED(BareLibpng);
UT_BENCH_REPEATED(StbPng);
UT_BENCH_REPEATED(LoadBmp);
UT_BENCH_REPEATED(MemcpyBmp);
UT_BENCH_REPEATED(StbBmp);

REGISTER_BENCH_RATIO("DecodedImage::Load of a 2048 x 2048 RGB PNG against the bare libpng decode", LoadPng,
                     BareLibpng, 1.10);
REGISTER_BENCH_RATIO("DecodedImage::Load of the PNG against stb_image's decode to 4 channels", LoadPng, StbPng, 1.0);
REGISTER_BENCH_RATIO("DecodedImage::Load of a 2048 x 2048 24-bit BMP against a memcpy of its bytes", LoadBmp,
                     MemcpyBmp, 2.0);
REGISTER_BENCH_RATIO("DecodedImage::Load of the BMP against stb_image's decode", LoadBmp, StbBmp, 1.0);

}  // namespace
