/*
 * Decides for each row between the AVX2 batch encoder and the scalar block encoders. When the
 * switch is on and the processor has AVX2, each whole group of eight blocks goes to
 * EncodeDxtBlocksAvx2, and any lane it flags is redone by the scalar encoder for the layout. The
 * blocks left over, or all of them otherwise, go one by one through that scalar encoder.
 */
#include "ut/pixel/dxt_block_batch.h"

#include "ut/pixel/dxt_blocks.h"

namespace {

bool g_dxtVectorEncoding = true;

HRESULT (*ScalarEncoder(DxtAlpha alpha))(BYTE*, const UtColor*, bool) {
  switch (alpha) {
    case DxtAlpha::kNone: return &EncodeDxt1Block;
    case DxtAlpha::kExplicit: return &EncodeDxt3Block;
    default: return &EncodeDxt5Block;
  }
}

}  // namespace

void SetDxtVectorEncoding(bool enabled) { g_dxtVectorEncoding = enabled; }

bool ProcessorHasDxtVectorEncoding() {
#if defined(__x86_64__) || defined(__i386__)
  // The processor is checked once, on the first call.
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}

void EncodeDxtBlockRow(DxtAlpha alpha, BYTE* blocks, size_t blockBytes, const UtColor* colors,
                       size_t count, bool dither) {
  const auto scalar = ScalarEncoder(alpha);
  size_t j = 0;
  if (g_dxtVectorEncoding && ProcessorHasDxtVectorEncoding()) {
    for (; j + 8 <= count; j += 8) {
      const unsigned scalarLanes =
          EncodeDxtBlocksAvx2(alpha, blocks + j * blockBytes, blockBytes, colors + 16 * j, dither);
      for (unsigned lane = 0; lane < 8; ++lane) {
        if (scalarLanes & (1u << lane)) {
          scalar(blocks + (j + lane) * blockBytes, colors + 16 * (j + lane), dither);
        }
      }
    }
  }
  for (; j < count; ++j) scalar(blocks + j * blockBytes, colors + 16 * j, dither);
}
