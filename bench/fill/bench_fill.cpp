// UtFillTexture of a 1024 x 1024 A8R8G8B8 texture with its eleven levels (5.6 MB of pixels) and
// a trivial fill function, on the software runtime, against a memcpy of the same number of
// bytes, in one run. The fill makes one call of the caller's function per texel and encodes each
// row through the format's codec with ordered dithering, so the ratio is shown for information:
// it tells what a texel of the fill costs next to copying it.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/common/bench_ratios.h"
#include "bench/common/headless_device.h"
#include "ut.h"
#include "win32/com_ptr.h"

namespace {

constexpr UINT kSize = 1024;

// The texture's bytes: every level, 4 bytes a texel.
size_t TextureBytes() {
  size_t bytes = 0;
  for (UINT side = kSize; side >= 1; side /= 2) bytes += size_t(side) * side * 4;
  return bytes;
}

VOID WINAPI Trivial(UtVector4* out, const UtVector2* position, const UtVector2*, LPVOID) {
  *out = UtVector4(position->x, position->y, 0.5f, 1.0f);
}

void FillTexture(benchmark::State& state) {
  const ComPtr<IDirect3DDevice9> device = MakeHeadlessDevice();
  ComPtr<IDirect3DTexture9> texture;
  if (!device || FAILED(device->CreateTexture(kSize, kSize, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                              texture.GetAddressOf(), nullptr))) {
    state.SkipWithError("no device or no texture");
    return;
  }
  if (texture->GetLevelCount() != 11) {
    state.SkipWithError("the texture lacks its mips");
    return;
  }
  for (auto _ : state) {
    if (FAILED(UtFillTexture(texture.Get(), Trivial, nullptr))) {
      state.SkipWithError("UtFillTexture failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(TextureBytes()));
}

// The baseline: the texture's bytes copied between two buffers made beforehand, as the texture
// is.
void MemcpyTextureBytes(benchmark::State& state) {
  const size_t bytes = TextureBytes();
  std::unique_ptr<uint8_t[]> from(new uint8_t[bytes]);
  std::unique_ptr<uint8_t[]> to(new uint8_t[bytes]);
  std::memset(from.get(), 0x5A, bytes);
  std::memset(to.get(), 0, bytes);
  for (auto _ : state) {
    std::memcpy(to.get(), from.get(), bytes);
    benchmark::DoNotOptimize(to.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

BENCHMARK(FillTexture)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(MemcpyTextureBytes)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9)->ReportAggregatesOnly(true);

REGISTER_BENCH_RATIO("UtFillTexture of a 1024 x 1024 A8R8G8B8 texture with its mips and a trivial function against a memcpy of the texture's bytes",
                     FillTexture, MemcpyTextureBytes, 0);

}  // namespace
