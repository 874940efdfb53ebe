// uttex compare A B: how far the top level of B is from that of A, per channel.
#include <cmath>
#include <cstdio>
#include <string>

#include "commands.h"
#include "image_file.h"
#include "names.h"

namespace uttex {

int RunCompare(int argc, char** argv) {
  CommandLine args("compare", argc, argv);
  std::string files[2];
  int count = 0;
  while (!args.Done()) {
    if (auto file = args.Positional()) {
      if (count < 2)
        files[count] = *file;
      else
        args.Error("two files only (got a third, '" + *file + "')");
      ++count;
    } else {
      args.RejectNext();
    }
  }
  if (!args.failed() && count < 2) args.Error("two files to compare are needed");
  if (args.failed()) return kExitUsage;

  Device device;
  if (const HRESULT hr = device.Create(); FAILED(hr)) {
    std::fprintf(stderr, "uttex compare: no device (%s)\n", ResultName(hr).c_str());
    return kExitFailed;
  }
  Ref<IDirect3DTexture9> images[2];
  D3DSURFACE_DESC descs[2] = {};
  for (int i = 0; i < 2; ++i) {
    const HRESULT hr = ReadFloatImage(device.get(), files[i], images[i].out());
    if (FAILED(hr)) {
      std::fprintf(stderr, "uttex compare: %s\n", ReadFailure(files[i], hr).c_str());
      return kExitFailed;
    }
    images[i]->GetLevelDesc(0, &descs[i]);
  }
  if (descs[0].Width != descs[1].Width || descs[0].Height != descs[1].Height) {
    std::fprintf(stderr, "uttex compare: the sizes differ: '%s' is %u x %u, '%s' is %u x %u\n",
                 files[0].c_str(), descs[0].Width, descs[0].Height, files[1].c_str(),
                 descs[1].Width, descs[1].Height);
    return kExitFailed;
  }

  D3DLOCKED_RECT locks[2] = {};
  for (int i = 0; i < 2; ++i) {
    const HRESULT hr = images[i]->LockRect(0, &locks[i], nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) {
      if (i) images[0]->UnlockRect(0);
      std::fprintf(stderr, "uttex compare: can't read '%s' (%s)\n", files[i].c_str(),
                   ResultName(hr).c_str());
      return kExitFailed;
    }
  }
  // A32B32G32R32F texels: red, green, blue, alpha in that order, 1.0 for full intensity.
  double sums[4] = {};
  const UINT width = descs[0].Width, height = descs[0].Height;
  for (UINT y = 0; y < height; ++y) {
    const float* a = reinterpret_cast<const float*>(static_cast<const char*>(locks[0].pBits) +
                                                    size_t(y) * locks[0].Pitch);
    const float* b = reinterpret_cast<const float*>(static_cast<const char*>(locks[1].pBits) +
                                                    size_t(y) * locks[1].Pitch);
    for (UINT x = 0; x < width * 4; ++x) {
      const double d = double(a[x]) - double(b[x]);
      sums[x % 4] += d * d;
    }
  }
  images[0]->UnlockRect(0);
  images[1]->UnlockRect(0);

  const double texels = double(width) * height;
  const char* names[5] = {"R", "G", "B", "A", "RGBA"};
  double mse[5];
  for (int c = 0; c < 4; ++c) mse[c] = sums[c] / texels;
  mse[4] = (sums[0] + sums[1] + sums[2] + sums[3]) / (4 * texels);
  std::printf("channel      RMSE  PSNR (dB)\n");
  for (int c = 0; c < 5; ++c) {
    const double rmse = std::sqrt(mse[c]);
    if (mse[c] == 0)
      std::printf("%-7s  %8.6f  %9s\n", names[c], rmse, "inf");
    else
      std::printf("%-7s  %8.6f  %9.2f\n", names[c], rmse, 10 * std::log10(1 / mse[c]));
  }
  return kExitOk;
}

}  // namespace uttex
