// Saving a 2048 x 2048 photo-like A8R8G8B8 surface into memory, in one run against baselines:
// as PNG against the bare libpng encode of the same RGB rows with the same settings, as JPEG
// against the bare libjpeg encode (goals: at most 1.10 times each), and as BMP and as DDS
// against a memcpy of the surface's bytes (goals: at most 2 times).

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/common/bench_ratios.h"
#include "bench/common/headless_device.h"
#include "bench/common/photo_jpeg.h"
#include "ut.h"
#include "ut/image/decoded_image.h"

namespace {

constexpr UINT kSize = 2048;

// The picture: a photo-like JPEG decoded into a system-memory surface, and the same pixels as
// packed RGB rows for the baselines.
struct Picture {
  ComPtr<IDirect3DDevice9> device;
  ComPtr<IDirect3DSurface9> surface;
  std::vector<uint8_t> rgb;
  std::vector<uint8_t> bgra;  // the surface's bytes, rows packed
};

const Picture& ThePicture() {
  static const Picture picture = [] {
    Picture p;
    p.device = MakeHeadlessDevice();
    const std::vector<uint8_t> jpeg = MakePhotoLikeJpeg(kSize, kSize);
    DecodedImage image;
    if (!p.device || FAILED(image.Load(jpeg.data(), UINT(jpeg.size()), nullptr, TRUE))) return p;
    p.device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                          p.surface.GetAddressOf(), nullptr);
    D3DLOCKED_RECT locked{};
    if (!p.surface || FAILED(p.surface->LockRect(&locked, nullptr, 0))) return p;
    p.rgb.resize(size_t(kSize) * kSize * 3);
    p.bgra.resize(size_t(kSize) * kSize * 4);
    for (UINT y = 0; y < kSize; ++y) {
      const uint8_t* in = static_cast<const uint8_t*>(image.pixels) + size_t(y) * image.rowPitch;
      uint8_t* out = static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
      for (UINT x = 0; x < kSize; ++x) {
        out[4 * x + 0] = in[4 * x + 0];
        out[4 * x + 1] = in[4 * x + 1];
        out[4 * x + 2] = in[4 * x + 2];
        out[4 * x + 3] = 0xFF;
        uint8_t* rgb = &p.rgb[(size_t(y) * kSize + x) * 3];
        rgb[0] = in[4 * x + 2];
        rgb[1] = in[4 * x + 1];
        rgb[2] = in[4 * x + 0];
      }
      std::memcpy(&p.bgra[size_t(y) * kSize * 4], out, kSize * 4);
    }
    p.surface->UnlockRect();
    return p;
  }();
  return picture;
}

void Save(benchmark::State& state, UtImageFileFormat format) {
  const Picture& picture = ThePicture();
  if (!picture.surface) {
    state.SkipWithError("no surface");
    return;
  }
  for (auto _ : state) {
    UtBuffer* buffer = nullptr;
    if (FAILED(UtSaveSurfaceToFileInMemory(&buffer, format, picture.surface.Get(), nullptr, nullptr))) {
      state.SkipWithError("save failed");
      break;
    }
    benchmark::DoNotOptimize(buffer->GetData());
    buffer->Release();
  }
}

void SavePng(benchmark::State& state) { Save(state, UT_IFF_PNG); }
void SaveJpeg(benchmark::State& state) { Save(state, UT_IFF_JPG); }
void SaveBmp(benchmark::State& state) { Save(state, UT_IFF_BMP); }
void SaveDds(benchmark::State& state) { Save(state, UT_IFF_DDS); }

// What a program using libpng directly does: RGB rows, default compression and filters, the
// same gAMA chunk, written into a growing vector.
void BareLibpngEncode(benchmark::State& state) {
  const Picture& picture = ThePicture();
  for (auto _ : state) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      state.SkipWithError("libpng failed");
      break;
    }
    png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_gAMA(png, info, 1.0 / 2.2);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
          auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
          v->insert(v->end(), data, data + length);
        },
        [](png_structp) {});
    png_write_info(png, info);
    for (UINT y = 0; y < kSize; ++y) {
      png_bytep row = const_cast<png_bytep>(&picture.rgb[size_t(y) * kSize * 3]);
      png_write_rows(png, &row, 1);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    benchmark::DoNotOptimize(out.data());
  }
}

// libjpeg with its defaults, RGB rows in, compressed into memory.
void BareLibjpegEncode(benchmark::State& state) {
  const Picture& picture = ThePicture();
  for (auto _ : state) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = kSize;
    cinfo.image_height = kSize;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.input_gamma = 2.2;
    jpeg_start_compress(&cinfo, TRUE);
    for (UINT y = 0; y < kSize; ++y) {
      JSAMPROW row = const_cast<JSAMPROW>(&picture.rgb[size_t(y) * kSize * 3]);
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    benchmark::DoNotOptimize(out);
    free(out);
  }
}

// A copy of the surface's bytes into a new buffer (not cleared first), as the cheapest
// possible save.
void MemcpySurface(benchmark::State& state) {
  const Picture& picture = ThePicture();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[picture.bgra.size()]);
    std::memcpy(copy.get(), picture.bgra.data(), picture.bgra.size());
    benchmark::DoNotOptimize(copy.get());
  }
}

#define SAVE_BENCHMARK(f) \
  BENCHMARK(f)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true)
SAVE_BENCHMARK(SavePng);
SAVE_BENCHMARK(BareLibpngEncode);
SAVE_BENCHMARK(SaveJpeg);
SAVE_BENCHMARK(BareLibjpegEncode);
SAVE_BENCHMARK(SaveBmp);
SAVE_BENCHMARK(SaveDds);
SAVE_BENCHMARK(MemcpySurface);

REGISTER_BENCH_RATIO("UtSaveSurfaceToFileInMemory as PNG against the bare libpng encode of the RGB rows", SavePng,
                     BareLibpngEncode, 1.10);
REGISTER_BENCH_RATIO("UtSaveSurfaceToFileInMemory as JPEG against the bare libjpeg encode of the RGB rows", SaveJpeg,
                     BareLibjpegEncode, 1.10);
REGISTER_BENCH_RATIO("UtSaveSurfaceToFileInMemory as BMP against a memcpy of the surface", SaveBmp, MemcpySurface,
                     2.0);
REGISTER_BENCH_RATIO("UtSaveSurfaceToFileInMemory as DDS against a memcpy of the surface", SaveDds, MemcpySurface,
                     2.0);

}  // namespace
