/*
 * Holds one decoded image as a record that may own its pixel and palette buffers and that heads
 * chains of further mip levels and cube faces. Load clears the record and offers the bytes to each
 * registered reader in turn, clearing again after each refusal. It then fills the caller's info
 * from the accepted result and sets every record's box to its full extent.
 */
#include "ut/image/decoded_image.h"

#include <cstdint>
#include <new>

#include "ut/image/image_readers.h"
#include "ut/image/numeric_locale.h"
#include "ut/image/reader_sizes.h"
#include "ut/pixel/private_formats.h"

DecodedImage::DecodedImage()
    : format(D3DFMT_UNKNOWN),
      pixels(nullptr),
      palette(nullptr),
      width(0),
      height(0),
      depth(0),
      box{},
      rowPitch(0),
      slicePitch(0),
      ownsPixels(FALSE),
      ownsPalette(FALSE),
      decodePixels(FALSE),
      resourceType(D3DRTYPE_TEXTURE),
      fileFormat(UT_IFF_BMP),
      nextLevel(nullptr),
      nextFace(nullptr),
      destination(nullptr) {}

DecodedImage::~DecodedImage() { ReleaseContents(); }

// Deletes the level and face chains through their destructors, which release their own chains in
// turn, then resets the pointers and ownership flags so a second call, or the destructor after it,
// frees nothing twice.
void DecodedImage::ReleaseContents() {
  if (pixels && ownsPixels) delete[] static_cast<const BYTE*>(pixels);
  if (palette && ownsPalette) delete[] palette;
  delete nextLevel;
  delete nextFace;
  pixels = nullptr;
  palette = nullptr;
  nextLevel = nullptr;
  nextFace = nullptr;
  ownsPixels = FALSE;
  ownsPalette = FALSE;
}

// The old owned buffer is freed only after the new one is allocated, so a refused size or a failed
// allocation leaves the record unchanged.
BYTE* DecodedImage::AllocatePixels(UINT bytesPerRow, UINT rows, UINT slices) {
  // Every size in the record is 32-bit, so a buffer whose size needs more is refused.
  const std::optional<UINT> bytes = CheckedByteCount({bytesPerRow, rows, slices});
  if (!bytes) return nullptr;
  BYTE* buffer = new (std::nothrow) BYTE[*bytes];
  if (!buffer) return nullptr;
  if (pixels && ownsPixels) delete[] static_cast<const BYTE*>(pixels);
  pixels = buffer;
  ownsPixels = TRUE;
  return buffer;
}

PALETTEENTRY* DecodedImage::AllocatePalette() {
  PALETTEENTRY* entries = new (std::nothrow) PALETTEENTRY[256];
  if (!entries) return nullptr;
  if (palette && ownsPalette) delete[] palette;
  palette = entries;
  ownsPalette = TRUE;
  return entries;
}

HRESULT DecodedImage::Load(const void* data, UINT size, UtImageInfo* info, BOOL decode) {
  return Load(data, size, info, decode, nullptr);
}

HRESULT DecodedImage::Load(const void* data, UINT size, UtImageInfo* info, BOOL decode,
                           PixelDestination* offered) {
  if (!data || size == 0) return D3DERR_INVALIDCALL;
  // With neither info nor decoding requested there is nothing to do, and the record is left
  // untouched.
  if (!info && !decode) return S_OK;
  ReleaseContents();

  bool accepted = false;
  {
    const CNumericLocaleScope numbersInC;
    // The offered destination is visible to readers only while decoding, and it is cleared at the
    // end so the record keeps no pointer past this call.
    destination = decode ? offered : nullptr;
    for (const ImageReader& reader : GetImageReaders()) {
      // These fields are reset before each reader, since ReleaseContents leaves them alone and a
      // refusing reader may have changed them.
      decodePixels = decode;
      resourceType = D3DRTYPE_TEXTURE;
      fileFormat = reader.fileFormat;
      if (SUCCEEDED(reader.read(*this, data, size))) {
        accepted = true;
        break;
      }
      // A refusal may leave partial state; the next reader starts from an empty record.
      ReleaseContents();
    }
    destination = nullptr;
  }
  if (!accepted) return UTERR_INVALIDDATA;

  if (info) {
    *info = UtImageInfo{};
    info->Width = width;
    info->Height = height;
    info->Depth = depth;
    info->MipLevels = 1;
    // Counts the levels of the first face only; all faces built by a reader are given the same
    // number of levels.
    for (const DecodedImage* level = nextLevel; level; level = level->nextLevel) ++info->MipLevels;
    info->Format = ToPublicFormat(format);
    info->ResourceType = resourceType;
    info->ImageFileFormat = fileFormat;
  }
  // Every level of every face gets a box covering its whole width, height and depth.
  for (DecodedImage* face = this; face; face = face->nextFace) {
    for (DecodedImage* level = face; level; level = level->nextLevel) {
      level->box = D3DBOX{0, 0, level->width, level->height, 0, level->depth};
    }
  }
  return S_OK;
}
