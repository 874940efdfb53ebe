// The public texture-from-file family: every file and resource form opens its source, hands
// the bytes to its in-memory extended form and closes the source whatever the outcome; the short
// forms pass the defaults.
#include "ut/image/image_source.h"
#include "ut/texture/texture_from_file.h"
#include "ut_texture_file.h"

namespace {

// Shared body of the three in-memory extended forms. It hands every setting plus the resource kind
// to CreateTextureFromFileInMemoryCore and narrows the base-texture pointer it gets back to the
// caller's interface. The static_cast holds only because each caller pairs `type` with the
// matching `Texture`: D3DRTYPE_TEXTURE with IDirect3DTexture9, D3DRTYPE_CUBETEXTURE with
// IDirect3DCubeTexture9, D3DRTYPE_VOLUMETEXTURE with IDirect3DVolumeTexture9. Any new caller must
// keep that pairing, because a mismatch still compiles.
template <class Texture>
HRESULT Core(IDirect3DDevice9* device, LPCVOID data, UINT size, UINT width, UINT height, UINT depth,
             UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
             DWORD mipFilter, D3DCOLOR colorKey, UtImageInfo* srcInfo, PALETTEENTRY* palette,
             D3DRESOURCETYPE type, Texture** out) {
  // The core is given the address of a local, which is never null, so the core's own null check
  // cannot catch a missing output pointer. This check is the only one that does.
  if (out == nullptr) return D3DERR_INVALIDCALL;
  // Stays null unless the core succeeds. On success the core writes a reference it detached from
  // its own holder, so the caller of the public form becomes responsible for releasing it.
  IDirect3DBaseTexture9* texture = nullptr;
  // Width, height and depth pass through unchanged. The per-kind wrappers decide them: depth 1 for
  // flat and cube textures, and one Size for both sides of a cube.
  const HRESULT hr = CreateTextureFromFileInMemoryCore(
      device, data, size, width, height, depth, mipLevels, usage, format, pool, filter, mipFilter,
      colorKey, srcInfo, palette, type, &texture);
  // On failure `*out` is never written, so the caller's variable keeps whatever it held before the
  // call.
  if (FAILED(hr)) return hr;
  *out = static_cast<Texture*>(texture);
  // Any success code from the core is reported as plain S_OK.
  return S_OK;
}

}  // namespace

// Texture kind.

HRESULT WINAPI UtCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, LPCVOID pSrcData,
                                                 UINT SrcDataSize, UINT Width, UINT Height,
                                                 UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                 D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                 D3DCOLOR ColorKey, UtImageInfo* pSrcInfo,
                                                 PALETTEENTRY* pPalette,
                                                 IDirect3DTexture9** ppTexture) {
  // A flat texture has a single slice, so depth is fixed at 1. D3DRTYPE_TEXTURE makes the core
  // fill each level through GetSurfaceLevel and UtLoadSurfaceFromMemory.
  return Core(pDevice, pSrcData, SrcDataSize, Width, Height, 1, MipLevels, Usage, Format, Pool,
              Filter, MipFilter, ColorKey, pSrcInfo, pPalette, D3DRTYPE_TEXTURE, ppTexture);
}

// Shortest flat form: every option takes its default and only the bytes, their size and the output
// remain.
HRESULT WINAPI UtCreateTextureFromFileInMemory(IDirect3DDevice9* pDevice, LPCVOID pSrcData,
                                               UINT SrcDataSize, IDirect3DTexture9** ppTexture) {
  // The defaults are UT_DEFAULT for width, height, mip levels, filter and mip filter; usage 0,
  // D3DFMT_UNKNOWN, D3DPOOL_MANAGED and colour key 0; and no info or palette output. Each short
  // form below repeats this list by hand, so changing one default means changing it in every short
  // form of every kind.
  return UtCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, UT_DEFAULT, UT_DEFAULT,
                                           UT_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                           UT_DEFAULT, UT_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

// Narrow-path file form. The file's bytes go to the in-memory extended form, so file input passes
// through the same checks and decoding as memory input.
HRESULT WINAPI UtCreateTextureFromFileExA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, UINT Width,
                                          UINT Height, UINT MipLevels, DWORD Usage,
                                          D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                          DWORD MipFilter, D3DCOLOR ColorKey, UtImageInfo* pSrcInfo,
                                          PALETTEENTRY* pPalette, IDirect3DTexture9** ppTexture) {
  // Every argument is captured by reference, which is sound only if WithFileBytes calls the lambda
  // before it returns. The HRESULT returned is whatever WithFileBytes returns.
  return WithFileBytes(pSrcFile, [&](LPCVOID data, UINT size) {
    // Only the source changes, from a path to a pointer and size. Width, Height, MipLevels and the
    // outputs pass through as given.
    return UtCreateTextureFromFileInMemoryEx(pDevice, data, size, Width, Height, MipLevels, Usage,
                                             Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo,
                                             pPalette, ppTexture);
  });
}

