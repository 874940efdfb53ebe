// TopLevelDestination: the texture's top level, offered to the readers as the place to decode
// the file's top level into. Where that level would be copied into the texture unchanged (a 2D
// texture of the image's own format and size, no colour key, sRGB flags that cancel), the
// call negotiates and creates its texture as soon as the reader knows the image's format and
// size, and the reader decodes straight into the locked level: no buffer of the image's size
// is filled only to be copied. Where the mip filter would build the level below by the exact
// integer 2x2 average, that level is built too, from each pair of rows as it is decoded and
// still in the cache, with the engine's own halving routine.
#pragma once

#include "ut/image/decoded_image.h"
#include "ut/image/pixel_destination.h"
#include "ut/surface/box_halve_row.h"
#include "ut/surface/surface_lock.h"
#include "ut/texture/texture_plan.h"

class TopLevelDestination final : public PixelDestination {
 public:
  explicit TopLevelDestination(const TextureSettings& settings) : settings_(settings) {}

  BYTE* Offer(const DecodedImage& image, UINT* rowPitch) override;
  void RowsDecoded(UINT rows) override;

  // For the record that Load accepted: whether the call's negotiation (and, if it succeeded,
  // creation) took place while that record was decoded. Then `plan`, `result` and `textures`
  // are their outcome, not to be repeated.
  bool Settled(const DecodedImage& image) const {
    return settled_ && offered_ && image.fileFormat == offeredTo_;
  }
  // Whether that record's pixels are the texture's top level.
  bool Filled(const DecodedImage& image) const {
    return Settled(image) && bits_ != nullptr && image.pixels == bits_;
  }
  // Whether level 1 was built from the top level too (only when the top level is Filled).
  bool NextLevelFilled(const DecodedImage& image) const {
    return Filled(image) && halve_ != nullptr && halvedRows_ == nextHeight_;
  }
  // Ends the locks of the levels; the record's pixels may not be read afterwards.
  void Unlock() {
    lock_.Unlock();
    nextLock_.Unlock();
  }
  // Unlocks and releases whatever was created for a decode that did not last.
  void Abandon() {
    Unlock();
    textures = CreatedTextures{};
    settled_ = false;
  }

  TexturePlan plan{};
  HRESULT result = S_OK;
  CreatedTextures textures;

 private:
  // Locks level 1 for building it row by row, when the mip filter would build it by the
  // integer 2x2 average; otherwise leaves it to the mip filter.
  void PrepareNextLevel(const DecodedImage& image);

  const TextureSettings& settings_;
  bool offered_ = false;
  bool settled_ = false;
  UtImageFileFormat offeredTo_ = UT_IFF_BMP;
  SurfaceLock lock_;
  const void* bits_ = nullptr;
  UINT pitch_ = 0;
  SurfaceLock nextLock_;
  const BoxHalveKernel* halve_ = nullptr;
  BYTE* nextBits_ = nullptr;
  UINT nextPitch_ = 0;
  UINT nextWidth_ = 0;
  UINT nextHeight_ = 0;
  UINT halvedRows_ = 0;
};
