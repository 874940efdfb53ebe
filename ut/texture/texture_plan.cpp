// Settling a texture-from-file request: the file's sizes, the default filters, the working
// palette and the format, then the device's word on them, then creation.
#include "ut/texture/texture_plan.h"

#include "ut/image/decoded_image.h"
#include "ut/pixel/format_match.h"
#include "ut/pixel/pixel_format.h"
#include "ut/pixel/private_formats.h"
#include "ut/texture/texture_requirements.h"
#include "ut_defaults.h"
#include "ut_surface.h"

namespace {

// UT_DEFAULT and 0 round the file's size up to a power of two; UT_DEFAULT_NONPOW2 keeps it.
UINT SettleSize(UINT asked, UINT fileValue) {
  // A size the caller gives is kept as asked, so only UT_DEFAULT and 0 are rounded, and
  // UT_DEFAULT_NONPOW2 always takes the file's value exactly.
  if (asked == UT_DEFAULT_NONPOW2) return fileValue;
  if (asked != UT_DEFAULT && asked != 0) return asked;
  // Without this, doubling past the top bit would wrap to 0 and the loop below would never end.
  if (fileValue >= 0x80000000u) return fileValue;  // no power of two above it fits
  // Doubles from 1 until the file's value is reached: 300 gives 512, 256 stays 256, and a file
  // value of 0 gives 1.
  UINT size = 1;
  while (size < fileValue) size <<= 1;
  return size;
}

// Counts the top record and each one chained after it through nextLevel, so the result is at least
// 1.
UINT CountLevels(const DecodedImage& top) {
  UINT count = 1;
  for (const DecodedImage* r = top.nextLevel; r; r = r->nextLevel) ++count;
  return count;
}

// Counts along nextFace in the same way; PlanTexture accepts a cube only when this gives 6.
UINT CountFaces(const DecodedImage& top) {
  UINT count = 1;
  for (const DecodedImage* r = top.nextFace; r; r = r->nextFace) ++count;
  return count;
}

// A colour key needs an alpha channel: the nearest catalogued format with one.
D3DFORMAT FormatForColorKey(D3DFORMAT fileFormat, DWORD usage, D3DRESOURCETYPE resourceType) {
  const PixelFormatInfo* info = GetPixelFormatInfo(fileFormat);
  const bool keyable = info->family == FAMILY_COLOR || info->family == FAMILY_PALETTE ||
                       info->family == FAMILY_LUMINANCE;
  // Keeps the file's format when it is uncatalogued, outside the colour, palette and luminance
  // families, or already has alpha bits.
  if (info->format == D3DFMT_UNKNOWN || !keyable || info->alphaBits != 0) return fileFormat;
  // Searches with a copy of the file's channel layout, its format cleared and one alpha bit added,
  // so the nearest format with alpha is found.
  PixelFormatInfo desired = *info;
  desired.format = D3DFMT_UNKNOWN;
  desired.alphaBits = 1;
  const D3DFORMAT keyed = FindClosestDeviceFormat(nullptr, usage, resourceType, desired);
  // When no format fits, the file's format is kept and the key still gets no alpha channel.
  return keyed == D3DFMT_UNKNOWN ? fileFormat : keyed;
}

// Any type other than a 2D or volume texture is created as a cube, with width as its edge length.
HRESULT CreateKind(IDirect3DDevice9* device, const TextureRequest& r, DWORD usage, D3DPOOL pool,
                   ComPtr<IDirect3DBaseTexture9>& out) {
  HRESULT hr;
  if (r.type == D3DRTYPE_TEXTURE) {
    IDirect3DTexture9* t = nullptr;
    hr = device->CreateTexture(r.width, r.height, r.mipLevels, usage, r.format, pool, &t, nullptr);
    out.Attach(t);
  } else if (r.type == D3DRTYPE_VOLUMETEXTURE) {
    IDirect3DVolumeTexture9* t = nullptr;
    hr = device->CreateVolumeTexture(r.width, r.height, r.depth, r.mipLevels, usage, r.format, pool,
                                     &t, nullptr);
    out.Attach(t);
  } else {
    IDirect3DCubeTexture9* t = nullptr;
    hr = device->CreateCubeTexture(r.width, r.mipLevels, usage, r.format, pool, &t, nullptr);
    out.Attach(t);
  }
  // On failure the output is cleared, so the caller finds no texture to release or use.
  if (FAILED(hr)) out.Reset();
  return hr;
}

}  // namespace