// Short narrow-path form: the same defaults as UtCreateTextureFromFileInMemory, applied before the
// file is opened.
HRESULT WINAPI UtCreateTextureFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile,
                                        IDirect3DTexture9** ppTexture) {
  // Routes through the extended file form, not the in-memory one, so the file is opened in exactly
  // one place for each character type.
  return UtCreateTextureFromFileExA(pDevice, pSrcFile, UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, 0,
                                    D3DFMT_UNKNOWN, D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0,
                                    nullptr, nullptr, ppTexture);
}

// Resource form: hSrcModule and pSrcResource together name the resource whose bytes are decoded as
// if they were a file in memory.
HRESULT WINAPI UtCreateTextureFromResourceExA(IDirect3DDevice9* pDevice, HMODULE hSrcModule,
                                              LPCSTR pSrcResource, UINT Width, UINT Height,
                                              UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                              D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                              D3DCOLOR ColorKey, UtImageInfo* pSrcInfo,
                                              PALETTEENTRY* pPalette,
                                              IDirect3DTexture9** ppTexture) {
  // As with the file form, the lambda borrows every argument by reference and must run inside
  // WithResourceBytes.
  return WithResourceBytes(hSrcModule, pSrcResource, [&](LPCVOID data, UINT size) {
    return UtCreateTextureFromFileInMemoryEx(pDevice, data, size, Width, Height, MipLevels, Usage,
                                             Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo,
                                             pPalette, ppTexture);
  });
}

