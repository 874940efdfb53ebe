// The save entry points: lock what is saved for reading, describe it as a chain of records,
// store the chain, and tell the caller when the pixels came from a lost device.
#include <memory>
#include <new>

#include "ut/surface/surface_lock.h"
#include "ut/surface/volume_lock.h"
#include "ut/writers/save_decoded_image.h"
#include "win32/com_ptr.h"

namespace {

// The most levels a texture can have (a side of 2^31 pixels has 32).
constexpr UINT kMaxLevels = 32;
// The six faces of a cube texture, numbered in D3DCUBEMAP_FACES order, which LockTextureLevel
// casts its face index to.
constexpr UINT kCubeFaces = 6;

// What was read from a resource in D3DPOOL_DEFAULT is not reliable once its device is lost.
template <class Resource>
HRESULT CheckDevice(Resource* resource, D3DPOOL pool) {
  // Only D3DPOOL_DEFAULT resources are tested. A device that can't be fetched counts as lost, and
  // any TestCooperativeLevel result other than D3D_OK also becomes D3DERR_DEVICELOST.
  if (pool != D3DPOOL_DEFAULT) return S_OK;
  ComPtr<IDirect3DDevice9> device;
  if (FAILED(resource->GetDevice(device.GetAddressOf())) || !device) return D3DERR_DEVICELOST;
  return device->TestCooperativeLevel() == D3D_OK ? S_OK : D3DERR_DEVICELOST;
}

// Locks the surface, or just rect, for reading, wraps the locked pixels in one record and stores
// it. The device check runs only after a successful store, so a file written from a lost device's
// pixels still exists while the caller gets D3DERR_DEVICELOST.
HRESULT SaveSurface(const void* destination, DWORD mode, UtImageFileFormat fileFormat, IDirect3DSurface9* surface,
                    const PALETTEENTRY* palette, const RECT* rect) {
  if (!destination || !surface) return D3DERR_INVALIDCALL;
  PixelBlockDesc block{};
  SurfaceLock lock;
  HRESULT hr = lock.Lock(&block, surface, palette, rect, 0, SURFACE_LOCK_READONLY);
  if (FAILED(hr)) return hr;
  // The record is declared after the lock, so it is destroyed before the lock releases the pixels
  // it describes.
  DecodedImage record;
  record.FromPixelBlock(block);
  hr = SaveDecodedImage(&record, destination, fileFormat, mode);
  if (SUCCEEDED(hr)) {
    D3DSURFACE_DESC desc{};
    hr = surface->GetDesc(&desc);
    if (SUCCEEDED(hr)) hr = CheckDevice(surface, desc.Pool);
  }
  // Any success code is returned as S_OK.
  return FAILED(hr) ? hr : S_OK;
}

// Follows the same sequence as SaveSurface, for a box of a volume.
HRESULT SaveVolume(const void* destination, DWORD mode, UtImageFileFormat fileFormat, IDirect3DVolume9* volume,
                   const PALETTEENTRY* palette, const D3DBOX* box) {
  if (!destination || !volume) return D3DERR_INVALIDCALL;
  PixelBlockDesc block{};
  VolumeLock lock;
  HRESULT hr = lock.Lock(&block, volume, palette, box, 0, SURFACE_LOCK_READONLY);
  if (FAILED(hr)) return hr;
  DecodedImage record;
  record.FromPixelBlock(block);
  hr = SaveDecodedImage(&record, destination, fileFormat, mode);
  if (SUCCEEDED(hr)) {
    D3DVOLUME_DESC desc{};
    hr = volume->GetDesc(&desc);
    if (SUCCEEDED(hr)) hr = CheckDevice(volume, desc.Pool);
  }
  return FAILED(hr) ? hr : S_OK;
}

// The locks and records of a texture's levels, held until the save is done. Records are
// chained as a file's are: a face's levels through nextLevel, the next face's first level
// through nextFace; the top record owns the rest.
class TextureChain {
 public:
  ~TextureChain() {
    delete top_;  // first the records, which point into the locked memory
  }

  DecodedImage* top() const { return top_; }

