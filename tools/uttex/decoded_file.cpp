#include "decoded_file.h"

#include "image_file.h"

namespace uttex {
namespace {

// Whether a texture of the format the file reports holds its pixels exactly as the library
// reads them. Not for palettes (expanded on the way), nor for PNG's R8G8B8 and A8L8: 16-bit
// RGB and grey-with-alpha images are read at 16 bits but reported as those (and can't be told
// from 8-bit ones by their description). Only the common image files are taken; the others
// (DDS with its levels, faces and slices, HDR, PFM) cost little to read twice or have no
// colour levels by default.
bool ReadsExactly(const UtImageInfo& info) {
  if (info.ResourceType != D3DRTYPE_TEXTURE || info.MipLevels != 1 || info.Depth > 1)
    return false;
  switch (info.ImageFileFormat) {
    case UT_IFF_BMP:
    case UT_IFF_DIB:
    case UT_IFF_JPG:
    case UT_IFF_TGA:
    case UT_IFF_PPM:
      break;
    case UT_IFF_PNG:
      if (info.Format == D3DFMT_R8G8B8 || info.Format == D3DFMT_A8L8) return false;
      break;
    default:
      return false;
  }
  return info.Format != D3DFMT_P8 && info.Format != D3DFMT_A8P8;
}

HRESULT TopSurface(IDirect3DBaseTexture9* texture, IDirect3DSurface9** surface) {
  return static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(0, surface);
}

}  // namespace

HRESULT LoadTopFromDecoded(IDirect3DTexture9* decoded, IDirect3DBaseTexture9* working,
                           DWORD filter, D3DCOLOR color_key) {
  Ref<IDirect3DSurface9> source, destination;
  HRESULT hr = TopSurface(decoded, source.out());
  if (SUCCEEDED(hr)) hr = TopSurface(working, destination.out());
  if (SUCCEEDED(hr))
    hr = UtLoadSurfaceFromSurface(destination.get(), nullptr, nullptr, source.get(), nullptr,
                                  nullptr, filter, color_key);
  return hr;
}

HRESULT LoadTextureReadingOnce(IDirect3DDevice9* device, const ConvertOptions& o,
                               UtImageInfo* info, IDirect3DBaseTexture9** texture,
                               IDirect3DTexture9** decoded) {
  // Without a format the library picks one that can hold the colour key's transparency; a
  // palette format it replaces, since the file's colours come without a palette to keep.
  if (o.format == D3DFMT_UNKNOWN && o.color_key != 0) return S_FALSE;
  if (o.format == D3DFMT_P8 || o.format == D3DFMT_A8P8) return S_FALSE;
  // Values as stored are the library's own conversion from the start: nothing to read twice.
  const ImageKindOptions& kinds = o.kinds;
  if (kinds.type == ImageType::kLinear && !kinds.premultiply && !kinds.alpha_reference)
    return S_FALSE;
  UtImageInfo header = {};
  if (FAILED(ReadImageInfo(o.input, &header)) || !ReadsExactly(header)) return S_FALSE;

  // The texture the library would make from the file, and what the image kind does with it.
  UINT width = o.width == UT_DEFAULT_NONPOW2 ? header.Width : o.width;
  UINT height = o.height == UT_DEFAULT_NONPOW2 ? header.Height : o.height;
  UINT levels = o.mips;
  D3DFORMAT format = o.format == D3DFMT_UNKNOWN ? header.Format : o.format;
  if (FAILED(UtCheckTextureRequirements(device, &width, &height, &levels, 0, &format,
                                        D3DPOOL_SCRATCH)))
    return S_FALSE;
  const LevelSource source = {header.Format, header.MipLevels,
                              width != header.Width || height != header.Height};
  const KindLevelPlan plan = PlanKindLevels(o, source, format, levels);
  if (!plan.in_floats) return S_FALSE;

  // The file's pixels in a texture of their own format, copied unchanged.
  UtImageInfo read = {};
  Ref<IDirect3DTexture9> image;
  if (FAILED(UtCreateTextureFromFileExA(device, o.input.c_str(), UT_DEFAULT_NONPOW2,
                                        UT_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_SCRATCH, UT_FILTER_NONE, UT_FILTER_NONE, 0,
                                        &read, nullptr, image.out())))
    return S_FALSE;
  D3DSURFACE_DESC desc = {};
  image->GetLevelDesc(0, &desc);
  if (desc.Format != header.Format || desc.Width != header.Width ||
      desc.Height != header.Height)
    return S_FALSE;

  Ref<IDirect3DTexture9> made;
  if (FAILED(UtCreateTexture(device, width, height, levels, 0, format, D3DPOOL_SCRATCH,
                             made.out())))
    return S_FALSE;
  if (plan.first_replaced > 0) {
    // Kept as the library converts the file: from its pixels, with the filter and colour key.
    const DWORD filter = o.filter == UT_DEFAULT ? UT_FILTER_TRIANGLE | UT_FILTER_DITHER : o.filter;
    if (FAILED(LoadTopFromDecoded(image.get(), made.get(), filter, o.color_key))) return S_FALSE;
  }
  *info = read;
  *texture = made.release();
  *decoded = image.release();
  return S_OK;
}

}  // namespace uttex
