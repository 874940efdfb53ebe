#include "ut/texture/top_level_destination.h"

#include "ut/image/decoded_image.h"
#include "ut/pixel/pixel_format.h"
#include "ut/surface/filter_flags.h"

namespace {

// The conversion of the top level would be a plain copy of the rows: the engine's straight
// copy applies to the same format and size without a colour key, and sRGB flags that both
// apply (or neither) cancel out.
bool CopiedUnchanged(const TexturePlan& plan, const DecodedImage& image) {
  const DWORD f = plan.filter;
  const bool srgbIn = (f & UT_FILTER_SRGB_IN) != 0;
  const bool srgbOut = (f & UT_FILTER_SRGB_OUT) != 0;
  const TextureRequest& r = plan.request;
  return IsValidFilter(f) && srgbIn == srgbOut && plan.colorKey == 0 && r.format == image.format &&
         r.width == image.width && r.height == image.height;
}

}  // namespace

BYTE* TopLevelDestination::Offer(const DecodedImage& image, UINT* rowPitch) {
  const TextureSettings& s = settings_;
  offered_ = true;
  offeredTo_ = image.fileFormat;
  // Only the plain case: one 2D level without a palette, into a texture whose sublevels the
  // library fills from the top level (the record's pixels are not read after the decode).
  if (s.type != D3DRTYPE_TEXTURE || (s.usage & D3DUSAGE_AUTOGENMIPMAP) || image.palette ||
      image.nextLevel || image.nextFace || image.depth != 1)
    return nullptr;
  TexturePlan candidate{};
  if (FAILED(PlanTexture(s, image, candidate)) || !candidate.buildByMipFilter ||
      !CopiedUnchanged(candidate, image))
    return nullptr;
  // Negotiation only asks the device; when it changes the size or format the offer is
  // declined, and the call negotiates again once the image is decoded.
  result = NegotiateRequest(s, candidate);
  if (SUCCEEDED(result) && !CopiedUnchanged(candidate, image)) {
    result = S_OK;
    return nullptr;
  }
  // From here on the call's own steps happen ahead of the rest of the decode, in their order;
  // a failure is the call's result, as it would have been afterwards.
  plan = candidate;
  settled_ = true;
  if (FAILED(result)) return nullptr;
  result = CreateTextures(s, plan, textures);
  if (FAILED(result)) return nullptr;

  ComPtr<IDirect3DSurface9> level;
  result = static_cast<IDirect3DTexture9*>(textures.Target())->GetSurfaceLevel(0, level.GetAddressOf());
  if (FAILED(result)) return nullptr;
  PixelBlockDesc block{};
  result = lock_.Lock(&block, level.Get(), s.palette, nullptr, 0, 0);
  if (FAILED(result)) return nullptr;
  const D3DBOX whole = {0, 0, image.width, image.height, 0, 1};
  const PixelFormatInfo* info = GetPixelFormatInfo(image.format);
  const bool asExpected = block.format == image.format && block.region.Left == whole.Left &&
                          block.region.Top == whole.Top && block.region.Right == whole.Right &&
                          block.region.Bottom == whole.Bottom &&
                          uint64_t{block.rowPitch} * 8 >= uint64_t{image.width} * info->bitsPerPixel;
  if (!asExpected) {
    // Not a level this reader can write rows into: it is filled the usual way.
    lock_.Unlock();
    return nullptr;
  }
  bits_ = block.bits;
  pitch_ = block.rowPitch;
  *rowPitch = block.rowPitch;
  PrepareNextLevel(image);
  return static_cast<BYTE*>(block.bits);
}

void TopLevelDestination::PrepareNextLevel(const DecodedImage& image) {
  // The mip filter's conversion of level 0 into level 1, as UtFilterTexture would make it: the
  // integer halving applies to a box filter without dithering or gamma (sRGB out means both
  // ends, which the integer routine does not handle; sRGB in alone is dropped there).
  const DWORD f = plan.mipFilter;
  const bool integerBox = IsValidFilter(f) && FilterType(f) == UT_FILTER_BOX &&
                          (f & (UT_FILTER_DITHER | UT_FILTER_SRGB_OUT)) == 0;
  if (!integerBox || !plan.buildByMipFilter || plan.fileLevels != 1) return;
  if (image.width < 2 || image.height < 2) return;
  IDirect3DTexture9* texture = static_cast<IDirect3DTexture9*>(textures.Target());
  if (texture->GetLevelCount() < 2) return;
  const BoxHalveKernel* kernel = FindBoxHalveKernel(image.format);
  if (!kernel) return;
  ComPtr<IDirect3DSurface9> level;
  if (FAILED(texture->GetSurfaceLevel(1, level.GetAddressOf()))) return;
  // A level that can't be locked now is left to the mip filter, which locks it again later.
  PixelBlockDesc block{};
  if (FAILED(nextLock_.Lock(&block, level.Get(), settings_.palette, nullptr, 0, 0))) return;
  if (block.format != image.format || block.region.Left != 0 || block.region.Top != 0 ||
      block.region.Right != image.width / 2 || block.region.Bottom != image.height / 2) {
    nextLock_.Unlock();
    return;
  }
  halve_ = kernel;
  nextBits_ = static_cast<BYTE*>(block.bits);
  nextPitch_ = block.rowPitch;
  nextWidth_ = image.width / 2;
  nextHeight_ = image.height / 2;
}

void TopLevelDestination::RowsDecoded(UINT rows) {
  // Each pair of rows 2j, 2j + 1 makes row j; an odd last row is left out, as the mip filter
  // leaves it out.
  if (!halve_ || rows % 2 != 0 || rows / 2 > nextHeight_) return;
  const UINT j = rows / 2 - 1;
  const BYTE* upper = static_cast<const BYTE*>(bits_) + size_t{2 * j} * pitch_;
  halve_->halve(upper, upper + pitch_, nextBits_ + size_t{j} * nextPitch_, nextWidth_);
  halvedRows_ = j + 1;
}
