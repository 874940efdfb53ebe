// A conversion that reads its file once. When the image kind makes the levels in floats, the
// file's pixels are needed twice: for the top level, which stays the library's own conversion
// of the file, and for the levels made in floats. Instead of decoding the file for each, it is
// read once into a scratch texture of its own format, and both are converted from that copy
// exactly as the library converts the file.
#pragma once

#include "level_filtering.h"
#include "texture_options.h"

namespace uttex {

// Makes the texture `o` asks for (its size settled already) with `o.input`'s pixels, as read,
// in `*decoded`; of the texture's levels only those the image kind keeps are filled (the top
// level, converted from the copy with `o`'s filter and colour key, as the library does). S_FALSE
// when this does not apply (the levels are not made in floats, or the file's pixels may not
// fit a texture of the format it reports): nothing is made and `*info` is untouched, and the
// file is to be loaded the usual way, which also reports any fault.
HRESULT LoadTextureReadingOnce(IDirect3DDevice9* device, const ConvertOptions& o,
                               UtImageInfo* info, IDirect3DBaseTexture9** texture,
                               IDirect3DTexture9** decoded);

// Loads the top level of the 2D texture `working` from `decoded`, resampled with `filter`.
HRESULT LoadTopFromDecoded(IDirect3DTexture9* decoded, IDirect3DBaseTexture9* working,
                           DWORD filter, D3DCOLOR color_key);

}  // namespace uttex
