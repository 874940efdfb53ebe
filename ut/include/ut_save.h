// Saving surfaces, volumes and textures as image files, on disk or into a byte buffer.
#pragma once

#include "d3d9/d3d9.h"
#include "ut_image.h"

// A block of bytes that the library hands to the caller, who releases it.
// {932E6A7E-C68E-45DD-A7BF-53D19C86DB1F}
extern const IID IID_UtBuffer;

struct UtBuffer : IUnknown {
  virtual LPVOID GetData() = 0;   // the first byte
  virtual DWORD GetSize() = 0;    // the number of bytes

 protected:
  ~UtBuffer() = default;
};

// Saves a rectangle of a surface (null: the whole surface) as an image file of the given file
// format: BMP, DIB, JPEG, PNG, DDS, HDR or PFM (TGA and PPM can't be written). The pixels are
// stored unchanged when the file format can hold their format, else converted to the closest
// one it can. `pPalette` (256 entries) serves palettized surfaces. The file is replaced only
// once all of it has been written; a failed save leaves what was there before.
// D3DERR_DEVICELOST when the surface is in D3DPOOL_DEFAULT of a device that is lost (the file
// is written all the same).
HRESULT UtSaveSurfaceToFileA(LPCSTR pDestFile, UtImageFileFormat DestFormat, IDirect3DSurface9* pSrcSurface,
                             const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect);
HRESULT UtSaveSurfaceToFileW(LPCWSTR pDestFile, UtImageFileFormat DestFormat, IDirect3DSurface9* pSrcSurface,
                             const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect);
// The same into a new buffer holding exactly the file's bytes, stored in *ppDestBuf.
HRESULT UtSaveSurfaceToFileInMemory(UtBuffer** ppDestBuf, UtImageFileFormat DestFormat,
                                    IDirect3DSurface9* pSrcSurface, const PALETTEENTRY* pSrcPalette,
                                    const RECT* pSrcRect);

// The same for a box of a volume (null: the whole volume).
HRESULT UtSaveVolumeToFileA(LPCSTR pDestFile, UtImageFileFormat DestFormat, IDirect3DVolume9* pSrcVolume,
                            const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox);
HRESULT UtSaveVolumeToFileW(LPCWSTR pDestFile, UtImageFileFormat DestFormat, IDirect3DVolume9* pSrcVolume,
                            const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox);
HRESULT UtSaveVolumeToFileInMemory(UtBuffer** ppDestBuf, UtImageFileFormat DestFormat,
                                   IDirect3DVolume9* pSrcVolume, const PALETTEENTRY* pSrcPalette,
                                   const D3DBOX* pSrcBox);

// Saves a 2D, cube or volume texture: as DDS every level (and every face of a cube), in every
// other file format level 0 only (of the positive-x face of a cube).
HRESULT UtSaveTextureToFileA(LPCSTR pDestFile, UtImageFileFormat DestFormat, IDirect3DBaseTexture9* pSrcTexture,
                             const PALETTEENTRY* pSrcPalette);
HRESULT UtSaveTextureToFileW(LPCWSTR pDestFile, UtImageFileFormat DestFormat, IDirect3DBaseTexture9* pSrcTexture,
                             const PALETTEENTRY* pSrcPalette);
HRESULT UtSaveTextureToFileInMemory(UtBuffer** ppDestBuf, UtImageFileFormat DestFormat,
                                    IDirect3DBaseTexture9* pSrcTexture, const PALETTEENTRY* pSrcPalette);
