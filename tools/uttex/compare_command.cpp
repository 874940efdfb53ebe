// uttex compare A B [--per-level]: how far B is from A, per channel: the top level, or every
// level and face.
#include <cmath>
#include <cstdio>
#include <string>

#include "commands.h"
#include "image_file.h"
#include "names.h"

namespace uttex {
namespace {

// Sums of squared differences per channel of A32B32G32R32F texels (red, green, blue, alpha).
struct Differences {
  // Indexed by texel component modulo 4, so they follow the channel order above.
  double sums[4] = {};
  // Texels added over all rows, the divisor of each mean.
  double texels = 0;

  // Precondition: b holds at least width x height texels of the same layout; rows are walked by
  // each image's own pitch, since the two locks may give different pitches.
  void AddRows(const void* a, INT pitch_a, const void* b, INT pitch_b, UINT width, UINT height) {
    for (UINT y = 0; y < height; ++y) {
      const float* ra =
          reinterpret_cast<const float*>(static_cast<const char*>(a) + size_t(y) * pitch_a);
      const float* rb =
          reinterpret_cast<const float*>(static_cast<const char*>(b) + size_t(y) * pitch_b);
      // Each texel is four floats, so a row has width * 4 components; x % 4 names the channel.
      for (UINT x = 0; x < width * 4; ++x) {
        const double d = double(ra[x]) - double(rb[x]);
        sums[x % 4] += d * d;
      }
    }
    // Counted once per texel, not per component; Print divides the RGBA sum by 4 x texels to
    // match.
    texels += double(width) * height;
  }