HRESULT PlanTexture(const TextureSettings& s, const DecodedImage& image, TexturePlan& plan) {
  plan.fileLevels = CountLevels(image);
  plan.faces = 1;
  if (s.type == D3DRTYPE_CUBETEXTURE) {
    plan.faces = CountFaces(image);
    // The fields counted so far stay in the plan when the face count is wrong.
    if (plan.faces != 6) return E_FAIL;
  }

  TextureRequest& r = plan.request;
  r.type = s.type;
  r.width = SettleSize(s.width, image.width);
  r.height = SettleSize(s.height, image.height);
  r.depth = SettleSize(s.depth, image.depth);
  // The level count is passed through unsettled; negotiation with the device decides it.
  r.mipLevels = s.mipLevels;

  plan.filter = s.filter == UT_DEFAULT ? (UT_FILTER_TRIANGLE | UT_FILTER_DITHER) : s.filter;
  plan.mipFilter = s.mipFilter == UT_DEFAULT ? UT_FILTER_BOX : s.mipFilter;
  if (s.type == D3DRTYPE_CUBETEXTURE) {
    plan.filter |= UT_FILTER_MIRROR;
    plan.mipFilter |= UT_FILTER_MIRROR;
  }
  // The low byte holds the filter type. With both filters left at UT_DEFAULT, the filter's type is
  // triangle and the mip filter's is box, so this is true.
  plan.buildByMipFilter = (plan.filter & 0xFF) == UT_FILTER_NONE ||
                          (plan.mipFilter & 0xFF) == UT_FILTER_POINT ||
                          (plan.mipFilter & 0xFF) == UT_FILTER_BOX;

  // With a palette, keying happens in the palette alone.
  plan.colorKey = s.colorKey;
  plan.filePalettized = image.palette != nullptr;
  plan.relabel = D3DFMT_UNKNOWN;
  D3DFORMAT fileFormat = image.format;
  if (plan.filePalettized) {
    // The colour key is folded into the palette and then cleared, so it is not applied a second
    // time to the pixels.
    plan.working = KeyedPalette(image.palette, s.colorKey);
    plan.colorKey = 0;
    // A P8 file whose palette is a grey or R3G3B2 ramp is read directly as L8 or R3G3B2, unless
    // the caller asked for P8.
    if (s.format != D3DFMT_P8 && image.format == D3DFMT_P8) {
      if (IsGreyRamp(plan.working))
        plan.relabel = D3DFMT_L8;
      else if (IsR3G3B2Ramp(plan.working))
        plan.relabel = D3DFMT_R3G3B2;
      // The relabelled format only feeds the choice of format below.
      if (plan.relabel != D3DFMT_UNKNOWN) fileFormat = plan.relabel;
    }
  } else {
    plan.working = OpaqueWhitePalette();
  }

  D3DFORMAT format = s.format;
  if (format == D3DFMT_UNKNOWN) {
    D3DFORMAT f = fileFormat;
    // Only a key left uncleared after the palette step asks for a format with alpha.
    if (plan.colorKey != 0) f = FormatForColorKey(f, s.usage, s.type);
    format = ToPublicFormat(f);
    // Outside the scratch pool, 24-bit RGB is widened to X8R8G8B8.
    if (s.pool != D3DPOOL_SCRATCH && format == D3DFMT_R8G8B8) format = D3DFMT_X8R8G8B8;
  }
  // A palettized format is replaced by A8R8G8B8, or by X8R8G8B8 for P8 when the working palette
  // has no translucent entry, unless the caller takes the palette back and the file has one.
  if (s.palette == nullptr || !plan.filePalettized) {
    if (format == D3DFMT_A8P8)
      format = D3DFMT_A8R8G8B8;
    else if (format == D3DFMT_P8)
      format = HasTranslucentEntry(plan.working) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  }
  r.format = format;

  // The staging copy is used only for a default-pool texture that is not dynamic.
  plan.stage = s.pool == D3DPOOL_DEFAULT && (s.usage & D3DUSAGE_DYNAMIC) == 0;
  return S_OK;
}

void WritePaletteOutput(const TextureSettings& s, const TexturePlan& plan) {
  if (!s.palette) return;
  // The caller's array must hold as many entries as the working palette.
  for (size_t i = 0; i < plan.working.size(); ++i) s.palette[i] = plan.working[i];
}

HRESULT NegotiateRequest(const TextureSettings& s, TexturePlan& plan) {
  TextureRequest& r = plan.request;
  // The device may rewrite the sizes, the level count and the format in place.
  return NegotiateTextureRequirements(s.device, &r.width, &r.height, &r.depth, &r.mipLevels,
                                      s.usage, &r.format, s.pool, s.type);
}

HRESULT CreateTextures(const TextureSettings& s, const TexturePlan& plan,
                       CreatedTextures& textures) {
  HRESULT hr = CreateKind(s.device, plan.request, CreationUsage(s.usage), s.pool, textures.texture);
  // When the main texture fails, no staging texture is attempted.
  if (FAILED(hr)) return hr;
  if (plan.stage) {
    // A texture that builds its own sublevels takes only the top level from the staging copy.
    TextureRequest stagingRequest = plan.request;
    // Example: with AUTOGENMIPMAP and 9 levels asked, the staging texture has 1 level.
    if (s.usage & D3DUSAGE_AUTOGENMIPMAP) stagingRequest.mipLevels = 1;
    hr = CreateKind(s.device, stagingRequest, 0, D3DPOOL_SYSTEMMEM, textures.staging);
  }
  // When the staging creation fails, its result is returned while textures.texture stays created.
  return hr;
}

HRESULT NegotiateAndCreate(const TextureSettings& s, TexturePlan& plan, CreatedTextures& textures) {
  const HRESULT hr = NegotiateRequest(s, plan);
  // Creation runs only after negotiation has succeeded, and it uses the negotiated request.
  return FAILED(hr) ? hr : CreateTextures(s, plan, textures);
}
