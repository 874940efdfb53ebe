// UtCreateTextureFromFileInMemory with its defaults on 2048 x 2048 DDS files with their full
// mip chains, on the software runtime, against a memcpy of the file's bytes, in one run. A DDS
// file is described in place and its levels go into a texture of the file's format, so the call
// should cost about one copy of the file: the goal is a ratio of at most 2 for both files.
//   A8R8G8B8: 22.4 MB of pixels, each level copied row by row.
//   DXT1:      2.8 MB of blocks, copied block row by block row (the 2x2 and 1x1 levels go
//              through the block codec).
// The files hold a photo-like picture: the benchmarks' JPEG, loaded by the library into a
// scratch texture of the file's format with a full chain, level by level into the file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/common/bench_ratios.h"
#include "bench/common/headless_device.h"
#include "bench/common/photo_jpeg.h"
#include "tests/ut/image/dds_test_files.h"
#include "ut.h"
#include "win32/com_ptr.h"

namespace {

constexpr UINT kSize = 2048;
constexpr UINT kLevels = 12;

// The photo-like picture as a DDS file of `format` with all twelve levels.
std::vector<uint8_t> MakeDdsFile(D3DFORMAT format) {
  std::vector<uint8_t> file;
  const ComPtr<IDirect3DDevice9> device = MakeHeadlessDevice();
  const std::vector<uint8_t> jpeg = MakePhotoLikeJpeg(kSize, kSize);
  ComPtr<IDirect3DTexture9> texture;
  if (!device || jpeg.empty() ||
      FAILED(UtCreateTextureFromFileInMemoryEx(device.Get(), jpeg.data(), UINT(jpeg.size()), kSize, kSize, kLevels,
                                               0, format, D3DPOOL_SCRATCH, UT_DEFAULT, UT_DEFAULT, 0, nullptr,
                                               nullptr, texture.GetAddressOf())))
    return file;
  DdsLayout layout;
  layout.format = format;
  layout.width = layout.height = kSize;
  layout.mipCount = kLevels;
  file = DdsHeader(layout);
  for (UINT level = 0; level < kLevels; ++level) {
    const std::optional<DdsLevelPitch> pitch =
        GetDdsLevelPitch(format, std::max(kSize >> level, 1u), std::max(kSize >> level, 1u));
    D3DLOCKED_RECT locked = {};
    if (!pitch || FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) return {};
    const UINT rows = pitch->slicePitch / pitch->rowPitch;
    for (UINT row = 0; row < rows; ++row) {
      const uint8_t* at = static_cast<const uint8_t*>(locked.pBits) + size_t(row) * locked.Pitch;
      file.insert(file.end(), at, at + pitch->rowPitch);
    }
    texture->UnlockRect(level);
  }
  return file;
}

const std::vector<uint8_t>& DdsFile(D3DFORMAT format) {
  static const std::vector<uint8_t> argb = MakeDdsFile(D3DFMT_A8R8G8B8);
  static const std::vector<uint8_t> dxt1 = MakeDdsFile(D3DFMT_DXT1);
  return format == D3DFMT_DXT1 ? dxt1 : argb;
}

void CreateTextureFromDds(benchmark::State& state, D3DFORMAT format) {
  const std::vector<uint8_t>& file = DdsFile(format);
  const ComPtr<IDirect3DDevice9> device = MakeHeadlessDevice();
  if (!device || file.empty()) {
    state.SkipWithError("no device or no file");
    return;
  }
  for (auto _ : state) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(UtCreateTextureFromFileInMemory(device.Get(), file.data(), UINT(file.size()), &texture))) {
      state.SkipWithError("UtCreateTextureFromFileInMemory failed");
      break;
    }
    D3DSURFACE_DESC desc = {};
    texture->GetLevelDesc(0, &desc);
    if (desc.Format != format || texture->GetLevelCount() != kLevels) {
      texture->Release();
      state.SkipWithError("the texture is not the file's format and level count");
      break;
    }
    benchmark::DoNotOptimize(texture);
    texture->Release();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}

// The baseline: a copy of the file's bytes into memory of the same size, fresh each time as the
// texture's is.
void MemcpyFile(benchmark::State& state, D3DFORMAT format) {
  const std::vector<uint8_t>& file = DdsFile(format);
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size()]);
    std::memcpy(copy.get(), file.data(), file.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}

BENCHMARK_CAPTURE(CreateTextureFromDds, A8R8G8B8, D3DFMT_A8R8G8B8)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(MemcpyFile, A8R8G8B8, D3DFMT_A8R8G8B8)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(CreateTextureFromDds, DXT1, D3DFMT_DXT1)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(MemcpyFile, DXT1, D3DFMT_DXT1)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9)->ReportAggregatesOnly(true);

[[maybe_unused]] const bool kRatios =
    RegisterBenchRatio({"UtCreateTextureFromFileInMemory of a 2048 x 2048 A8R8G8B8 DDS with its mips against a memcpy of the file",
                        "CreateTextureFromDds/A8R8G8B8", "MemcpyFile/A8R8G8B8", 2.0}) &&
    RegisterBenchRatio({"UtCreateTextureFromFileInMemory of a 2048 x 2048 DXT1 DDS with its mips into a DXT1 texture against a memcpy of the file",
                        "CreateTextureFromDds/DXT1", "MemcpyFile/DXT1", 2.0});

}  // namespace
