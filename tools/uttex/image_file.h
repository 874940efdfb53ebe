// Reading image files through the library's texture-from-file entry points.
#pragma once

#include <string>

#include "device.h"

namespace uttex {

// What the library reports about an image file, without decoding its pixels.
HRESULT ReadImageInfo(const std::string& path, UtImageInfo* info);

// The top level of an image file at its own size as A32B32G32R32F, in a scratch texture.
HRESULT ReadFloatImage(IDirect3DDevice9* device, const std::string& path,
                       IDirect3DTexture9** texture);

// A message for a file the library refused: "cannot read FILE as an image (UTERR_INVALIDDATA)".
std::string ReadFailure(const std::string& path, HRESULT hr);

}  // namespace uttex