  // Adds the next record, face-major: level 0 starts a new face.
  HRESULT Add(UINT level, const PixelBlockDesc& block) {
    // The record is allocated before anything is linked, so a failed allocation leaves the chain
    // as it was. The destructor then frees whatever was already added.
    DecodedImage* record = new (std::nothrow) DecodedImage;
    if (!record) return E_OUTOFMEMORY;
    // Example for a cube with two levels, with calls (0, F0L0), (1, F0L1), (0, F1L0), (1, F1L1):
    // F0L0 becomes top_, F0L1 hangs from its nextLevel, F1L0 from F0L0's nextFace, and F1L1 from
    // F1L0's nextLevel.
    if (!top_) {
      top_ = record;
    } else if (level == 0) {
      faceTop_->nextFace = record;
    } else {
      last_->nextLevel = record;
    }
    // faceTop_ stays on the current face's first record so the next face links from it. last_
    // stays on the previous record so the next level links from it.
    if (level == 0) faceTop_ = record;
    last_ = record;
    record->FromPixelBlock(block);
    return S_OK;
  }

  // Members are destroyed after the destructor's body: the locks outlive the records.
  SurfaceLock surfaceLocks[kCubeFaces * kMaxLevels];
  // Indexed by level alone, since a volume texture has a single face.
  VolumeLock volumeLocks[kMaxLevels];

 private:
  DecodedImage* top_ = nullptr;
  DecodedImage* faceTop_ = nullptr;
  DecodedImage* last_ = nullptr;
};

// Fetches one level, of one face for a cube texture, and locks all of it for reading in the
// chain's slot for that face and level, then appends its record. The slot keeps the lock, so the
// pixels stay locked until the chain is destroyed.
HRESULT LockTextureLevel(IDirect3DBaseTexture9* texture, D3DRESOURCETYPE type, UINT face, UINT level,
                         const PALETTEENTRY* palette, TextureChain& chain) {
  PixelBlockDesc block{};
  HRESULT hr;
  if (type == D3DRTYPE_VOLUMETEXTURE) {
    ComPtr<IDirect3DVolume9> volume;
    hr = static_cast<IDirect3DVolumeTexture9*>(texture)->GetVolumeLevel(level, volume.GetAddressOf());
    if (FAILED(hr)) return hr;
    hr = chain.volumeLocks[level].Lock(&block, volume.Get(), palette, nullptr, 0, SURFACE_LOCK_READONLY);
  } else {
    ComPtr<IDirect3DSurface9> surface;
    if (type == D3DRTYPE_CUBETEXTURE) {
      hr = static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face),
                                                                          level, surface.GetAddressOf());
    } else {
      hr = static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(level, surface.GetAddressOf());
    }
    if (FAILED(hr)) return hr;
    // The slot is face * 32 + level: face 5, level 3 is slot 163, and the largest, face 5, level
    // 31, is 191, the last of the 192.
    hr = chain.surfaceLocks[face * kMaxLevels + level].Lock(&block, surface.Get(), palette, nullptr, 0,
                                                            SURFACE_LOCK_READONLY);
  }
  if (FAILED(hr)) return hr;
  return chain.Add(level, block);
}

