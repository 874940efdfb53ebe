#include "image_file.h"

#include "names.h"

namespace uttex {

HRESULT ReadImageInfo(IDirect3DDevice9* device, const std::string& path, UtImageInfo* info) {
  // The description is written before the texture is made, so it stands even when a 2D
  // texture can't be made from what the file holds (a cube map or volume, say).
  UtImageInfo read = {};
  read.ImageFileFormat = UT_IFF_FORCE_DWORD;
  Ref<IDirect3DTexture9> texture;
  const HRESULT hr = UtCreateTextureFromFileExA(
      device, path.c_str(), UT_DEFAULT_NONPOW2, UT_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN,
      D3DPOOL_SCRATCH, UT_FILTER_NONE, UT_FILTER_NONE, 0, &read, nullptr, texture.out());
  if (read.ImageFileFormat == UT_IFF_FORCE_DWORD) return FAILED(hr) ? hr : E_FAIL;
  *info = read;
  return S_OK;
}

HRESULT ReadFloatImage(IDirect3DDevice9* device, const std::string& path,
                       IDirect3DTexture9** texture) {
  return UtCreateTextureFromFileExA(device, path.c_str(), UT_DEFAULT_NONPOW2, UT_DEFAULT_NONPOW2,
                                    1, 0, D3DFMT_A32B32G32R32F, D3DPOOL_SCRATCH, UT_FILTER_NONE,
                                    UT_FILTER_NONE, 0, nullptr, nullptr, texture);
}

std::string ReadFailure(const std::string& path, HRESULT hr) {
  return "cannot read '" + path + "' as an image (" + ResultName(hr) + ")";
}

}  // namespace uttex
