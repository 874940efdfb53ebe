// UtGetImageInfoFromFileInMemory on arbitrary bytes. The header alone is read, so no input may
// make it decode a whole image or allocate for one; an accepted file has a sound description,
// and a refused one leaves the caller's record as it was. Without a record nothing is read.
// Huge progressive JPEG images are skipped as in the image-load fuzzer: libjpeg reads all their
// scans into a whole-image buffer even for a description.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/common/declared_jpeg_pixels.h"
#include "ut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > UINT32_MAX) return 0;
  if (fuzz_jpeg::DeclaredJpegPixels(data, size) > 4096 * 4096) return 0;
  const UINT bytes = static_cast<UINT>(size);
  if (UtGetImageInfoFromFileInMemory(data, bytes, nullptr) != S_OK) __builtin_trap();

  UtImageInfo info;
  std::memset(&info, 0xA5, sizeof info);
  const HRESULT hr = UtGetImageInfoFromFileInMemory(data, bytes, &info);
  if (FAILED(hr)) {
    if (hr != UTERR_INVALIDDATA) __builtin_trap();
    for (size_t i = 0; i < sizeof info; ++i)
      if (reinterpret_cast<const uint8_t*>(&info)[i] != 0xA5) __builtin_trap();
    return 0;
  }
  if (hr != S_OK) __builtin_trap();
  const bool sound = info.Width > 0 && info.Height > 0 && info.Depth > 0 && info.MipLevels > 0 &&
                     info.MipLevels <= 32 && info.Format != D3DFMT_UNKNOWN &&
                     info.ResourceType >= D3DRTYPE_TEXTURE &&
                     info.ResourceType <= D3DRTYPE_CUBETEXTURE && info.ImageFileFormat >= UT_IFF_BMP &&
                     info.ImageFileFormat <= UT_IFF_PFM;
  if (!sound) __builtin_trap();
  // The same bytes give the same answer.
  UtImageInfo again = {};
  if (UtGetImageInfoFromFileInMemory(data, bytes, &again) != S_OK ||
      std::memcmp(&info, &again, sizeof info) != 0)
    __builtin_trap();
  return 0;
}
