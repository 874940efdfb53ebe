// Surfaces and volumes from image files, and what an image file holds.
//
// The loaders decode a file (a path, a module resource or the file's bytes in memory) and load
// a rectangle of its top level into a rectangle of an existing surface, or a box of it into a
// box of an existing volume, converting and resampling as UtLoadSurfaceFromMemory and
// UtLoadVolumeFromMemory do (Filter UT_DEFAULT: UT_FILTER_TRIANGLE | UT_FILTER_DITHER;
// ColorKey A8R8G8B8, 0 = none). Further levels and cube faces of the file are not used. A null
// destination rectangle or box is the whole destination; a null source rectangle or box is the
// whole image, and a given one must lie inside the image (an empty one is allowed). pSrcInfo,
// when given, is filled as soon as the file is decoded, so it describes the file even when the
// load fails afterwards. The palettes (256 entries) serve palettized destinations; a
// palettized file brings its own.
//
// The image-information forms describe a file without decoding its pixels; with a null
// pSrcInfo they read nothing.
//
// Results: S_OK; D3DERR_INVALIDCALL for a null destination, path or data, 0 bytes, or a source
// rectangle or box outside the image or inverted; UTERR_INVALIDDATA for a file or resource that
// can't be opened or that no reader accepts; the conversion's error otherwise.
#pragma once

#include "d3d9/d3d9.h"
#include "ut_image.h"

HRESULT WINAPI UtLoadSurfaceFromFileInMemory(IDirect3DSurface9* pDestSurface,
                                             const PALETTEENTRY* pDestPalette,
                                             const RECT* pDestRect, LPCVOID pSrcData,
                                             UINT SrcDataSize, const RECT* pSrcRect, DWORD Filter,
                                             D3DCOLOR ColorKey, UtImageInfo* pSrcInfo);
HRESULT WINAPI UtLoadSurfaceFromFileA(IDirect3DSurface9* pDestSurface,
                                      const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                      LPCSTR pSrcFile, const RECT* pSrcRect, DWORD Filter,
                                      D3DCOLOR ColorKey, UtImageInfo* pSrcInfo);
HRESULT WINAPI UtLoadSurfaceFromFileW(IDirect3DSurface9* pDestSurface,
                                      const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                      LPCWSTR pSrcFile, const RECT* pSrcRect, DWORD Filter,
                                      D3DCOLOR ColorKey, UtImageInfo* pSrcInfo);
HRESULT WINAPI UtLoadSurfaceFromResourceA(IDirect3DSurface9* pDestSurface,
                                          const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                          HMODULE hSrcModule, LPCSTR pSrcResource,
                                          const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                          UtImageInfo* pSrcInfo);
HRESULT WINAPI UtLoadSurfaceFromResourceW(IDirect3DSurface9* pDestSurface,
                                          const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                          HMODULE hSrcModule, LPCWSTR pSrcResource,
                                          const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                          UtImageInfo* pSrcInfo);

HRESULT WINAPI UtLoadVolumeFromFileInMemory(IDirect3DVolume9* pDestVolume,
                                            const PALETTEENTRY* pDestPalette,
                                            const D3DBOX* pDestBox, LPCVOID pSrcData,
                                            UINT SrcDataSize, const D3DBOX* pSrcBox, DWORD Filter,
                                            D3DCOLOR ColorKey, UtImageInfo* pSrcInfo);
HRESULT WINAPI UtLoadVolumeFromFileA(IDirect3DVolume9* pDestVolume,
                                     const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
                                     LPCSTR pSrcFile, const D3DBOX* pSrcBox, DWORD Filter,
                                     D3DCOLOR ColorKey, UtImageInfo* pSrcInfo);
HRESULT WINAPI UtLoadVolumeFromFileW(IDirect3DVolume9* pDestVolume,
                                     const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
                                     LPCWSTR pSrcFile, const D3DBOX* pSrcBox, DWORD Filter,
                                     D3DCOLOR ColorKey, UtImageInfo* pSrcInfo);
HRESULT WINAPI UtLoadVolumeFromResourceA(IDirect3DVolume9* pDestVolume,
                                         const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
                                         HMODULE hSrcModule, LPCSTR pSrcResource,
                                         const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                         UtImageInfo* pSrcInfo);
HRESULT WINAPI UtLoadVolumeFromResourceW(IDirect3DVolume9* pDestVolume,
                                         const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
                                         HMODULE hSrcModule, LPCWSTR pSrcResource,
                                         const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                         UtImageInfo* pSrcInfo);

HRESULT WINAPI UtGetImageInfoFromFileInMemory(LPCVOID pSrcData, UINT SrcDataSize,
                                              UtImageInfo* pSrcInfo);
HRESULT WINAPI UtGetImageInfoFromFileA(LPCSTR pSrcFile, UtImageInfo* pSrcInfo);
HRESULT WINAPI UtGetImageInfoFromFileW(LPCWSTR pSrcFile, UtImageInfo* pSrcInfo);
HRESULT WINAPI UtGetImageInfoFromResourceA(HMODULE hSrcModule, LPCSTR pSrcResource,
                                           UtImageInfo* pSrcInfo);
HRESULT WINAPI UtGetImageInfoFromResourceW(HMODULE hSrcModule, LPCWSTR pSrcResource,
                                           UtImageInfo* pSrcInfo);
