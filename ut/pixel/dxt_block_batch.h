// Encoding a row of DXT blocks at once. Processors with AVX2 encode eight blocks at a time,
// dithered or not, each vector lane doing one block's arithmetic exactly as the scalar block
// encoders do, so the blocks come out bit for bit the same; blocks the vector form does not
// cover (DXT1 blocks in the three-colour mode, the last few of a row) go through the scalar
// encoders.
#pragma once

#include <cstddef>

#include "d3d9/d3d9.h"
#include "ut_math.h"

// The block layouts: colour only (DXT1), explicit alpha (DXT2, DXT3), interpolated alpha
// (DXT4, DXT5).
enum class DxtAlpha { kNone, kExplicit, kInterpolated };

// Encodes `count` blocks stored `blockBytes` apart from `blocks`; block j's 16 colours are
// colors[16j .. 16j + 15] (block order, straight or already premultiplied as stored).
void EncodeDxtBlockRow(DxtAlpha alpha, BYTE* blocks, size_t blockBytes, const UtColor* colors,
                       size_t count, bool dither);

// The AVX2 form for exactly eight blocks, for processors with AVX2 only. DXT1 blocks with a
// pixel of alpha below 0.5 (after dithering, when dithered) are not written but left to the
// caller, flagged in the result (bit j for block j).
unsigned EncodeDxtBlocksAvx2(DxtAlpha alpha, BYTE* blocks, size_t blockBytes,
                             const UtColor* colors, bool dither);
bool ProcessorHasDxtVectorEncoding();

// Switch for tests and comparisons: with false every block goes through the scalar encoders.
void SetDxtVectorEncoding(bool enabled);
