// DxtCodec: the pixel codec of the block-compressed formats DXT1 to DXT5. A row of pixels is
// part of a row of 4x4 blocks, so decoding keeps one decoded block row for the four rows that
// read it, and encoding stages the four rows of a block row before it compresses its blocks.
// Pixels of partly covered blocks that lie outside the region are read back first, so that
// they survive; block pixels beyond the surface's edge repeat the pixels inside it.
#pragma once

#include <memory>
#include <span>

#include "ut/pixel/pixel_codec.h"
#include "ut/pixel/pixel_codec_classes.h"

// The staging state of one block row of one slice.
struct BlockRowEntry {
  uint32_t rowMask;                 // bit r: row r has arrived or needs no input
  std::unique_ptr<UtColor[]> buffer;  // blocksAcross x 16 colours while the row is staged
};

class DxtCodec : public PixelCodec {
 public:
  using DecodeBlockFn = HRESULT (*)(const BYTE* block, UtColor* colors);
  using EncodeBlockFn = HRESULT (*)(BYTE* block, const UtColor* colors, bool dither);

  ~DxtCodec() override;

  HRESULT DecodeRow(UINT y, UINT z, UtColor* out) override;
  HRESULT EncodeRow(UINT y, UINT z, UtColor* in) override;
  void QuantizeColorKey() override;

  float alphaLevels;
  float alphaReciprocal;
  UINT blockBytes;
  DecodeBlockFn decodeBlock;
  EncodeBlockFn encodeBlock;
  D3DBOX extent;
  D3DBOX alignedRegionBox;
  UINT blocksAcross;
  UINT blocksDown;
  UINT regionDepth;
  UINT cachedBlockRow;
  UINT cachedSlice;
  std::unique_ptr<UtColor[]> decodeBuffer;
  UINT pendingRows;
  std::unique_ptr<BlockRowEntry[]> rowTable;
  BOOL dither;

 protected:
  explicit DxtCodec(const PixelBlockDesc& desc);

 private:
  // The stored block whose top-left pixel is (x, y) of slice z of the extent.
  BYTE* BlockAddress(UINT x, UINT y, UINT z) const;
  // Decodes blocks [first, last) of the block row at extent row `top` into `buffer`.
  void DecodeBlocks(UINT top, UINT z, UINT first, UINT last, UtColor* buffer) const;
  // Position in a block buffer of pixel column x (extent coordinates) on row y.
  size_t BufferIndex(UINT x, UINT y) const;
  // Compresses the complete block row at extent row `top` from `buffer`.
  void EncodeBlocks(UINT top, UINT z, UtColor* buffer) const;
  // The colour as it would be stored: 5:6:5 colour, alphaLevels alpha.
  UtColor QuantizeForKey(const UtColor& c) const;
};

// The codec classes of DXT1 to DXT5.
std::span<const PixelCodecClass> DxtPixelCodecClasses();
