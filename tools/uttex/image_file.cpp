/*
 * Wraps the library's file entry points: header information without decoding pixels, the top level
 * decoded into a scratch A32B32G32R32F texture at the file's own size with no filtering, and a
 * failure message naming the result code.
 */
#include "image_file.h"

#include "names.h"

namespace uttex {

HRESULT ReadImageInfo(const std::string& path, UtImageInfo* info) {
  // The image-information entry point reads what describes the file, not its pixels.
  return UtGetImageInfoFromFileA(path.c_str(), info);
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