// Reads the pool from level 0 so the device check after the store knows whether it applies. Any
// resource type other than the three texture types is rejected.
HRESULT SaveTexture(const void* destination, DWORD mode, UtImageFileFormat fileFormat, IDirect3DBaseTexture9* texture,
                    const PALETTEENTRY* palette) {
  if (!destination || !texture) return D3DERR_INVALIDCALL;
  const D3DRESOURCETYPE type = texture->GetType();
  D3DPOOL pool;
  HRESULT hr;
  if (type == D3DRTYPE_TEXTURE) {
    D3DSURFACE_DESC desc{};
    hr = static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(0, &desc);
    pool = desc.Pool;
  } else if (type == D3DRTYPE_CUBETEXTURE) {
    D3DSURFACE_DESC desc{};
    hr = static_cast<IDirect3DCubeTexture9*>(texture)->GetLevelDesc(0, &desc);
    pool = desc.Pool;
  } else if (type == D3DRTYPE_VOLUMETEXTURE) {
    D3DVOLUME_DESC desc{};
    hr = static_cast<IDirect3DVolumeTexture9*>(texture)->GetLevelDesc(0, &desc);
    pool = desc.Pool;
  } else {
    return D3DERR_INVALIDCALL;
  }
  if (FAILED(hr)) return hr;

  // Only DDS receives every level and, for a cube, every face. Any other file format gets level 0
  // of the first face, D3DCUBEMAP_FACE_POSITIVE_X for a cube.
  const bool everything = fileFormat == UT_IFF_DDS;
  const UINT faces = everything && type == D3DRTYPE_CUBETEXTURE ? kCubeFaces : 1;
  const UINT levels = everything ? texture->GetLevelCount() : 1;
  // This bound keeps level indexes inside the lock arrays. Zero levels would leave the chain with
  // no top record.
  if (levels == 0 || levels > kMaxLevels) return D3DERR_INVALIDCALL;

  // Up to 198 locks: too many for the stack.
  std::unique_ptr<TextureChain> chain(new (std::nothrow) TextureChain);
  if (!chain) return E_OUTOFMEMORY;
  for (UINT face = 0; face < faces; ++face) {
    for (UINT level = 0; level < levels; ++level) {
      hr = LockTextureLevel(texture, type, face, level, palette, *chain);
      // The unique_ptr deletes the chain on this return: the records first, then the locks taken
      // so far.
      if (FAILED(hr)) return hr;
    }
  }
  hr = SaveDecodedImage(chain->top(), destination, fileFormat, mode);
  // As with a single surface, a store from a lost device's texture succeeds but reports
  // D3DERR_DEVICELOST.
  if (SUCCEEDED(hr)) hr = CheckDevice(texture, pool);
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace

// The nine exported functions differ only in the mode, which tells SaveDecodedImage how to read
// destination, and in the worker they call.
HRESULT UtSaveSurfaceToFileA(LPCSTR pDestFile, UtImageFileFormat DestFormat, IDirect3DSurface9* pSrcSurface,
                             const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect) {
  return SaveSurface(pDestFile, SAVE_TO_NARROW_PATH, DestFormat, pSrcSurface, pSrcPalette, pSrcRect);
}

HRESULT UtSaveSurfaceToFileW(LPCWSTR pDestFile, UtImageFileFormat DestFormat, IDirect3DSurface9* pSrcSurface,
                             const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect) {
  return SaveSurface(pDestFile, SAVE_TO_WIDE_PATH, DestFormat, pSrcSurface, pSrcPalette, pSrcRect);
}

HRESULT UtSaveSurfaceToFileInMemory(UtBuffer** ppDestBuf, UtImageFileFormat DestFormat,
                                    IDirect3DSurface9* pSrcSurface, const PALETTEENTRY* pSrcPalette,
                                    const RECT* pSrcRect) {
  return SaveSurface(ppDestBuf, SAVE_TO_MEMORY, DestFormat, pSrcSurface, pSrcPalette, pSrcRect);
}

HRESULT UtSaveVolumeToFileA(LPCSTR pDestFile, UtImageFileFormat DestFormat, IDirect3DVolume9* pSrcVolume,
                            const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox) {
  return SaveVolume(pDestFile, SAVE_TO_NARROW_PATH, DestFormat, pSrcVolume, pSrcPalette, pSrcBox);
}

HRESULT UtSaveVolumeToFileW(LPCWSTR pDestFile, UtImageFileFormat DestFormat, IDirect3DVolume9* pSrcVolume,
                            const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox) {
  return SaveVolume(pDestFile, SAVE_TO_WIDE_PATH, DestFormat, pSrcVolume, pSrcPalette, pSrcBox);
}

HRESULT UtSaveVolumeToFileInMemory(UtBuffer** ppDestBuf, UtImageFileFormat DestFormat,
                                   IDirect3DVolume9* pSrcVolume, const PALETTEENTRY* pSrcPalette,
                                   const D3DBOX* pSrcBox) {
  return SaveVolume(ppDestBuf, SAVE_TO_MEMORY, DestFormat, pSrcVolume, pSrcPalette, pSrcBox);
}

HRESULT UtSaveTextureToFileA(LPCSTR pDestFile, UtImageFileFormat DestFormat, IDirect3DBaseTexture9* pSrcTexture,
                             const PALETTEENTRY* pSrcPalette) {
  return SaveTexture(pDestFile, SAVE_TO_NARROW_PATH, DestFormat, pSrcTexture, pSrcPalette);
}

HRESULT UtSaveTextureToFileW(LPCWSTR pDestFile, UtImageFileFormat DestFormat, IDirect3DBaseTexture9* pSrcTexture,
                             const PALETTEENTRY* pSrcPalette) {
  return SaveTexture(pDestFile, SAVE_TO_WIDE_PATH, DestFormat, pSrcTexture, pSrcPalette);
}

HRESULT UtSaveTextureToFileInMemory(UtBuffer** ppDestBuf, UtImageFileFormat DestFormat,
                                    IDirect3DBaseTexture9* pSrcTexture, const PALETTEENTRY* pSrcPalette) {
  return SaveTexture(ppDestBuf, SAVE_TO_MEMORY, DestFormat, pSrcTexture, pSrcPalette);
}
