#include "ut/pixel/dxt_codec.h"

#include <new>

#include "ut/pixel/dxt_block_batch.h"
#include "ut/pixel/dxt_blocks.h"
#include "ut/pixel/dxt_constants.h"

using namespace dxt;

namespace {

// DXT2 and DXT4 store colours premultiplied by alpha; the rows carry straight colours.
HRESULT DecodePremultipliedDxt3Block(const BYTE* block, UtColor* colors) {
  DecodeDxt3Block(block, colors);
  UnpremultiplyAlpha(colors);
  return S_OK;
}
HRESULT DecodePremultipliedDxt5Block(const BYTE* block, UtColor* colors) {
  DecodeDxt5Block(block, colors);
  UnpremultiplyAlpha(colors);
  return S_OK;
}
HRESULT EncodePremultipliedDxt3Block(BYTE* block, const UtColor* colors, bool dither) {
  UtColor premultiplied[16];
  PremultiplyAlpha(premultiplied, colors);
  return EncodeDxt3Block(block, premultiplied, dither);
}
HRESULT EncodePremultipliedDxt5Block(BYTE* block, const UtColor* colors, bool dither) {
  UtColor premultiplied[16];
  PremultiplyAlpha(premultiplied, colors);
  return EncodeDxt5Block(block, premultiplied, dither);
}

struct DxtFormat {
  D3DFORMAT format;
  UINT blockBytes;
  float alphaLevels;
  DxtCodec::DecodeBlockFn decode;
  DxtCodec::EncodeBlockFn encode;
  // How EncodeDxtBlockRow writes a row of blocks the same as `encode` block by block.
  DxtAlpha alpha;
  bool premultiplied;
};

constexpr DxtFormat kDxtFormats[] = {
    {D3DFMT_DXT1, 8, 255.0f, &DecodeDxt1Block, &EncodeDxt1Block, DxtAlpha::kNone, false},
    {D3DFMT_DXT2, 16, 15.0f, &DecodePremultipliedDxt3Block, &EncodePremultipliedDxt3Block,
     DxtAlpha::kExplicit, true},
    {D3DFMT_DXT3, 16, 15.0f, &DecodeDxt3Block, &EncodeDxt3Block, DxtAlpha::kExplicit, false},
    {D3DFMT_DXT4, 16, 255.0f, &DecodePremultipliedDxt5Block, &EncodePremultipliedDxt5Block,
     DxtAlpha::kInterpolated, true},
    {D3DFMT_DXT5, 16, 255.0f, &DecodeDxt5Block, &EncodeDxt5Block, DxtAlpha::kInterpolated, false},
};

const DxtFormat& FindDxtFormat(D3DFORMAT format) {
  for (const DxtFormat& f : kDxtFormats) {
    if (f.format == format) return f;
  }
  return kDxtFormats[0];
}

constexpr UINT kNone = ~0u;

// One class per format, as the factory's table wants; they add nothing to DxtCodec.
template <D3DFORMAT Format>
class DxtFormatCodec final : public DxtCodec {
 public:
  explicit DxtFormatCodec(const PixelBlockDesc& desc) : DxtCodec(desc) {}
};

template <D3DFORMAT Format>
std::unique_ptr<PixelCodec> MakeDxtCodec(const PixelBlockDesc& desc) {
  return std::unique_ptr<PixelCodec>(new (std::nothrow) DxtFormatCodec<Format>(desc));
}

constexpr PixelCodecClass kDxtClasses[] = {
    {D3DFMT_DXT1, &MakeDxtCodec<D3DFMT_DXT1>}, {D3DFMT_DXT2, &MakeDxtCodec<D3DFMT_DXT2>},
    {D3DFMT_DXT3, &MakeDxtCodec<D3DFMT_DXT3>}, {D3DFMT_DXT4, &MakeDxtCodec<D3DFMT_DXT4>},
    {D3DFMT_DXT5, &MakeDxtCodec<D3DFMT_DXT5>},
};

}  // namespace

std::span<const PixelCodecClass> DxtPixelCodecClasses() { return kDxtClasses; }

