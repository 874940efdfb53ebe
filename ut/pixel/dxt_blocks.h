// The DXT1 to DXT5 block functions. Every block is 4x4 pixels; its 16 colours are passed in
// block order (pixel i is row i / 4, column i mod 4). Layouts, little-endian:
//
//   colour block (8 bytes)  | colour0 u16 | colour1 u16 | indices u32, 2 bits a pixel   |
//                             5:6:5 words, red in bits 11-15, blue in bits 0-4
//   DXT1                    | colour block |
//   DXT2, DXT3 (16 bytes)   | alpha u64, 4 bits a pixel | colour block |
//   DXT4, DXT5 (16 bytes)   | alpha0 u8 | alpha1 u8 | 16 x 3-bit indices (48 bits) | colour block |
//
// The arithmetic is single precision throughout, and every conversion of a float to an
// integer adds 0.5 in single precision and truncates toward zero, so that blocks come out the
// same on every machine.
#pragma once

#include <cstdint>

#include "d3d9/d3d9.h"
#include "ut_math.h"

// A point of the weighted colour space in which the encoders measure distances.
struct DxtPoint {
  float r, g, b;
};

// Block decoders: block bytes -> 16 colours.
HRESULT DecodeDxt1Block(const BYTE* block, UtColor* colors);
HRESULT DecodeDxt3Block(const BYTE* block, UtColor* colors);
HRESULT DecodeDxt5Block(const BYTE* block, UtColor* colors);

// Block encoders: 16 colours -> block bytes; `dither` spreads every quantisation error over the
// later pixels of the block (Floyd-Steinberg inside the 4x4 block).
HRESULT EncodeDxt1Block(BYTE* block, const UtColor* colors, bool dither);
HRESULT EncodeDxt3Block(BYTE* block, const UtColor* colors, bool dither);
HRESULT EncodeDxt5Block(BYTE* block, const UtColor* colors, bool dither);

UtColor UnpackR5G6B5(uint16_t word);
// Clamps red, green and blue to 0..1 (NaN to 0) and rounds each to its field.
uint16_t PackR5G6B5(const UtColor& c);

// Premultiplied storage (DXT2, DXT4): colours times alpha into `out`, and back in place.
void PremultiplyAlpha(UtColor* out, const UtColor* colors);
void UnpremultiplyAlpha(UtColor* colors);

// The 8-byte colour block of 16 colours. With `transparencyAllowed` (DXT1) pixels of alpha
// below 0.5 take the three-colour mode's transparent index.
void EncodeColorBlock(BYTE* block, const UtColor* colors, bool transparencyAllowed, bool dither);

// Endpoints in the weighted space for `steps` (3 or 4) colours between them: the diagonal of
// the bounding box that the points follow best, refined by least squares.
void FitColorEndpoints(const DxtPoint* points, int steps, DxtPoint* e0, DxtPoint* e1);

// Alpha endpoints lo <= hi for the 8-value mode (steps 8) or the 6-value mode (steps 6, where
// 0 and 1 have indices of their own and are left out of the fit).
void FitAlphaEndpoints(const float* alphas, int steps, float* lo, float* hi);