// Short narrow-name resource form, with the standard defaults.
HRESULT WINAPI UtCreateTextureFromResourceA(IDirect3DDevice9* pDevice, HMODULE hSrcModule,
                                            LPCSTR pSrcResource, IDirect3DTexture9** ppTexture) {
  // The defaults match those of the flat short forms above, in the same order.
  return UtCreateTextureFromResourceExA(pDevice, hSrcModule, pSrcResource, UT_DEFAULT, UT_DEFAULT,
                                        UT_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, UT_DEFAULT,
                                        UT_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

// Wide-path twin of UtCreateTextureFromFileExA. The overload of WithFileBytes is picked by the
// path's character type, and everything after the bytes are read is shared.
HRESULT WINAPI UtCreateTextureFromFileExW(IDirect3DDevice9* pDevice, LPCWSTR pSrcFile, UINT Width,
                                          UINT Height, UINT MipLevels, DWORD Usage,
                                          D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                          DWORD MipFilter, D3DCOLOR ColorKey, UtImageInfo* pSrcInfo,
                                          PALETTEENTRY* pPalette, IDirect3DTexture9** ppTexture) {
  // The lambda body matches the narrow form's. Only the path type differs, so the two stay in step
  // when parameters change.
  return WithFileBytes(pSrcFile, [&](LPCVOID data, UINT size) {
    return UtCreateTextureFromFileInMemoryEx(pDevice, data, size, Width, Height, MipLevels, Usage,
                                             Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo,
                                             pPalette, ppTexture);
  });
}

// Short wide-path form, with the standard defaults.
HRESULT WINAPI UtCreateTextureFromFileW(IDirect3DDevice9* pDevice, LPCWSTR pSrcFile,
                                        IDirect3DTexture9** ppTexture) {
  return UtCreateTextureFromFileExW(pDevice, pSrcFile, UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, 0,
                                    D3DFMT_UNKNOWN, D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0,
                                    nullptr, nullptr, ppTexture);
}

// Wide-name twin of UtCreateTextureFromResourceExA.
HRESULT WINAPI UtCreateTextureFromResourceExW(IDirect3DDevice9* pDevice, HMODULE hSrcModule,
                                              LPCWSTR pSrcResource, UINT Width, UINT Height,
                                              UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                              D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                              D3DCOLOR ColorKey, UtImageInfo* pSrcInfo,
                                              PALETTEENTRY* pPalette,
                                              IDirect3DTexture9** ppTexture) {
  // Reads the named resource's bytes and forwards them with every option unchanged.
  return WithResourceBytes(hSrcModule, pSrcResource, [&](LPCVOID data, UINT size) {
    return UtCreateTextureFromFileInMemoryEx(pDevice, data, size, Width, Height, MipLevels, Usage,
                                             Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo,
                                             pPalette, ppTexture);
  });
}

// Short wide-name resource form, with the standard defaults.
HRESULT WINAPI UtCreateTextureFromResourceW(IDirect3DDevice9* pDevice, HMODULE hSrcModule,
                                            LPCWSTR pSrcResource, IDirect3DTexture9** ppTexture) {
  return UtCreateTextureFromResourceExW(pDevice, hSrcModule, pSrcResource, UT_DEFAULT, UT_DEFAULT,
                                        UT_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, UT_DEFAULT,
                                        UT_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

// CubeTexture kind.

HRESULT WINAPI UtCreateCubeTextureFromFileInMemoryEx(
    IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataSize, UINT Size, UINT MipLevels,
    DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    UtImageInfo* pSrcInfo, PALETTEENTRY* pPalette, IDirect3DCubeTexture9** ppCubeTexture) {
  // Cube faces are square, so Size fills both width and height and depth is 1.
  // D3DRTYPE_CUBETEXTURE makes the core fill each level face by face through GetCubeMapSurface,
  // and it stops early if the file has fewer faces than the texture.
  return Core(pDevice, pSrcData, SrcDataSize, Size, Size, 1, MipLevels, Usage, Format, Pool, Filter,
              MipFilter, ColorKey, pSrcInfo, pPalette, D3DRTYPE_CUBETEXTURE, ppCubeTexture);
}

// Shortest cube form: only the bytes, their size and the output are chosen by the caller.
HRESULT WINAPI UtCreateCubeTextureFromFileInMemory(IDirect3DDevice9* pDevice, LPCVOID pSrcData,
                                                   UINT SrcDataSize,
                                                   IDirect3DCubeTexture9** ppCubeTexture) {
  // This list holds one UT_DEFAULT fewer than the flat list, because Size stands for both width
  // and height. The remaining defaults are the same and in the same order.
  return UtCreateCubeTextureFromFileInMemoryEx(
      pDevice, pSrcData, SrcDataSize, UT_DEFAULT, UT_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
      UT_DEFAULT, UT_DEFAULT, 0, nullptr, nullptr, ppCubeTexture);
}

// Narrow-path cube form. It has no separate width and height, only Size.
HRESULT WINAPI UtCreateCubeTextureFromFileExA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, UINT Size,
                                              UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                              D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                              D3DCOLOR ColorKey, UtImageInfo* pSrcInfo,
                                              PALETTEENTRY* pPalette,
                                              IDirect3DCubeTexture9** ppCubeTexture) {
  // Arguments are captured by reference, so they must stay alive while WithFileBytes runs the
  // lambda.
  return WithFileBytes(pSrcFile, [&](LPCVOID data, UINT size) {
    // Size and MipLevels pass straight through. Squaring happens only in the in-memory extended
    // form.
    return UtCreateCubeTextureFromFileInMemoryEx(pDevice, data, size, Size, MipLevels, Usage,
                                                 Format, Pool, Filter, MipFilter, ColorKey,
                                                 pSrcInfo, pPalette, ppCubeTexture);
  });
}

// Short narrow-path cube form, with the cube defaults.
HRESULT WINAPI UtCreateCubeTextureFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile,
                                            IDirect3DCubeTexture9** ppCubeTexture) {
  return UtCreateCubeTextureFromFileExA(pDevice, pSrcFile, UT_DEFAULT, UT_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0,
                                        nullptr, nullptr, ppCubeTexture);
}

// Narrow-name cube resource form: the module and name pick the bytes, and everything else is
// forwarded.
HRESULT WINAPI UtCreateCubeTextureFromResourceExA(IDirect3DDevice9* pDevice, HMODULE hSrcModule,
                                                  LPCSTR pSrcResource, UINT Size, UINT MipLevels,
                                                  DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                  DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                  UtImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                  IDirect3DCubeTexture9** ppCubeTexture) {
  // The resource's bytes are decoded exactly as a cube file read from disk would be.
  return WithResourceBytes(hSrcModule, pSrcResource, [&](LPCVOID data, UINT size) {
    return UtCreateCubeTextureFromFileInMemoryEx(pDevice, data, size, Size, MipLevels, Usage,
                                                 Format, Pool, Filter, MipFilter, ColorKey,
                                                 pSrcInfo, pPalette, ppCubeTexture);
  });
}

// Short narrow-name cube resource form, with the cube defaults.
HRESULT WINAPI UtCreateCubeTextureFromResourceA(IDirect3DDevice9* pDevice, HMODULE hSrcModule,
                                                LPCSTR pSrcResource,
                                                IDirect3DCubeTexture9** ppCubeTexture) {
  return UtCreateCubeTextureFromResourceExA(
      pDevice, hSrcModule, pSrcResource, UT_DEFAULT, UT_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
      UT_DEFAULT, UT_DEFAULT, 0, nullptr, nullptr, ppCubeTexture);
}

// Wide-path twin of UtCreateCubeTextureFromFileExA.
HRESULT WINAPI UtCreateCubeTextureFromFileExW(IDirect3DDevice9* pDevice, LPCWSTR pSrcFile,
                                              UINT Size, UINT MipLevels, DWORD Usage,
                                              D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                              DWORD MipFilter, D3DCOLOR ColorKey,
                                              UtImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                              IDirect3DCubeTexture9** ppCubeTexture) {
  // The lambda matches the narrow form's, and only the path type differs.
  return WithFileBytes(pSrcFile, [&](LPCVOID data, UINT size) {
    return UtCreateCubeTextureFromFileInMemoryEx(pDevice, data, size, Size, MipLevels, Usage,
                                                 Format, Pool, Filter, MipFilter, ColorKey,
                                                 pSrcInfo, pPalette, ppCubeTexture);
  });
}

// Short wide-path cube form, with the cube defaults.
HRESULT WINAPI UtCreateCubeTextureFromFileW(IDirect3DDevice9* pDevice, LPCWSTR pSrcFile,
                                            IDirect3DCubeTexture9** ppCubeTexture) {
  return UtCreateCubeTextureFromFileExW(pDevice, pSrcFile, UT_DEFAULT, UT_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0,
                                        nullptr, nullptr, ppCubeTexture);
}

// Wide-name twin of UtCreateCubeTextureFromResourceExA.
HRESULT WINAPI UtCreateCubeTextureFromResourceExW(IDirect3DDevice9* pDevice, HMODULE hSrcModule,
                                                  LPCWSTR pSrcResource, UINT Size, UINT MipLevels,
                                                  DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                  DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                  UtImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                  IDirect3DCubeTexture9** ppCubeTexture) {
  // Forwards the resource bytes with Size and the other options unchanged.
  return WithResourceBytes(hSrcModule, pSrcResource, [&](LPCVOID data, UINT size) {
    return UtCreateCubeTextureFromFileInMemoryEx(pDevice, data, size, Size, MipLevels, Usage,
                                                 Format, Pool, Filter, MipFilter, ColorKey,
                                                 pSrcInfo, pPalette, ppCubeTexture);
  });
}

// Short wide-name cube resource form, with the cube defaults.
HRESULT WINAPI UtCreateCubeTextureFromResourceW(IDirect3DDevice9* pDevice, HMODULE hSrcModule,
                                                LPCWSTR pSrcResource,
                                                IDirect3DCubeTexture9** ppCubeTexture) {
  return UtCreateCubeTextureFromResourceExW(
      pDevice, hSrcModule, pSrcResource, UT_DEFAULT, UT_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
      UT_DEFAULT, UT_DEFAULT, 0, nullptr, nullptr, ppCubeTexture);
}

// VolumeTexture kind.

HRESULT WINAPI UtCreateVolumeTextureFromFileInMemoryEx(
    IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataSize, UINT Width, UINT Height,
    UINT Depth, UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
    DWORD MipFilter, D3DCOLOR ColorKey, UtImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
    IDirect3DVolumeTexture9** ppVolumeTexture) {
  // This is the only kind whose caller supplies a depth. D3DRTYPE_VOLUMETEXTURE makes the core
  // fill each level through GetVolumeLevel and UtLoadVolumeFromMemory, which also take the file's
  // slice pitch.
  return Core(pDevice, pSrcData, SrcDataSize, Width, Height, Depth, MipLevels, Usage, Format, Pool,
              Filter, MipFilter, ColorKey, pSrcInfo, pPalette, D3DRTYPE_VOLUMETEXTURE,
              ppVolumeTexture);
}

// Shortest volume form: every option takes its default.
HRESULT WINAPI UtCreateVolumeTextureFromFileInMemory(IDirect3DDevice9* pDevice, LPCVOID pSrcData,
                                                     UINT SrcDataSize,
                                                     IDirect3DVolumeTexture9** ppVolumeTexture) {
  // Four UT_DEFAULT values come first here (width, height, depth and mip levels), one more than in
  // the flat list. The rest match the other kinds.
  return UtCreateVolumeTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, UT_DEFAULT,
                                                 UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, 0,
                                                 D3DFMT_UNKNOWN, D3DPOOL_MANAGED, UT_DEFAULT,
                                                 UT_DEFAULT, 0, nullptr, nullptr, ppVolumeTexture);
}

// Narrow-path volume form, with Depth between Height and MipLevels.
HRESULT WINAPI UtCreateVolumeTextureFromFileExA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile,
                                                UINT Width, UINT Height, UINT Depth, UINT MipLevels,
                                                DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                UtImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                IDirect3DVolumeTexture9** ppVolumeTexture) {
  // Every argument is captured by reference, so WithFileBytes must call the lambda before it
  // returns.
  return WithFileBytes(pSrcFile, [&](LPCVOID data, UINT size) {
    // Width, Height and Depth pass through unchanged to the in-memory extended form.
    return UtCreateVolumeTextureFromFileInMemoryEx(
        pDevice, data, size, Width, Height, Depth, MipLevels, Usage, Format, Pool, Filter,
        MipFilter, ColorKey, pSrcInfo, pPalette, ppVolumeTexture);
  });
}

