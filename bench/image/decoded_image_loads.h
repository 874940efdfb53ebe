// The loading loop the image benchmarks share: DecodedImage::Load of one file in memory, a fresh
// record each iteration, as a program loading that file would.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "ut/image/decoded_image.h"

// Loads `file` on every iteration of `state`. A failed load, or a file format other than
// `format` when one is given, ends the benchmark with an error.
inline void LoadEveryIteration(benchmark::State& state, const std::vector<uint8_t>& file,
                               std::optional<UtImageFileFormat> format = std::nullopt) {
  if (file.empty()) {
    state.SkipWithError("no test file");
    return;
  }
  for (auto _ : state) {
    DecodedImage image;
    if (FAILED(image.Load(file.data(), UINT(file.size()), nullptr, TRUE)) ||
        (format && image.fileFormat != *format)) {
      state.SkipWithError("Load failed");
      break;
    }
    benchmark::DoNotOptimize(image.pixels);
  }
}