DxtCodec::DxtCodec(const PixelBlockDesc& desc)
    : PixelCodec(desc, 0, PIXEL_KIND_UNORM, false),
      alphaLevels(FindDxtFormat(desc.format).alphaLevels),
      alphaReciprocal(alphaLevels == 15.0f ? kOneOver15 : kOneOver255),
      blockBytes(FindDxtFormat(desc.format).blockBytes),
      decodeBlock(FindDxtFormat(desc.format).decode),
      encodeBlock(FindDxtFormat(desc.format).encode),
      extent(desc.extent),
      alignedRegionBox{desc.region.Left & ~3u, desc.region.Top & ~3u,
                       (desc.region.Right + 3) & ~3u, (desc.region.Bottom + 3) & ~3u,
                       desc.region.Front, desc.region.Back},
      blocksAcross(0),
      blocksDown(0),
      regionDepth(depth),
      cachedBlockRow(kNone),
      cachedSlice(kNone),
      pendingRows(0),
      dither(desc.orderedDither ? TRUE : FALSE) {
  if (alignedRegionBox.Right > alignedRegionBox.Left) {
    blocksAcross = (alignedRegionBox.Right - alignedRegionBox.Left) / 4;
  }
  if (alignedRegionBox.Bottom > alignedRegionBox.Top) {
    blocksDown = (alignedRegionBox.Bottom - alignedRegionBox.Top) / 4;
  }
}

DxtCodec::~DxtCodec() = default;

BYTE* DxtCodec::BlockAddress(UINT x, UINT y, UINT z) const {
  return bits + static_cast<size_t>(y / 4) * rowPitch + static_cast<size_t>(x / 4) * blockBytes +
         static_cast<size_t>(z) * slicePitch;
}

size_t DxtCodec::BufferIndex(UINT x, UINT y) const {
  const UINT column = x - alignedRegionBox.Left;
  return size_t{16} * (column / 4) + 4 * (y & 3) + (column & 3);
}

void DxtCodec::DecodeBlocks(UINT top, UINT z, UINT first, UINT last, UtColor* buffer) const {
  for (UINT j = first; j < last; ++j) {
    decodeBlock(BlockAddress(alignedRegionBox.Left + 4 * j, top, z), buffer + size_t{16} * j);
  }
}

UtColor DxtCodec::QuantizeForKey(const UtColor& c) const {
  // Both the key and the decoded colours go through this one function, so equal stored
  // pixels compare equal whatever the alpha levels.
  return UtColor(static_cast<float>(RoundHalf(31.0f * c.r)) * kOneOver31,
                 static_cast<float>(RoundHalf(63.0f * c.g)) * kOneOver63,
                 static_cast<float>(RoundHalf(31.0f * c.b)) * kOneOver31,
                 static_cast<float>(RoundHalf(alphaLevels * c.a)) * alphaReciprocal);
}

