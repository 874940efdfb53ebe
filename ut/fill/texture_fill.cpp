// UtFillTexture, UtFillCubeTexture and UtFillVolumeTexture: every texel of every level (and
// face) comes from the caller's function and is encoded through the format's codec.
#include <memory>
#include <new>

#include "ut/fill/texel_positions.h"
#include "ut/pixel/create_pixel_codec.h"
#include "ut/surface/surface_lock.h"
#include "ut/surface/volume_lock.h"
#include "ut_fill.h"
#include "win32/com_ptr.h"

namespace {

static_assert(sizeof(UtColor) == sizeof(UtVector4), "the fill functions write UtColor elements");

// The row that the fill functions write into, as wide as level 0 and shared by every level.
// It starts out cleared, so that a channel a function never writes is stored as 0 rather than
// as whatever the memory held. Beside it, the column coordinates of the level being filled.
struct FillRow {
  HRESULT Allocate(UINT width) {
    colors.reset(new (std::nothrow) UtColor[width]());
    columns.reset(new (std::nothrow) float[width]);
    return colors && columns ? S_OK : E_OUTOFMEMORY;
  }
  template <class Texels>
  void SetColumns(const Texels& texels, UINT width) {
    for (UINT x = 0; x < width; ++x) columns[x] = texels.Column(x);
  }
  UtVector4* At(UINT x) { return reinterpret_cast<UtVector4*>(colors.get() + x); }
  std::unique_ptr<UtColor[]> colors;
  std::unique_ptr<float[]> columns;
};

// The codec for a locked level, taking the fill's floating-point colours. A format without a
// codec is the caller's mistake; a codec that could not be made for a format that has one means
// that memory ran out.
HRESULT MakeFillCodec(const PixelBlockDesc& desc, std::unique_ptr<PixelCodec>* codec) {
  *codec = CreatePixelCodec(desc);
  if (!*codec) return HasPixelCodec(desc.format) ? E_OUTOFMEMORY : D3DERR_INVALIDCALL;
  return (*codec)->BindSourceKind(PIXEL_KIND_FLOAT);
}

// Locks the whole of `level`, lets `fillRow(y, z, width)` write each row into `row` and encodes
// it. The codec goes before the lock is released: encoders may write pending pixels when
// destroyed.
template <class Lock, class Level, class FillRowFn>
HRESULT FillLevel(Level* level, DWORD lockFlags, FillRow& row, FillRowFn fillRow) {
  Lock lock;
  PixelBlockDesc desc{};
  HRESULT hr = lock.Lock(&desc, level, nullptr, nullptr, 0, lockFlags);
  if (FAILED(hr)) return hr;
  std::unique_ptr<PixelCodec> codec;
  hr = MakeFillCodec(desc, &codec);
  for (UINT z = 0; SUCCEEDED(hr) && z < codec->depth; ++z) {
    for (UINT y = 0; SUCCEEDED(hr) && y < codec->height; ++y) {
      fillRow(y, z, codec->width);
      hr = codec->EncodeRow(y, z, row.colors.get());
    }
  }
  codec.reset();
  return hr;
}

// Formats the fill can't write are refused before anything is locked or written.
HRESULT CheckFillFormat(D3DFORMAT format) {
  return HasPixelCodec(format) ? S_OK : D3DERR_INVALIDCALL;
}

}  // namespace