  void Print() const {
    const char* names[5] = {"R", "G", "B", "A", "RGBA"};
    double mse[5];
    // The RGBA mean weighs the four channels alike: sums of 1, 2, 3 and 2 over 4 texels give 8 /
    // 16 = 0.5.
    for (int c = 0; c < 4; ++c) mse[c] = sums[c] / texels;
    mse[4] = (sums[0] + sums[1] + sums[2] + sums[3]) / (4 * texels);
    std::printf("channel      RMSE  PSNR (dB)\n");
    for (int c = 0; c < 5; ++c) {
      const double rmse = std::sqrt(mse[c]);
      // PSNR takes a peak of 1.0: an MSE of 0.0001 gives RMSE 0.01 and 10 log10(1 / 0.0001) = 40
      // dB; a channel with MSE 0 prints "inf" instead of a logarithm.
      if (mse[c] == 0)
        std::printf("%-7s  %8.6f  %9s\n", names[c], rmse, "inf");
      else
        std::printf("%-7s  %8.6f  %9.2f\n", names[c], rmse, 10 * std::log10(1 / mse[c]));
    }
  }
};

// The size comes from a alone, so callers check that both surfaces match first. Each lock is
// undone on every path, b before a; the result is a's lock failure or else b's lock result.
HRESULT AddSurfaces(IDirect3DSurface9* a, IDirect3DSurface9* b, Differences* out) {
  D3DSURFACE_DESC desc = {};
  a->GetDesc(&desc);
  D3DLOCKED_RECT la = {}, lb = {};
  HRESULT hr = a->LockRect(&la, nullptr, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  hr = b->LockRect(&lb, nullptr, D3DLOCK_READONLY);
  if (SUCCEEDED(hr)) {
    out->AddRows(la.pBits, la.Pitch, lb.pBits, lb.Pitch, desc.Width, desc.Height);
    b->UnlockRect();
  }
  a->UnlockRect();
  return hr;
}

HRESULT AddVolumes(IDirect3DVolume9* a, IDirect3DVolume9* b, Differences* out) {
  D3DVOLUME_DESC desc = {};
  a->GetDesc(&desc);
  D3DLOCKED_BOX la = {}, lb = {};
  HRESULT hr = a->LockBox(&la, nullptr, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  hr = b->LockBox(&lb, nullptr, D3DLOCK_READONLY);
  if (SUCCEEDED(hr)) {
    // Each depth slice is compared as a 2D block of rows, offset by the slice pitch of each
    // volume.
    for (UINT z = 0; z < desc.Depth; ++z)
      out->AddRows(static_cast<const char*>(la.pBits) + size_t(z) * la.SlicePitch, la.RowPitch,
                   static_cast<const char*>(lb.pBits) + size_t(z) * lb.SlicePitch, lb.RowPitch,
                   desc.Width, desc.Height);
    b->UnlockBox();
  }
  a->UnlockBox();
  return hr;
}

// A file as A32B32G32R32F texels in a texture of its own kind with all its levels.
HRESULT ReadAllLevels(IDirect3DDevice9* device, const std::string& path, const UtImageInfo& info,
                      IDirect3DBaseTexture9** texture) {
  // Keeps the file's own size and level count and converts to 32-bit floats with no filter, so
  // every stored level is compared as it is, in a scratch texture of the file's kind.
  const char* file = path.c_str();
  const UINT levels = info.MipLevels;
  const D3DFORMAT f = D3DFMT_A32B32G32R32F;
  // UT_DEFAULT_NONPOW2 as each side asks for the file's own size, not a rounded one.
  const UINT keep = UT_DEFAULT_NONPOW2;
  HRESULT hr = E_FAIL;
  if (info.ResourceType == D3DRTYPE_CUBETEXTURE) {
    IDirect3DCubeTexture9* cube = nullptr;
    hr = UtCreateCubeTextureFromFileExA(device, file, keep, levels, 0, f, D3DPOOL_SCRATCH,
                                        UT_FILTER_NONE, UT_FILTER_NONE, 0, nullptr, nullptr, &cube);
    *texture = cube;
  } else if (info.ResourceType == D3DRTYPE_VOLUMETEXTURE) {
    IDirect3DVolumeTexture9* volume = nullptr;
    hr = UtCreateVolumeTextureFromFileExA(device, file, keep, keep, keep, levels, 0, f,
                                          D3DPOOL_SCRATCH, UT_FILTER_NONE, UT_FILTER_NONE, 0,
                                          nullptr, nullptr, &volume);
    *texture = volume;
  } else {
    IDirect3DTexture9* flat = nullptr;
    hr = UtCreateTextureFromFileExA(device, file, keep, keep, levels, 0, f, D3DPOOL_SCRATCH,
                                    UT_FILTER_NONE, UT_FILTER_NONE, 0, nullptr, nullptr, &flat);
    *texture = flat;
  }
  return hr;
}

// Reads both files whole, checks that kind, size and level count match, then prints a block per
// level, and per face on a cube, level by level; the first read or lock failure ends it with
// kExitFailed.
int ComparePerLevel(IDirect3DDevice9* device, const std::string (&files)[2]) {
  UtImageInfo infos[2] = {};
  Ref<IDirect3DBaseTexture9> textures[2];
  for (int i = 0; i < 2; ++i) {
    HRESULT hr = ReadImageInfo(files[i], &infos[i]);
    if (SUCCEEDED(hr)) hr = ReadAllLevels(device, files[i], infos[i], textures[i].out());
    // Files are read in order and the first that fails is the only one reported.
    if (FAILED(hr)) {
      std::fprintf(stderr, "uttex compare: %s\n", ReadFailure(files[i], hr).c_str());
      return kExitFailed;
    }
  }
  const UtImageInfo &a = infos[0], &b = infos[1];
  // Formats are not compared: both were converted to floats.
  if (a.ResourceType != b.ResourceType || a.Width != b.Width || a.Height != b.Height ||
      a.Depth != b.Depth || textures[0]->GetLevelCount() != textures[1]->GetLevelCount()) {
    std::fprintf(stderr,
                 "uttex compare: the files differ in shape: '%s' is a %s of %u x %u x %u with "
                 "%lu levels, '%s' a %s of %u x %u x %u with %lu levels\n",
                 files[0].c_str(), ResourceTypeName(a.ResourceType), a.Width, a.Height, a.Depth,
                 static_cast<unsigned long>(textures[0]->GetLevelCount()), files[1].c_str(),
                 ResourceTypeName(b.ResourceType), b.Width, b.Height, b.Depth,
                 static_cast<unsigned long>(textures[1]->GetLevelCount()));
    return kExitFailed;
  }
  static const char* const kFaceNames[6] = {"+x", "-x", "+y", "-y", "+z", "-z"};
  // Faces are numbered in D3DCUBEMAP_FACES order, which kFaceNames follows.
  const UINT faces = a.ResourceType == D3DRTYPE_CUBETEXTURE ? 6 : 1;
  for (UINT level = 0; level < textures[0]->GetLevelCount(); ++level) {
    for (UINT face = 0; face < faces; ++face) {
      Differences differences;
      HRESULT hr = S_OK;
      UINT width = 0, height = 0, depth = 1;
      if (a.ResourceType == D3DRTYPE_VOLUMETEXTURE) {
        Ref<IDirect3DVolume9> va, vb;
        // Level counts were checked equal, so the same level exists in both.
        static_cast<IDirect3DVolumeTexture9*>(textures[0].get())->GetVolumeLevel(level, va.out());
        static_cast<IDirect3DVolumeTexture9*>(textures[1].get())->GetVolumeLevel(level, vb.out());
        D3DVOLUME_DESC desc = {};
        va->GetDesc(&desc);
        width = desc.Width, height = desc.Height, depth = desc.Depth;
        hr = AddVolumes(va.get(), vb.get(), &differences);
      } else {
        Ref<IDirect3DSurface9> sa, sb;
        if (faces == 6) {
          const auto f = static_cast<D3DCUBEMAP_FACES>(face);
          static_cast<IDirect3DCubeTexture9*>(textures[0].get())
              ->GetCubeMapSurface(f, level, sa.out());
          static_cast<IDirect3DCubeTexture9*>(textures[1].get())
              ->GetCubeMapSurface(f, level, sb.out());
        } else {
          static_cast<IDirect3DTexture9*>(textures[0].get())->GetSurfaceLevel(level, sa.out());
          static_cast<IDirect3DTexture9*>(textures[1].get())->GetSurfaceLevel(level, sb.out());
        }
        D3DSURFACE_DESC desc = {};
        sa->GetDesc(&desc);
        width = desc.Width, height = desc.Height;
        hr = AddSurfaces(sa.get(), sb.get(), &differences);
      }
      if (FAILED(hr)) {
        std::fprintf(stderr, "uttex compare: can't read level %u (%s)\n", level,
                     ResultName(hr).c_str());
        return kExitFailed;
      }
      // A blank line goes before every block but the first (level 0, face 0).
      std::printf("%slevel %u%s%s: %u x %u", level + face ? "\n" : "", level,
                  faces == 6 ? ", face " : "", faces == 6 ? kFaceNames[face] : "", width, height);
      if (a.ResourceType == D3DRTYPE_VOLUMETEXTURE) std::printf(" x %u", depth);
      std::printf("\n");
      differences.Print();
    }
  }
  return kExitOk;
}

}  // namespace

// Parses two files and --per-level; without the flag only the top levels are compared, as 2D
// images, whose sizes must be equal.
int RunCompare(int argc, char** argv) {
  CommandLine args("compare", argc, argv);
  std::string files[2];
  int count = 0;
  bool per_level = false;
  while (!args.Done()) {
    if (args.Flag("--per-level")) {
      per_level = true;
    } else if (auto file = args.Positional()) {
      if (count < 2)
        files[count] = *file;
      else
        args.Error("two files only (got a third, '" + *file + "')");
      // Counting on past two lets each extra file be reported in turn.
      ++count;
    } else {
      args.RejectNext();
    }
  }
  // The missing-file message is added only when no other usage error was reported.
  if (!args.failed() && count < 2) args.Error("two files to compare are needed");
  if (args.failed()) return kExitUsage;

  Device device;
  if (const HRESULT hr = device.Create(); FAILED(hr)) {
    std::fprintf(stderr, "uttex compare: no device (%s)\n", ResultName(hr).c_str());
    return kExitFailed;
  }
  // Both paths share the one device made here.
  if (per_level) return ComparePerLevel(device.get(), files);

  Ref<IDirect3DTexture9> images[2];
  Ref<IDirect3DSurface9> surfaces[2];
  D3DSURFACE_DESC descs[2] = {};
  for (int i = 0; i < 2; ++i) {
    const HRESULT hr = ReadFloatImage(device.get(), files[i], images[i].out());
    if (FAILED(hr)) {
      std::fprintf(stderr, "uttex compare: %s\n", ReadFailure(files[i], hr).c_str());
      return kExitFailed;
    }
    images[i]->GetSurfaceLevel(0, surfaces[i].out());
    surfaces[i]->GetDesc(&descs[i]);
  }
  // Only sizes are checked before AddSurfaces reads both as four floats per texel.
  if (descs[0].Width != descs[1].Width || descs[0].Height != descs[1].Height) {
    std::fprintf(stderr, "uttex compare: the sizes differ: '%s' is %u x %u, '%s' is %u x %u\n",
                 files[0].c_str(), descs[0].Width, descs[0].Height, files[1].c_str(),
                 descs[1].Width, descs[1].Height);
    return kExitFailed;
  }
  Differences differences;
  if (const HRESULT hr = AddSurfaces(surfaces[0].get(), surfaces[1].get(), &differences);
      FAILED(hr)) {
    std::fprintf(stderr, "uttex compare: can't read the pixels (%s)\n", ResultName(hr).c_str());
    return kExitFailed;
  }
  differences.Print();
  return kExitOk;
}

}  // namespace uttex
