// Textures of the software runtime filled with known bytes, and the saved files' bytes, for
// the tests of the save entry points.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "ut.h"
#include "ut/pixel/pixel_format.h"
#include "win32/com_ptr.h"

namespace save_test {

// Stored bytes of `rows` rows (of blocks for DXT) of a level `width` pixels wide.
uint32_t StoredRowBytes(D3DFORMAT format, UINT width);
UINT StoredRows(D3DFORMAT format, UINT height);

// Fills every level (and face) of a texture with distinct bytes, seeded by level and face,
// and returns them level after level, face-major, each level's rows packed.
std::vector<std::vector<uint8_t>> FillTexture(IDirect3DBaseTexture9* texture);

// The bytes of a buffer; releases it.
std::vector<uint8_t> TakeBuffer(UtBuffer* buffer);

std::vector<uint8_t> ReadFileBytes(const std::string& path);

// A smooth picture, A8R8G8B8, `width` x `height`, rows packed.
std::vector<uint8_t> SmoothPicture(UINT width, UINT height);

}  // namespace save_test