// Short narrow-path volume form, with the volume defaults.
HRESULT WINAPI UtCreateVolumeTextureFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile,
                                              IDirect3DVolumeTexture9** ppVolumeTexture) {
  // It uses the same four leading UT_DEFAULT values as UtCreateVolumeTextureFromFileInMemory.
  return UtCreateVolumeTextureFromFileExA(
      pDevice, pSrcFile, UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, 0, D3DFMT_UNKNOWN,
      D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0, nullptr, nullptr, ppVolumeTexture);
}

// Narrow-name volume resource form: the module and name select the bytes.
HRESULT WINAPI UtCreateVolumeTextureFromResourceExA(IDirect3DDevice9* pDevice, HMODULE hSrcModule,
                                                    LPCSTR pSrcResource, UINT Width, UINT Height,
                                                    UINT Depth, UINT MipLevels, DWORD Usage,
                                                    D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                    DWORD MipFilter, D3DCOLOR ColorKey,
                                                    UtImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                    IDirect3DVolumeTexture9** ppVolumeTexture) {
  // The resource bytes go through the same in-memory path as a file's.
  return WithResourceBytes(hSrcModule, pSrcResource, [&](LPCVOID data, UINT size) {
    return UtCreateVolumeTextureFromFileInMemoryEx(
        pDevice, data, size, Width, Height, Depth, MipLevels, Usage, Format, Pool, Filter,
        MipFilter, ColorKey, pSrcInfo, pPalette, ppVolumeTexture);
  });
}

