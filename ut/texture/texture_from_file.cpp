// CreateTextureFromFileInMemoryCore: decode, settle the request, create, fill, hand over.
#include "ut/texture/texture_from_file.h"

#include <utility>

#include "ut/image/decoded_image.h"
#include "ut/texture/texture_plan.h"
#include "ut/texture/top_level_destination.h"
#include "ut_surface.h"
#include "win32/com_ptr.h"

namespace {

// The settings that every level conversion of one call shares.
struct LevelSource {
  const PALETTEENTRY* destPalette;
  const PALETTEENTRY* workingPalette;
  DWORD filter;
  D3DCOLOR colorKey;
};

// Converts the whole of `record` into level `level` of face `face` of `texture`.
HRESULT FillLevel(IDirect3DBaseTexture9* texture, D3DRESOURCETYPE type, UINT face, UINT level,
                  const DecodedImage& record, const LevelSource& s) {
  HRESULT hr;
  if (type == D3DRTYPE_VOLUMETEXTURE) {
    ComPtr<IDirect3DVolume9> volume;
    hr = static_cast<IDirect3DVolumeTexture9*>(texture)->GetVolumeLevel(level,
                                                                        volume.GetAddressOf());
    if (FAILED(hr)) return hr;
    return UtLoadVolumeFromMemory(volume.Get(), s.destPalette, nullptr, record.pixels,
                                  record.format, record.rowPitch, record.slicePitch,
                                  s.workingPalette, &record.box, s.filter, s.colorKey);
  }
  ComPtr<IDirect3DSurface9> surface;
  if (type == D3DRTYPE_TEXTURE)
    hr = static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(level, surface.GetAddressOf());
  else
    hr = static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(
        static_cast<D3DCUBEMAP_FACES>(face), level, surface.GetAddressOf());
  if (FAILED(hr)) return hr;
  const RECT sourceRect = {static_cast<LONG>(record.box.Left), static_cast<LONG>(record.box.Top),
                           static_cast<LONG>(record.box.Right),
                           static_cast<LONG>(record.box.Bottom)};
  return UtLoadSurfaceFromMemory(surface.Get(), s.destPalette, nullptr, record.pixels,
                                 record.format, record.rowPitch, s.workingPalette, &sourceRect,
                                 s.filter, s.colorKey);
}

// Fills every face from the file's levels; below them, unless the mip filter builds them,
// every remaining level is resampled directly from the file's smallest level. With
// `topLevelFilled` the first face's top level already holds the file's (decoded into it).
HRESULT FillFromFile(IDirect3DBaseTexture9* texture, D3DRESOURCETYPE type, UINT faces,
                     UINT fileLevels, bool buildByMipFilter, bool topLevelFilled,
                     const DecodedImage& top, const LevelSource& s) {
  const UINT textureLevels = texture->GetLevelCount();
  const DecodedImage* faceTop = &top;
  for (UINT face = 0; face < faces && faceTop; ++face, faceTop = faceTop->nextFace) {
    const DecodedImage* record = faceTop;
    UINT level = 0;
    for (; level < textureLevels && level < fileLevels; ++level) {
      const bool filled = topLevelFilled && face == 0 && level == 0;
      if (HRESULT hr = filled ? S_OK : FillLevel(texture, type, face, level, *record, s); FAILED(hr))
        return hr;
      // A face with fewer levels than the first keeps converting from its smallest one.
      if (level + 1 < fileLevels && record->nextLevel) record = record->nextLevel;
    }
    if (buildByMipFilter) continue;
    for (; level < textureLevels; ++level)
      if (HRESULT hr = FillLevel(texture, type, face, level, *record, s); FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT CreateTextureFromFileInMemoryCore(IDirect3DDevice9* device, const void* data, UINT size,
                                          UINT width, UINT height, UINT depth, UINT mipLevels,
                                          DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                          DWORD mipFilter, D3DCOLOR colorKey, UtImageInfo* srcInfo,
                                          PALETTEENTRY* palette, D3DRESOURCETYPE resourceType,
                                          IDirect3DBaseTexture9** texture) {
  if (device == nullptr || data == nullptr || texture == nullptr || size == 0)
    return D3DERR_INVALIDCALL;
  if (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_VOLUMETEXTURE &&
      resourceType != D3DRTYPE_CUBETEXTURE)
    return D3DERR_INVALIDCALL;

  const TextureSettings settings{device, width,     height,    depth,    mipLevels, usage,       format,
                                 pool,   filter,    mipFilter, colorKey, palette,   resourceType};
  // Declared before the image, whose pixels may be the locked top level: unlocked after it.
  TopLevelDestination topLevel(settings);
  DecodedImage image;
  HRESULT hr = image.Load(data, size, srcInfo, TRUE, &topLevel);
  if (FAILED(hr)) return hr;

  TexturePlan plan{};
  CreatedTextures textures;
  bool topLevelFilled = false;
  UINT filteredFrom = 0;  // the level the mip filter starts from
  if (topLevel.Settled(image)) {
    // Negotiated, and created if that succeeded, while the file was decoded.
    plan = topLevel.plan;
    WritePaletteOutput(settings, plan);
    if (FAILED(topLevel.result)) return topLevel.result;
    textures = std::move(topLevel.textures);
    topLevelFilled = topLevel.Filled(image);
    if (topLevel.NextLevelFilled(image)) filteredFrom = 1;
    topLevel.Unlock();
  } else {
    topLevel.Abandon();
    hr = PlanTexture(settings, image, plan);
    if (FAILED(hr)) return hr;
    if (plan.relabel != D3DFMT_UNKNOWN) {
      // Every level and face shares the file's palette, so all of them change together.
      for (DecodedImage* f = &image; f; f = f->nextFace)
        for (DecodedImage* l = f; l; l = l->nextLevel)
          if (l->format == D3DFMT_P8) l->format = plan.relabel;
    }
    WritePaletteOutput(settings, plan);
    hr = NegotiateAndCreate(settings, plan, textures);
    if (FAILED(hr)) return hr;
  }
  IDirect3DBaseTexture9* target = textures.Target();

  const LevelSource source{palette, plan.working.data(), plan.filter, plan.colorKey};
  hr = FillFromFile(target, resourceType, plan.faces, plan.fileLevels, plan.buildByMipFilter,
                    topLevelFilled, image, source);
  if (FAILED(hr)) return hr;
  // The texture holds the file's pixels now; giving them back before the mip levels are built
  // keeps the call's peak memory near the texture's own size.
  image.ReleaseContents();

  if (plan.buildByMipFilter && plan.fileLevels < target->GetLevelCount()) {
    // Level 1 may have been built from the top level while it was decoded.
    if (filteredFrom < plan.fileLevels - 1) filteredFrom = plan.fileLevels - 1;
    hr = UtFilterTexture(target, plan.working.data(), filteredFrom, plan.mipFilter);
    if (FAILED(hr)) return hr;
  }
  if (textures.staging) {
    hr = device->UpdateTexture(textures.staging.Get(), textures.texture.Get());
    if (FAILED(hr)) return hr;
  }
  *texture = textures.texture.Detach();
  return S_OK;
}
