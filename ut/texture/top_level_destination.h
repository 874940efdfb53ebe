// TopLevelDestination: the texture's top level, offered to the readers as the place to decode
// the file's top level into. Where that level would be copied into the texture unchanged (a 2D
// texture of the image's own format and size, no colour key, sRGB flags that cancel), the
// call negotiates and creates its texture as soon as the reader knows the image's format and
// size, and the reader decodes straight into the locked level: no buffer of the image's size
// is filled only to be copied.
#pragma once

#include "ut/image/decoded_image.h"
#include "ut/image/pixel_destination.h"
#include "ut/surface/surface_lock.h"
#include "ut/texture/texture_plan.h"

class TopLevelDestination final : public PixelDestination {
 public:
  explicit TopLevelDestination(const TextureSettings& settings) : settings_(settings) {}

  BYTE* Offer(const DecodedImage& image, UINT* rowPitch) override;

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
  // Ends the lock of the top level; the record's pixels may not be read afterwards.
  void Unlock() { lock_.Unlock(); }
  // Unlocks and releases whatever was created for a decode that did not last.
  void Abandon() {
    lock_.Unlock();
    textures = CreatedTextures{};
    settled_ = false;
  }

  TexturePlan plan{};
  HRESULT result = S_OK;
  CreatedTextures textures;

 private:
  const TextureSettings& settings_;
  bool offered_ = false;
  bool settled_ = false;
  UtImageFileFormat offeredTo_ = UT_IFF_BMP;
  SurfaceLock lock_;
  const void* bits_ = nullptr;
};