HRESULT WINAPI UtFillTexture(IDirect3DTexture9* pTexture, UtFill2DCallback pFunction, LPVOID pData) {
  if (pTexture == nullptr || pFunction == nullptr) return D3DERR_INVALIDCALL;
  const UINT levels = pTexture->GetLevelCount();
  D3DSURFACE_DESC top{};
  HRESULT hr = pTexture->GetLevelDesc(0, &top);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = CheckFillFormat(top.Format))) return hr;
  FillRow row;
  if (FAILED(hr = row.Allocate(top.Width))) return hr;

  for (UINT level = 0; level < levels; ++level) {
    D3DSURFACE_DESC desc{};
    if (FAILED(hr = pTexture->GetLevelDesc(level, &desc))) return hr;
    ComPtr<IDirect3DSurface9> surface;
    if (FAILED(hr = pTexture->GetSurfaceLevel(level, surface.GetAddressOf()))) return hr;
    const PlaneTexels texels(desc.Width, desc.Height);
    row.SetColumns(texels, desc.Width);
    hr = FillLevel<SurfaceLock>(
        surface.Get(), level == 0 ? SURFACE_LOCK_DISCARD_OK : 0, row, [&](UINT y, UINT, UINT width) {
          const float v = texels.Row(y);
          for (UINT x = 0; x < width; ++x) {
            // Fresh copies for every call, whatever an earlier call did to what it was given.
            const UtVector2 position(row.columns[x], v);
            const UtVector2 size = texels.size;
            pFunction(row.At(x), &position, &size, pData);
          }
        });
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT WINAPI UtFillCubeTexture(IDirect3DCubeTexture9* pCubeTexture, UtFill3DCallback pFunction,
                                 LPVOID pData) {
  if (pCubeTexture == nullptr || pFunction == nullptr) return D3DERR_INVALIDCALL;
  const UINT levels = pCubeTexture->GetLevelCount();
  D3DSURFACE_DESC top{};
  HRESULT hr = pCubeTexture->GetLevelDesc(0, &top);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = CheckFillFormat(top.Format))) return hr;
  FillRow row;
  if (FAILED(hr = row.Allocate(top.Width))) return hr;

  for (UINT level = 0; level < levels; ++level) {
    D3DSURFACE_DESC desc{};
    if (FAILED(hr = pCubeTexture->GetLevelDesc(level, &desc))) return hr;
    for (UINT face = D3DCUBEMAP_FACE_POSITIVE_X; face <= D3DCUBEMAP_FACE_NEGATIVE_Z; ++face) {
      const auto cubeFace = static_cast<D3DCUBEMAP_FACES>(face);
      ComPtr<IDirect3DSurface9> surface;
      if (FAILED(hr = pCubeTexture->GetCubeMapSurface(cubeFace, level, surface.GetAddressOf()))) return hr;
      const CubeFaceTexels texels(cubeFace, desc.Width);
      row.SetColumns(texels, desc.Width);
      const DWORD lockFlags = level == 0 && face == 0 ? SURFACE_LOCK_DISCARD_OK : 0;
      hr = FillLevel<SurfaceLock>(surface.Get(), lockFlags, row, [&](UINT y, UINT, UINT width) {
        const float v = texels.Row(y);
        for (UINT x = 0; x < width; ++x) {
          const UtVector3 position = texels.Direction(row.columns[x], v);
          const UtVector3 size = texels.size;
          pFunction(row.At(x), &position, &size, pData);
        }
      });
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

HRESULT WINAPI UtFillVolumeTexture(IDirect3DVolumeTexture9* pVolumeTexture, UtFill3DCallback pFunction,
                                   LPVOID pData) {
  if (pVolumeTexture == nullptr || pFunction == nullptr) return D3DERR_INVALIDCALL;
  const UINT levels = pVolumeTexture->GetLevelCount();
  D3DVOLUME_DESC top{};
  HRESULT hr = pVolumeTexture->GetLevelDesc(0, &top);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = CheckFillFormat(top.Format))) return hr;
  FillRow row;
  if (FAILED(hr = row.Allocate(top.Width))) return hr;

  for (UINT level = 0; level < levels; ++level) {
    D3DVOLUME_DESC desc{};
    if (FAILED(hr = pVolumeTexture->GetLevelDesc(level, &desc))) return hr;
    ComPtr<IDirect3DVolume9> volume;
    if (FAILED(hr = pVolumeTexture->GetVolumeLevel(level, volume.GetAddressOf()))) return hr;
    const VolumeTexels texels(desc.Width, desc.Height, desc.Depth);
    row.SetColumns(texels, desc.Width);
    hr = FillLevel<VolumeLock>(
        volume.Get(), level == 0 ? SURFACE_LOCK_DISCARD_OK : 0, row, [&](UINT y, UINT z, UINT width) {
          const float v = texels.Row(y);
          const float w = texels.Slice(z);
          for (UINT x = 0; x < width; ++x) {
            const UtVector3 position(row.columns[x], v, w);
            const UtVector3 size = texels.size;
            pFunction(row.At(x), &position, &size, pData);
          }
        });
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
