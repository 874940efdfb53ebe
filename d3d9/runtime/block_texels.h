// The texels of DXT1 to DXT5 levels as 8-bit B, G, R, A (D3DCOLOR), decoded the way texture
// hardware does: 5:6:5 endpoints widened to 8 bits, the palette interpolated in integers with
// rounding. DXT2 and DXT4 are read as stored, premultiplied colours and all, as hardware reads
// them (their premultiplication is the application's business).
#pragma once

#include <cstdint>

#include "d3d9/d3d9_types.h"

namespace d3d9rt {

// Decodes a level of `width` x `height` texels whose block rows are `pitch` bytes apart into
// `out`, `width` texels per row.
void DecodeBlockLevel(D3DFORMAT format, const BYTE* bits, UINT pitch, UINT width, UINT height,
                      uint32_t* out);

}  // namespace d3d9rt
