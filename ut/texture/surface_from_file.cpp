// Surfaces and volumes from image files in memory, and image information: decode the file,
// check the caller's source region against the top level, and hand the level to the engine.
#include <cstdint>

#include "ut/image/decoded_image.h"
#include "ut_surface.h"
#include "ut_surface_file.h"

namespace {

// Compared as signed values, so a negative corner is outside rather than a huge one.
bool InsideImage(const RECT& r, const DecodedImage& image) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
         int64_t{r.right} <= int64_t{image.width} && int64_t{r.bottom} <= int64_t{image.height};
}

bool InsideImage(const D3DBOX& b, const DecodedImage& image) {
  return b.Left <= b.Right && b.Top <= b.Bottom && b.Front <= b.Back && b.Right <= image.width &&
         b.Bottom <= image.height && b.Back <= image.depth;
}

}  // namespace

HRESULT WINAPI UtLoadSurfaceFromFileInMemory(IDirect3DSurface9* pDestSurface,
                                             const PALETTEENTRY* pDestPalette,
                                             const RECT* pDestRect, LPCVOID pSrcData,
                                             UINT SrcDataSize, const RECT* pSrcRect, DWORD Filter,
                                             D3DCOLOR ColorKey, UtImageInfo* pSrcInfo) {
  if (pDestSurface == nullptr || pSrcData == nullptr || SrcDataSize == 0) return D3DERR_INVALIDCALL;
  // Only the top record is used: level 0 of the first face.
  DecodedImage image;
  HRESULT hr = image.Load(pSrcData, SrcDataSize, pSrcInfo, TRUE);
  if (FAILED(hr)) return hr;

  RECT source{static_cast<LONG>(image.box.Left), static_cast<LONG>(image.box.Top),
              static_cast<LONG>(image.box.Right), static_cast<LONG>(image.box.Bottom)};
  if (pSrcRect != nullptr) {
    if (!InsideImage(*pSrcRect, image)) return D3DERR_INVALIDCALL;
    source = *pSrcRect;
  }
  hr = UtLoadSurfaceFromMemory(pDestSurface, pDestPalette, pDestRect, image.pixels, image.format,
                               image.rowPitch, image.palette, &source, Filter, ColorKey);
  return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT WINAPI UtLoadVolumeFromFileInMemory(IDirect3DVolume9* pDestVolume,
                                            const PALETTEENTRY* pDestPalette,
                                            const D3DBOX* pDestBox, LPCVOID pSrcData,
                                            UINT SrcDataSize, const D3DBOX* pSrcBox, DWORD Filter,
                                            D3DCOLOR ColorKey, UtImageInfo* pSrcInfo) {
  if (pDestVolume == nullptr || pSrcData == nullptr || SrcDataSize == 0) return D3DERR_INVALIDCALL;
  DecodedImage image;
  HRESULT hr = image.Load(pSrcData, SrcDataSize, pSrcInfo, TRUE);
  if (FAILED(hr)) return hr;

  D3DBOX source = image.box;
  if (pSrcBox != nullptr) {
    if (!InsideImage(*pSrcBox, image)) return D3DERR_INVALIDCALL;
    source = *pSrcBox;
  }
  hr = UtLoadVolumeFromMemory(pDestVolume, pDestPalette, pDestBox, image.pixels, image.format,
                              image.rowPitch, image.slicePitch, image.palette, &source, Filter,
                              ColorKey);
  return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT WINAPI UtGetImageInfoFromFileInMemory(LPCVOID pSrcData, UINT SrcDataSize,
                                              UtImageInfo* pSrcInfo) {
  // Load asks the readers for the header only, and reads nothing when there is no pSrcInfo.
  DecodedImage image;
  const HRESULT hr = image.Load(pSrcData, SrcDataSize, pSrcInfo, FALSE);
  return SUCCEEDED(hr) ? S_OK : hr;
}
