/*
 * Decodes DXT1 to DXT5 levels into 32-bit texels with alpha in the top byte, then red, green and
 * blue. DecodeBlockLevel walks the level in 4 x 4 blocks, hands each block to DecodeBlock and
 * copies the 16 texels it gets back into row-major output, clipped at the right and bottom edges.
 * DecodeBlock always decodes the colour half through DecodeColorBlock. For formats other than
 * DXT1, it then replaces each alpha byte with a 4-bit explicit value (DXT2, DXT3) or with an
 * interpolated 8-bit value.
 */
#include "d3d9/runtime/block_texels.h"

#include <cstring>

#include "d3d9/d3d9_formats.h"

namespace d3d9rt {
namespace {

struct Rgb {
  uint32_t r, g, b;
};

// Example: a 5-bit field of 16 gives (16 * 255 + 15) / 31 = 4095 / 31 = 132, and 31 gives 255.
Rgb Widen(uint16_t w) {
  // Nearest 8-bit value of each field.
  return {(((w >> 11) & 31u) * 255 + 15) / 31, (((w >> 5) & 63u) * 255 + 31) / 63,
          ((w & 31u) * 255 + 15) / 31};
}

// Builds a D3DCOLOR: alpha in bits 24 to 31, then red, green and blue.
uint32_t Pack(const Rgb& c, uint32_t a) { return a << 24 | c.r << 16 | c.g << 8 | c.b; }

// The 16 texels of a colour block, alpha 255 except for the transparent index of the
// three-colour mode.
void DecodeColorBlock(const BYTE* block, uint32_t* texels) {
  const uint16_t w0 = static_cast<uint16_t>(block[0] | block[1] << 8);
  const uint16_t w1 = static_cast<uint16_t>(block[2] | block[3] << 8);
  const Rgb c0 = Widen(w0), c1 = Widen(w1);
  uint32_t palette[4];
  palette[0] = Pack(c0, 255);
  palette[1] = Pack(c1, 255);
  // The mode is chosen by comparing the raw 16-bit words, not the widened colours. With c0.r = 255
  // and c1.r = 0, the four-colour mode gives (510 + 1) / 3 = 170 and (255 + 1) / 3 = 85.
  if (w0 > w1) {
    palette[2] = Pack({(2 * c0.r + c1.r + 1) / 3, (2 * c0.g + c1.g + 1) / 3, (2 * c0.b + c1.b + 1) / 3}, 255);
    palette[3] = Pack({(c0.r + 2 * c1.r + 1) / 3, (c0.g + 2 * c1.g + 1) / 3, (c0.b + 2 * c1.b + 1) / 3}, 255);
  } else {
    palette[2] = Pack({(c0.r + c1.r + 1) / 2, (c0.g + c1.g + 1) / 2, (c0.b + c1.b + 1) / 2}, 255);
    palette[3] = 0;
  }
  uint32_t indices;
  // Texel i's 2-bit index sits in bits 2i and 2i+1, and the texels run row by row.
  std::memcpy(&indices, block + 4, 4);
  for (int i = 0; i < 16; ++i) texels[i] = palette[(indices >> (2 * i)) & 3];
}

void DecodeBlock(D3DFORMAT format, const BYTE* block, uint32_t* texels) {
  if (format == D3DFMT_DXT1) {
    DecodeColorBlock(block, texels);
    return;
  }
  // Blocks of these formats are 16 bytes: alpha in the first 8 bytes and the colour block in the
  // last 8.
  DecodeColorBlock(block + 8, texels);
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    uint64_t alphas;
    std::memcpy(&alphas, block, 8);
    for (int i = 0; i < 16; ++i) {
      // Multiplying by 17 widens a 4-bit alpha exactly: 15 gives 255 and 8 gives 136.
      texels[i] = (texels[i] & 0xffffffu) | static_cast<uint32_t>((alphas >> (4 * i)) & 15) * 17 << 24;
    }
    return;
  }
  const uint32_t a0 = block[0], a1 = block[1];
  uint32_t palette[8] = {a0, a1};
  if (a0 > a1) {
    // With a0 = 255 and a1 = 0, palette[2] = (6 * 255 + 3) / 7 = 219.
    for (uint32_t i = 1; i <= 6; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (uint32_t i = 1; i <= 4; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    palette[6] = 0;
    palette[7] = 255;
  }
  uint64_t indices = 0;
  // The 48 bits of 3-bit indices are assembled byte by byte, so texel i's index is in bits 3i to
  // 3i+2.
  for (int i = 0; i < 6; ++i) indices |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) {
    texels[i] = (texels[i] & 0xffffffu) | palette[(indices >> (3 * i)) & 7] << 24;
  }
}

}  // namespace

// The level is rounded up to whole blocks. A 2 x 2 level reads one block and writes only its
// top-left 2 x 2 texels, so `out` needs exactly width * height entries.
void DecodeBlockLevel(D3DFORMAT format, const BYTE* bits, UINT pitch, UINT width, UINT height,
                      uint32_t* out) {
  const UINT blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
  uint32_t texels[16];
  for (UINT by = 0; by < (height + 3) / 4; ++by) {
    for (UINT bx = 0; bx < (width + 3) / 4; ++bx) {
      DecodeBlock(format, bits + static_cast<size_t>(by) * pitch + static_cast<size_t>(bx) * blockBytes, texels);
      // Levels smaller than a block use its top-left texels.
      for (UINT r = 0; r < 4 && 4 * by + r < height; ++r) {
        for (UINT c = 0; c < 4 && 4 * bx + c < width; ++c) {
          out[static_cast<size_t>(4 * by + r) * width + 4 * bx + c] = texels[4 * r + c];
        }
      }
    }
  }
}

}  // namespace d3d9rt
