// The file and resource forms of the surface, volume and image-information loaders: each opens
// its source, hands the bytes to its in-memory form and closes the source whatever the outcome.
#include "ut/image/image_source.h"
#include "ut_surface_file.h"

// Gets the bytes of the file named by pSrcFile through WithFileBytes and hands them to
// UtLoadSurfaceFromFileInMemory with every other argument unchanged; this function returns
// whatever WithFileBytes returns.
HRESULT WINAPI UtLoadSurfaceFromFileA(IDirect3DSurface9* pDestSurface,
                                      const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                      LPCSTR pSrcFile, const RECT* pSrcRect, DWORD Filter,
                                      D3DCOLOR ColorKey, UtImageInfo* pSrcInfo) {
  // The lambda captures this call's parameters by reference, so it must not be kept past the call.
  return WithFileBytes(pSrcFile, [&](LPCVOID data, UINT size) {
    return UtLoadSurfaceFromFileInMemory(pDestSurface, pDestPalette, pDestRect, data, size,
                                         pSrcRect, Filter, ColorKey, pSrcInfo);
  });
}

// The resource's bytes go to the same in-memory loader as a file's, so pSrcRect, Filter, ColorKey
// and pSrcInfo act the same for both sources.
HRESULT WINAPI UtLoadSurfaceFromResourceA(IDirect3DSurface9* pDestSurface,
                                          const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                          HMODULE hSrcModule, LPCSTR pSrcResource,
                                          const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                          UtImageInfo* pSrcInfo) {
  // Only the way the bytes are found differs from the file form; the lambda body is the same call.
  return WithResourceBytes(hSrcModule, pSrcResource, [&](LPCVOID data, UINT size) {
    return UtLoadSurfaceFromFileInMemory(pDestSurface, pDestPalette, pDestRect, data, size,
                                         pSrcRect, Filter, ColorKey, pSrcInfo);
  });
}

// The volume counterpart: an IDirect3DVolume9 destination and D3DBOX regions in place of RECTs,
// along the same path as the surface loader.
HRESULT WINAPI UtLoadVolumeFromFileA(IDirect3DVolume9* pDestVolume,
                                     const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
                                     LPCSTR pSrcFile, const D3DBOX* pSrcBox, DWORD Filter,
                                     D3DCOLOR ColorKey, UtImageInfo* pSrcInfo) {
  return WithFileBytes(pSrcFile, [&](LPCVOID data, UINT size) {
    return UtLoadVolumeFromFileInMemory(pDestVolume, pDestPalette, pDestBox, data, size, pSrcBox,
                                        Filter, ColorKey, pSrcInfo);
  });
}

// Resource bytes for a volume, parsed by the volume's in-memory loader exactly as a file's would
// be.
HRESULT WINAPI UtLoadVolumeFromResourceA(IDirect3DVolume9* pDestVolume,
                                         const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
                                         HMODULE hSrcModule, LPCSTR pSrcResource,
                                         const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                         UtImageInfo* pSrcInfo) {
  return WithResourceBytes(hSrcModule, pSrcResource, [&](LPCVOID data, UINT size) {
    return UtLoadVolumeFromFileInMemory(pDestVolume, pDestPalette, pDestBox, data, size, pSrcBox,
                                        Filter, ColorKey, pSrcInfo);
  });
}

// Needs no destination; the in-memory call gets the bytes and pSrcInfo only.
HRESULT WINAPI UtGetImageInfoFromFileA(LPCSTR pSrcFile, UtImageInfo* pSrcInfo) {
  return WithFileBytes(pSrcFile, [&](LPCVOID data, UINT size) {
    return UtGetImageInfoFromFileInMemory(data, size, pSrcInfo);
  });
}

// The resource form of the information query, passing the same three values on.
HRESULT WINAPI UtGetImageInfoFromResourceA(HMODULE hSrcModule, LPCSTR pSrcResource,
                                           UtImageInfo* pSrcInfo) {
  return WithResourceBytes(hSrcModule, pSrcResource, [&](LPCVOID data, UINT size) {
    return UtGetImageInfoFromFileInMemory(data, size, pSrcInfo);
  });
}

// The W forms mirror the A forms above; only the name strings are wide, and the LPCWSTR argument
// selects WithFileBytes's wide form by its type, while the in-memory call stays the one the A form
// makes.
HRESULT WINAPI UtLoadSurfaceFromFileW(IDirect3DSurface9* pDestSurface,
                                      const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                      LPCWSTR pSrcFile, const RECT* pSrcRect, DWORD Filter,
                                      D3DCOLOR ColorKey, UtImageInfo* pSrcInfo) {
  return WithFileBytes(pSrcFile, [&](LPCVOID data, UINT size) {
    return UtLoadSurfaceFromFileInMemory(pDestSurface, pDestPalette, pDestRect, data, size,
                                         pSrcRect, Filter, ColorKey, pSrcInfo);
  });
}

// Wide resource name; hSrcModule and the rest pass through as in the A form.
HRESULT WINAPI UtLoadSurfaceFromResourceW(IDirect3DSurface9* pDestSurface,
                                          const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                          HMODULE hSrcModule, LPCWSTR pSrcResource,
                                          const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                          UtImageInfo* pSrcInfo) {
  return WithResourceBytes(hSrcModule, pSrcResource, [&](LPCVOID data, UINT size) {
    return UtLoadSurfaceFromFileInMemory(pDestSurface, pDestPalette, pDestRect, data, size,
                                         pSrcRect, Filter, ColorKey, pSrcInfo);
  });
}

// Wide file name for the volume loader; the D3DBOX arguments pass through unchanged.
HRESULT WINAPI UtLoadVolumeFromFileW(IDirect3DVolume9* pDestVolume,
                                     const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
                                     LPCWSTR pSrcFile, const D3DBOX* pSrcBox, DWORD Filter,
                                     D3DCOLOR ColorKey, UtImageInfo* pSrcInfo) {
  return WithFileBytes(pSrcFile, [&](LPCVOID data, UINT size) {
    return UtLoadVolumeFromFileInMemory(pDestVolume, pDestPalette, pDestBox, data, size, pSrcBox,
                                        Filter, ColorKey, pSrcInfo);
  });
}

// Wide resource name for the volume loader.
HRESULT WINAPI UtLoadVolumeFromResourceW(IDirect3DVolume9* pDestVolume,
                                         const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
                                         HMODULE hSrcModule, LPCWSTR pSrcResource,
                                         const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                         UtImageInfo* pSrcInfo) {
  return WithResourceBytes(hSrcModule, pSrcResource, [&](LPCVOID data, UINT size) {
    return UtLoadVolumeFromFileInMemory(pDestVolume, pDestPalette, pDestBox, data, size, pSrcBox,
                                        Filter, ColorKey, pSrcInfo);
  });
}

// Wide file name for the information query.
HRESULT WINAPI UtGetImageInfoFromFileW(LPCWSTR pSrcFile, UtImageInfo* pSrcInfo) {
  return WithFileBytes(pSrcFile, [&](LPCVOID data, UINT size) {
    return UtGetImageInfoFromFileInMemory(data, size, pSrcInfo);
  });
}

// Wide resource name for the information query, the last of the twelve entry points.
HRESULT WINAPI UtGetImageInfoFromResourceW(HMODULE hSrcModule, LPCWSTR pSrcResource,
                                           UtImageInfo* pSrcInfo) {
  return WithResourceBytes(hSrcModule, pSrcResource, [&](LPCVOID data, UINT size) {
    return UtGetImageInfoFromFileInMemory(data, size, pSrcInfo);
  });
}