// Short narrow-name volume resource form, with the volume defaults.
HRESULT WINAPI UtCreateVolumeTextureFromResourceA(IDirect3DDevice9* pDevice, HMODULE hSrcModule,
                                                  LPCSTR pSrcResource,
                                                  IDirect3DVolumeTexture9** ppVolumeTexture) {
  return UtCreateVolumeTextureFromResourceExA(pDevice, hSrcModule, pSrcResource, UT_DEFAULT,
                                              UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, 0, D3DFMT_UNKNOWN,
                                              D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0, nullptr,
                                              nullptr, ppVolumeTexture);
}

// Wide-path twin of UtCreateVolumeTextureFromFileExA.
HRESULT WINAPI UtCreateVolumeTextureFromFileExW(IDirect3DDevice9* pDevice, LPCWSTR pSrcFile,
                                                UINT Width, UINT Height, UINT Depth, UINT MipLevels,
                                                DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                UtImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                IDirect3DVolumeTexture9** ppVolumeTexture) {
  // The lambda matches the narrow form's, and only the path type differs.
  return WithFileBytes(pSrcFile, [&](LPCVOID data, UINT size) {
    return UtCreateVolumeTextureFromFileInMemoryEx(
        pDevice, data, size, Width, Height, Depth, MipLevels, Usage, Format, Pool, Filter,
        MipFilter, ColorKey, pSrcInfo, pPalette, ppVolumeTexture);
  });
}

