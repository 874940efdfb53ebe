// The codec of the four formats that store two horizontally adjacent pixels in one 32-bit unit
// and share part of it between them:
//
//   format   bytes in memory     shared by the pair
//   YUY2     Y0  Cb  Y1  Cr      Cb, Cr (BT.601 studio range)
//   UYVY     Cb  Y0  Cr  Y1      Cb, Cr
//   RGBG     G0  R   G1  B       red, blue
//   GRGB     R   G0  B   G1      red, blue
//
// Read as two little-endian 16-bit halves (first half = first pixel), each half holds the
// pixel's own byte (luma or green) at lumaShift and a shared byte at chromaShift.
//
// A pixel cannot be written alone, so the codec works on a cached copy of one whole row of
// pairs: DecodeRow fills the cache from memory, EncodeRow writes into the cache, and the cache
// goes back to memory when another row is selected or the codec is destroyed. The codec must
// therefore be destroyed before the memory it writes to is released.
#pragma once

#include <memory>
#include <span>

#include "ut/pixel/pixel_codec.h"
#include "ut/pixel/pixel_codec_classes.h"

class PairPixelCodec : public PixelCodec {
 public:
  ~PairPixelCodec() override;

  HRESULT DecodeRow(UINT y, UINT z, UtColor* out) override;
  HRESULT EncodeRow(UINT y, UINT z, UtColor* in) override;
  // The key stays the key's bytes times 1/255: the base class's round trip through a scratch
  // pixel would address the row cache's memory as if the codec were byte-addressable.
  void QuantizeColorKey() override {}

  std::unique_ptr<UtColor[]> rowCache;  // alignedWidth colours from alignedLeft
  UINT alignedLeft;                     // region left rounded down to even
  UINT cachedRowBegin;
  UINT alignedRight;  // region right rounded up to even
  UINT cachedRowEnd;
  UINT cachedSliceBegin;
  UINT cachedSliceEnd;
  UINT alignedWidth;
  BOOL cacheDirty;  // the cache holds colours not yet in memory
  BOOL cacheValid;  // false when rowCache could not be allocated
  UINT lumaShift;   // the pixel's own byte in each 16-bit half
  UINT chromaShift; // the pair's shared byte in each 16-bit half

 protected:
  PairPixelCodec(const PixelBlockDesc& desc, UINT luma, UINT chroma);

  // Unpacks `pairs` pairs at `src` into 2 x pairs colours; packs them back.
  virtual void UnpackPairs(const BYTE* src, UtColor* out, UINT pairs) const = 0;
  virtual void PackPairs(const UtColor* in, BYTE* dst, UINT pairs) const = 0;
  // Writes the cache back when it holds colours not yet in memory. Each format's class calls it
  // from its own destructor, while its packing is still there to call.
  void Flush();

 private:
  // Makes row r of slice s (description coordinates) the cached one, flushing the previous
  // one, and reads it from memory when `read`. E_OUTOFMEMORY when there is no cache.
  HRESULT SelectRow(UINT r, UINT s, bool read);
  BYTE* PairAddress(UINT r, UINT s) const;
};

// The factory's classes for YUY2, UYVY, RGBG and GRGB.
std::span<const PixelCodecClass> PairPixelCodecClasses();