HRESULT DxtCodec::DecodeRow(UINT y, UINT z, UtColor* out) {
  y += region.Top;
  z += region.Front;
  if (!decodeBuffer) {
    decodeBuffer.reset(new (std::nothrow) UtColor[size_t{blocksAcross} * 16]);
    if (!decodeBuffer) return E_OUTOFMEMORY;
  }
  const UINT blockRow = y & ~3u;
  if (blockRow != cachedBlockRow || z != cachedSlice) {
    DecodeBlocks(blockRow, z, 0, blocksAcross, decodeBuffer.get());
    cachedBlockRow = blockRow;
    cachedSlice = z;
  }
  // `width` and not the region: a filter may narrow the row it reads (an odd last column that
  // a halving drops), and the caller's row holds only that many colours.
  for (UINT i = 0; i < width; ++i) {
    out[i] = decodeBuffer[BufferIndex(region.Left + i, y)];
  }
  if (colorKey != 0) {
    for (UINT i = 0; i < width; ++i) {
      if (QuantizeForKey(out[i]) == keyColor) out[i] = UtColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
  }
  ApplyGammaDecode(out);
  return S_OK;
}

HRESULT DxtCodec::EncodeRow(UINT y, UINT z, UtColor* in) {
  y += region.Top;
  z += region.Front;
  if (!rowTable) {
    rowTable.reset(new (std::nothrow) BlockRowEntry[size_t{blocksDown} * regionDepth]());
    if (!rowTable) return E_OUTOFMEMORY;
  }
  const size_t entryIndex = size_t{z - region.Front} * blocksDown + (y - alignedRegionBox.Top) / 4;
  BlockRowEntry& entry = rowTable[entryIndex];
  if (!entry.buffer) {
    entry.buffer.reset(new (std::nothrow) UtColor[size_t{blocksAcross} * 16]);
    if (!entry.buffer) return E_OUTOFMEMORY;
    entry.rowMask = 0;
    ++pendingRows;
  }
  const UINT top = y & ~3u;
  if (entry.rowMask == 0) {
    // Pixels of the surface that share blocks with the region but lie outside it must
    // survive the re-encoding of those blocks.
    if ((top < region.Top && region.Top > extent.Top) ||
        (top + 4 > region.Bottom && region.Bottom < extent.Bottom)) {
      DecodeBlocks(top, z, 0, blocksAcross, entry.buffer.get());
    } else {
      if (alignedRegionBox.Left < region.Left && region.Left > extent.Left) {
        DecodeBlocks(top, z, 0, 1, entry.buffer.get());
      }
      if (alignedRegionBox.Right > region.Right && region.Right < extent.Right) {
        DecodeBlocks(top, z, blocksAcross - 1, blocksAcross, entry.buffer.get());
      }
    }
    for (UINT r = 0; r < 4; ++r) {
      if (top + r < region.Top || top + r >= region.Bottom) entry.rowMask |= 1u << r;
    }
  }

  const UtColor* row = PrepareEncodeRow(in);
  UtColor* buffer = entry.buffer.get();
  for (UINT x = region.Left; x < region.Right; ++x) buffer[BufferIndex(x, y)] = row[x - region.Left];
  entry.rowMask |= 1u << (y & 3);
  if (entry.rowMask != 15) return S_OK;

  EncodeBlocks(top, z, buffer);
  // The next block row of the slice normally follows; it takes this buffer over.
  if (entryIndex + 1 < size_t{blocksDown} * regionDepth && rowTable[entryIndex + 1].rowMask == 0 &&
      !rowTable[entryIndex + 1].buffer) {
    rowTable[entryIndex + 1].buffer = std::move(entry.buffer);
  } else {
    entry.buffer.reset();
    --pendingRows;
  }
  return S_OK;
}

void DxtCodec::EncodeBlocks(UINT top, UINT z, UtColor* buffer) const {
  static constexpr int kRepeat[4] = {0, 0, 0, 1};
  const bool ditherBlocks = dither || errorRow;
  const int rows = static_cast<int>(extent.Bottom) - static_cast<int>(top);
  for (UINT j = 0; j < blocksAcross; ++j) {
    const UINT left = alignedRegionBox.Left + 4 * j;
    UtColor* pixels = buffer + size_t{16} * j;
    // Beyond the surface's edge the block repeats the pixels inside it (a, b, a, b for two
    // columns; a, b, c, b for three), so that they do not pull the endpoints.
    const int columns = static_cast<int>(extent.Right) - static_cast<int>(left);
    if (columns < 4) {
      for (int r = 0; r < (rows < 4 ? rows : 4); ++r) {
        for (int c = columns; c < 4; ++c) pixels[4 * r + c] = pixels[4 * r + kRepeat[c]];
      }
    }
    if (rows < 4) {
      for (int r = rows; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) pixels[4 * r + c] = pixels[4 * kRepeat[r] + c];
      }
    }
  }
  // The whole row at once gives the blocks of encodeBlock, block by block, and lets the
  // encoders work on several blocks together. The buffer is refilled before its next use, so
  // the premultiplication may happen in place.
  const DxtFormat& f = FindDxtFormat(format);
  if (f.premultiplied) {
    for (UINT j = 0; j < blocksAcross; ++j) {
      UtColor* pixels = buffer + size_t{16} * j;
      UtColor premultiplied[16];
      PremultiplyAlpha(premultiplied, pixels);
      for (int i = 0; i < 16; ++i) pixels[i] = premultiplied[i];
    }
  }
  EncodeDxtBlockRow(f.alpha, BlockAddress(alignedRegionBox.Left, top, z), blockBytes, buffer,
                    blocksAcross, ditherBlocks);
}

void DxtCodec::QuantizeColorKey() {
  const DxtFormat& f = FindDxtFormat(format);
  alphaLevels = f.alphaLevels;
  alphaReciprocal = alphaLevels == 15.0f ? kOneOver15 : kOneOver255;
  keyColor = QuantizeForKey(keyColor);
}