// Short wide-path volume form, with the volume defaults.
HRESULT WINAPI UtCreateVolumeTextureFromFileW(IDirect3DDevice9* pDevice, LPCWSTR pSrcFile,
                                              IDirect3DVolumeTexture9** ppVolumeTexture) {
  return UtCreateVolumeTextureFromFileExW(
      pDevice, pSrcFile, UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, 0, D3DFMT_UNKNOWN,
      D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0, nullptr, nullptr, ppVolumeTexture);
}

// Wide-name twin of UtCreateVolumeTextureFromResourceExA.
HRESULT WINAPI UtCreateVolumeTextureFromResourceExW(IDirect3DDevice9* pDevice, HMODULE hSrcModule,
                                                    LPCWSTR pSrcResource, UINT Width, UINT Height,
                                                    UINT Depth, UINT MipLevels, DWORD Usage,
                                                    D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                    DWORD MipFilter, D3DCOLOR ColorKey,
                                                    UtImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                    IDirect3DVolumeTexture9** ppVolumeTexture) {
  // Forwards the resource bytes with every volume option unchanged.
  return WithResourceBytes(hSrcModule, pSrcResource, [&](LPCVOID data, UINT size) {
    return UtCreateVolumeTextureFromFileInMemoryEx(
        pDevice, data, size, Width, Height, Depth, MipLevels, Usage, Format, Pool, Filter,
        MipFilter, ColorKey, pSrcInfo, pPalette, ppVolumeTexture);
  });
}

// Short wide-name volume resource form, the last of the family.
HRESULT WINAPI UtCreateVolumeTextureFromResourceW(IDirect3DDevice9* pDevice, HMODULE hSrcModule,
                                                  LPCWSTR pSrcResource,
                                                  IDirect3DVolumeTexture9** ppVolumeTexture) {
  // The defaults match the other volume short forms, so a changed default must be changed here
  // too.
  return UtCreateVolumeTextureFromResourceExW(pDevice, hSrcModule, pSrcResource, UT_DEFAULT,
                                              UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, 0, D3DFMT_UNKNOWN,
                                              D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0, nullptr,
                                              nullptr, ppVolumeTexture);
}
