/*
 * Maps a D3DFORMAT to a codec by searching the per-pixel, block-compressed and pair codec tables
 * in that order and taking the first class with a matching format. CreatePixelCodec then has that
 * class build the codec, builds the palette of a palettized codec from desc.palette and quantises
 * a nonzero colour key. It returns null when no class matches, when the build returns null or when
 * the palette fails.
 */
#include "ut/pixel/create_pixel_codec.h"

#include <span>

#include "ut/pixel/dxt_codec.h"
#include "ut/pixel/pair_pixel_codec.h"
#include "ut/pixel/pixel_codec_classes.h"

namespace {

// The families of codec classes, searched in order: the per-pixel formats, the
// block-compressed formats, then the pair formats.
using PixelCodecFamily = std::span<const PixelCodecClass> (*)();
constexpr PixelCodecFamily kPixelCodecFamilies[] = {
    &LayoutPixelCodecClasses,
    &DxtPixelCodecClasses,
    &PairPixelCodecClasses,
};

const PixelCodecClass* FindPixelCodecClass(D3DFORMAT format) {
  for (PixelCodecFamily family : kPixelCodecFamilies) {
    for (const PixelCodecClass& codecClass : family()) {
      if (codecClass.format == format) return &codecClass;
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<PixelCodec> CreatePixelCodec(const PixelBlockDesc& desc) {
  const PixelCodecClass* codecClass = FindPixelCodecClass(desc.format);
  if (!codecClass) return nullptr;
  std::unique_ptr<PixelCodec> codec = codecClass->create(desc);
  if (!codec) return nullptr;
  if (codec->palettized && !codec->BuildPalette(desc.palette)) return nullptr;
  if (codec->colorKey != 0) codec->QuantizeColorKey();
  return codec;
}

bool HasPixelCodec(D3DFORMAT format) { return FindPixelCodecClass(format) != nullptr; }
