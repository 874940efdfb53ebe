// texture_to_dds IN OUT.dds: loads an image file into a texture with its full mip chain,
// compresses every level to DXT5 and saves the result as a DDS file.
#include <cstdio>

#include "ut.h"

namespace {

int Fail(const char* what, HRESULT hr) {
  std::fprintf(stderr, "texture_to_dds: %s failed (0x%08X)\n", what, static_cast<unsigned>(hr));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: texture_to_dds IN OUT.dds\n");
    return 2;
  }

  // A device of the software runtime, windowed with no window: nothing is shown.
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return Fail("Direct3DCreate9", E_FAIL);
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = 1;
  parameters.BackBufferHeight = 1;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.Windowed = TRUE;
  IDirect3DDevice9* device = nullptr;
  HRESULT hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device);
  d3d->Release();
  if (FAILED(hr)) return Fail("CreateDevice", hr);

  // The image at its own size where the device allows it (else rounded up to powers of two), as
  // 32-bit colour, with every mip level (0 = the full chain).
  UtImageInfo info = {};
  IDirect3DTexture9* image = nullptr;
  hr = UtCreateTextureFromFileExA(device, argv[1], UT_DEFAULT_NONPOW2, UT_DEFAULT_NONPOW2, 0, 0,
                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0,
                                  &info, nullptr, &image);
  if (FAILED(hr)) {
    device->Release();
    return Fail("UtCreateTextureFromFileExA", hr);
  }

  // A DXT5 texture of the same size and levels, each level compressed from the image's.
  D3DSURFACE_DESC top = {};
  image->GetLevelDesc(0, &top);
  const DWORD levels = image->GetLevelCount();
  IDirect3DTexture9* compressed = nullptr;
  hr = UtCreateTexture(device, top.Width, top.Height, levels, 0, D3DFMT_DXT5, D3DPOOL_MANAGED,
                       &compressed);
  for (DWORD level = 0; SUCCEEDED(hr) && level < compressed->GetLevelCount(); ++level) {
    IDirect3DSurface9* source = nullptr;
    IDirect3DSurface9* destination = nullptr;
    image->GetSurfaceLevel(level, &source);
    compressed->GetSurfaceLevel(level, &destination);
    hr = UtLoadSurfaceFromSurface(destination, nullptr, nullptr, source, nullptr, nullptr,
                                  UT_DEFAULT, 0);
    destination->Release();
    source->Release();
  }
  if (SUCCEEDED(hr)) hr = UtSaveTextureToFileA(argv[2], UT_IFF_DDS, compressed, nullptr);

  if (compressed) compressed->Release();
  image->Release();
  device->Release();
  if (FAILED(hr)) return Fail("compressing and saving", hr);
  std::printf("%s: %u x %u, %lu levels, saved as DXT5 in %s\n", argv[1], top.Width, top.Height,
              static_cast<unsigned long>(levels), argv[2]);
  return 0;
}
