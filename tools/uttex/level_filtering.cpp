#include "level_filtering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "names.h"

namespace uttex {
namespace {

// A texel of D3DFMT_A32B32G32R32F as it lies in memory.
struct Texel {
  float r, g, b, a;
};

// The texels of one image of a level: a 2D level, a cube face's level or a volume level.
struct LevelImage {
  BYTE* bits = nullptr;
  UINT width = 0, height = 0, depth = 1;
  INT row_pitch = 0, slice_pitch = 0;

  size_t count() const { return size_t(width) * height * depth; }
  template <typename F>
  void ForEachTexel(F&& f) const {
    for (UINT z = 0; z < depth; ++z) {
      for (UINT y = 0; y < height; ++y) {
        Texel* row = reinterpret_cast<Texel*>(bits + z * slice_pitch + y * row_pitch);
        for (UINT x = 0; x < width; ++x) f(row[x]);
      }
    }
  }
};

UINT FaceCount(IDirect3DBaseTexture9* texture) {
  return texture->GetType() == D3DRTYPE_CUBETEXTURE ? 6 : 1;
}

// Locks image `face` of `level` of a texture of the scratch pool and hands its texels to `f`.
template <typename F>
HRESULT VisitImage(IDirect3DBaseTexture9* texture, UINT level, UINT face, F&& f) {
  LevelImage image;
  if (texture->GetType() == D3DRTYPE_VOLUMETEXTURE) {
    Ref<IDirect3DVolume9> volume;
    HRESULT hr =
        static_cast<IDirect3DVolumeTexture9*>(texture)->GetVolumeLevel(level, volume.out());
    D3DVOLUME_DESC desc = {};
    D3DLOCKED_BOX locked = {};
    if (SUCCEEDED(hr)) hr = volume->GetDesc(&desc);
    if (SUCCEEDED(hr)) hr = volume->LockBox(&locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    image = {static_cast<BYTE*>(locked.pBits), desc.Width, desc.Height, desc.Depth,
             locked.RowPitch, locked.SlicePitch};
    f(image);
    return volume->UnlockBox();
  }
  Ref<IDirect3DSurface9> surface;
  HRESULT hr = texture->GetType() == D3DRTYPE_CUBETEXTURE
                   ? static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(
                         static_cast<D3DCUBEMAP_FACES>(face), level, surface.out())
                   : static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(level,
                                                                                 surface.out());
  D3DSURFACE_DESC desc = {};
  D3DLOCKED_RECT locked = {};
  if (SUCCEEDED(hr)) hr = surface->GetDesc(&desc);
  if (SUCCEEDED(hr)) hr = surface->LockRect(&locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  image = {static_cast<BYTE*>(locked.pBits), desc.Width, desc.Height, 1, locked.Pitch, 0};
  f(image);
  return surface->UnlockRect();
}

// The same for every face of every level in [first, last).
template <typename F>
HRESULT VisitLevels(IDirect3DBaseTexture9* texture, UINT first, UINT last, F&& f) {
  for (UINT level = first; level < last; ++level) {
    for (UINT face = 0; face < FaceCount(texture); ++face) {
      if (const HRESULT hr = VisitImage(texture, level, face, f); FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

// Below this length a vector has no direction worth keeping (opposite normals averaged away,
// or the encoding's middle grey): it becomes the surface's own normal, +z.
constexpr float kShortestNormal = 1.0f / 64;

void Normalize(Texel& t) {
  const float length = std::sqrt(t.r * t.r + t.g * t.g + t.b * t.b);
  if (length < kShortestNormal) {
    t.r = 0, t.g = 0, t.b = 1;
    return;
  }
  t.r /= length, t.g /= length, t.b /= length;
}

// Reads the vectors as the source's format holds them (see image_kinds.h) and normalises them.
void DecodeNormals(const LevelImage& image, bool is_signed, bool has_blue) {
  image.ForEachTexel([&](Texel& t) {
    if (!is_signed) t.r = 2 * t.r - 1, t.g = 2 * t.g - 1, t.b = 2 * t.b - 1;
    if (!has_blue) t.b = std::sqrt(std::max(0.0f, 1 - t.r * t.r - t.g * t.g));
    Normalize(t);
  });
}

// How the library converts between kinds, for one group of channels (red, green and blue, or
// alpha): unsigned values become signed as 2x - 1, signed ones unsigned as (x + 1) / 2, and
// floating point converts unchanged either way. The working texture holds floats, so what the
// library would do between the source's kind and the texture's is done here.
enum class KindStep { kNone, kToSigned, kToUnsigned };

KindStep StepBetween(ValueKind from, ValueKind to, bool alpha) {
  if (from == ValueKind::kFloat || to == ValueKind::kFloat) return KindStep::kNone;
  const bool from_signed = alpha ? from == ValueKind::kSigned : from != ValueKind::kUnsigned;
  const bool to_signed = alpha ? to == ValueKind::kSigned : to != ValueKind::kUnsigned;
  if (from_signed == to_signed) return KindStep::kNone;
  return to_signed ? KindStep::kToSigned : KindStep::kToUnsigned;
}

float Step(float x, KindStep step) {
  switch (step) {
    case KindStep::kToSigned:
      return 2 * x - 1;
    case KindStep::kToUnsigned:
      return (x + 1) * 0.5f;
    default:
      return x;
  }
}

void ConvertKind(const LevelImage& image, KindStep color, KindStep alpha) {
  image.ForEachTexel([&](Texel& t) {
    t.r = Step(t.r, color), t.g = Step(t.g, color), t.b = Step(t.b, color);
    t.a = Step(t.a, alpha);
  });
}

void Premultiply(const LevelImage& image) {
  image.ForEachTexel([](Texel& t) { t.r *= t.a, t.g *= t.a, t.b *= t.a; });
}

void Unpremultiply(const LevelImage& image) {
  image.ForEachTexel([](Texel& t) {
    if (t.a > 0)
      t.r /= t.a, t.g /= t.a, t.b /= t.a;
    else
      t.r = t.g = t.b = 0;  // no colour is left to recover where nothing shows
  });
}

// An alpha passes the test when it is at or above the reference; a little slack keeps texels
// stored exactly at the reference passing whatever the rounding of their float value.
constexpr float kAlphaSlack = 1e-5f;

size_t CountPassing(const LevelImage& image, float reference) {
  size_t passing = 0;
  image.ForEachTexel([&](Texel& t) { passing += t.a >= reference - kAlphaSlack; });
  return passing;
}

// Scales the level's alpha so that the share of texels that pass comes as near `coverage` as
// the level's alphas allow. Exactly k texels pass for any scale from reference / A[k-1] up to
// (not including) reference / A[k], A sorted from the largest down; the search over the sorted
// alphas picks the reachable k nearest the goal and takes the middle of its range, so that the
// rounding of the stored alpha does not move a texel across the reference.
void KeepCoverage(const LevelImage& image, float reference, double coverage) {
  std::vector<float> alphas;
  alphas.reserve(image.count());
  image.ForEachTexel([&](Texel& t) { alphas.push_back(std::max(0.0f, t.a)); });
  std::sort(alphas.begin(), alphas.end(), std::greater<float>());
  const size_t n = alphas.size();
  const double goal = coverage * double(n);
  // k texels can be made to pass when the k-th largest alpha differs from the next one and is
  // not 0 (no scale lifts a transparent texel).
  auto reachable = [&](size_t k) {
    return k == 0 || (alphas[k - 1] > 0 && (k == n || alphas[k - 1] > alphas[k]));
  };
  size_t best = 0;
  for (size_t k = 1; k <= n; ++k) {
    if (reachable(k) && std::fabs(double(k) - goal) < std::fabs(double(best) - goal)) best = k;
  }
  if (CountPassing(image, reference) == best) return;
  double scale = 1;
  if (best == 0) {
    scale = 0.5 * reference / alphas[0];  // alphas[0] > 0, else nothing passed already
  } else {
    const double low = reference / alphas[best - 1];
    const double high = best < n && alphas[best] > 0 ? reference / alphas[best] : 2 * low;
    scale = 0.5 * (low + high);
  }
  image.ForEachTexel(
      [&](Texel& t) { t.a = static_cast<float>(std::min(1.0, std::max(0.0f, t.a) * scale)); });
}

D3DFORMAT FormatOf(IDirect3DBaseTexture9* texture) {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  UINT width = 0, height = 0;
  TopLevel(texture, &format, &width, &height);
  return format;
}

// Converts every face of level `from` of the working texture into level `level` of `texture`.
HRESULT StoreLevel(IDirect3DBaseTexture9* working, UINT from, IDirect3DBaseTexture9* texture,
                   UINT level, DWORD filter) {
  const D3DRESOURCETYPE type = texture->GetType();
  if (type == D3DRTYPE_VOLUMETEXTURE) {
    Ref<IDirect3DVolume9> source, destination;
    HRESULT hr =
        static_cast<IDirect3DVolumeTexture9*>(working)->GetVolumeLevel(from, source.out());
    if (SUCCEEDED(hr))
      hr = static_cast<IDirect3DVolumeTexture9*>(texture)->GetVolumeLevel(level,
                                                                           destination.out());
    if (SUCCEEDED(hr))
      hr = UtLoadVolumeFromVolume(destination.get(), nullptr, nullptr, source.get(), nullptr,
                                  nullptr, filter, 0);
    return hr;
  }
  for (UINT face = 0; face < FaceCount(texture); ++face) {
    Ref<IDirect3DSurface9> source, destination;
    HRESULT hr = S_OK;
    if (type == D3DRTYPE_CUBETEXTURE) {
      const auto f = static_cast<D3DCUBEMAP_FACES>(face);
      hr = static_cast<IDirect3DCubeTexture9*>(working)->GetCubeMapSurface(f, from, source.out());
      if (SUCCEEDED(hr))
        hr = static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(f, level,
                                                                             destination.out());
    } else {
      hr = static_cast<IDirect3DTexture9*>(working)->GetSurfaceLevel(from, source.out());
      if (SUCCEEDED(hr))
        hr = static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(level, destination.out());
    }
    if (SUCCEEDED(hr))
      hr = UtLoadSurfaceFromSurface(destination.get(), nullptr, nullptr, source.get(), nullptr,
                                    nullptr, filter, 0);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// As the library's mip filtering decides its default filter.
bool SidesArePowersOfTwo(IDirect3DBaseTexture9* texture) {
  UINT width = 0, height = 0, depth = 1;
  if (texture->GetType() == D3DRTYPE_VOLUMETEXTURE) {
    D3DVOLUME_DESC desc = {};
    static_cast<IDirect3DVolumeTexture9*>(texture)->GetLevelDesc(0, &desc);
    width = desc.Width, height = desc.Height, depth = desc.Depth;
  } else {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    TopLevel(texture, &format, &width, &height);
  }
  const auto power_of_two = [](UINT x) { return (x & (x - 1)) == 0; };
  return power_of_two(width) && power_of_two(height) && power_of_two(depth);
}

constexpr DWORD kDitherBits = UT_FILTER_DITHER | UT_FILTER_DITHER_DIFFUSION;

}  // namespace

HRESULT CreateWorkingTexture(IDirect3DBaseTexture9* texture, IDirect3DBaseTexture9** working,
                             UINT first) {
  if (first >= texture->GetLevelCount()) return D3DERR_INVALIDCALL;
  IDirect3DDevice9* device = nullptr;
  HRESULT hr = texture->GetDevice(&device);
  if (FAILED(hr)) return hr;
  const UINT levels = texture->GetLevelCount() - first;
  switch (texture->GetType()) {
    case D3DRTYPE_CUBETEXTURE: {
      D3DSURFACE_DESC desc = {};
      static_cast<IDirect3DCubeTexture9*>(texture)->GetLevelDesc(first, &desc);
      IDirect3DCubeTexture9* cube = nullptr;
      hr = UtCreateCubeTexture(device, desc.Width, levels, 0, D3DFMT_A32B32G32R32F,
                               D3DPOOL_SCRATCH, &cube);
      if (SUCCEEDED(hr)) *working = cube;
      break;
    }
    case D3DRTYPE_VOLUMETEXTURE: {
      D3DVOLUME_DESC desc = {};
      static_cast<IDirect3DVolumeTexture9*>(texture)->GetLevelDesc(first, &desc);
      IDirect3DVolumeTexture9* volume = nullptr;
      hr = UtCreateVolumeTexture(device, desc.Width, desc.Height, desc.Depth, levels, 0,
                                 D3DFMT_A32B32G32R32F, D3DPOOL_SCRATCH, &volume);
      if (SUCCEEDED(hr)) *working = volume;
      break;
    }
    default: {
      D3DSURFACE_DESC desc = {};
      static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(first, &desc);
      IDirect3DTexture9* flat = nullptr;
      hr = UtCreateTexture(device, desc.Width, desc.Height, levels, 0, D3DFMT_A32B32G32R32F,
                           D3DPOOL_SCRATCH, &flat);
      if (SUCCEEDED(hr)) *working = flat;
      break;
    }
  }
  device->Release();
  return hr;
}

namespace {

// The image kind as it applies to one texture made from one source.
struct ResolvedKind {
  ImageType type = ImageType::kLinear;
  ValueKind source_kind = ValueKind::kUnsigned, texture_kind = ValueKind::kUnsigned;
  UINT levels = 1, source_levels = 1;
  bool in_floats = false;
  UINT first_replaced = 0;
};

ResolvedKind Resolve(const ConvertOptions& o, const LevelSource& source, D3DFORMAT format,
                     UINT levels) {
  const ImageKindOptions& kinds = o.kinds;
  ResolvedKind r;
  r.source_kind = ValueKindOf(source.format);
  r.texture_kind = ValueKindOf(format);
  r.type = ResolveImageType(kinds.type, source.format);
  // Signed formats store no gamma: colours in them are filtered as stored.
  if (r.type == ImageType::kColor &&
      (r.texture_kind == ValueKind::kSigned || r.texture_kind == ValueKind::kSignedRgb))
    r.type = ImageType::kLinear;
  const bool normal = r.type == ImageType::kNormal;
  r.levels = levels;
  r.source_levels = std::clamp(source.levels, 1u, levels);
  // Values as stored, or every level taken as it is stored in the source: the library's own
  // conversion and mip filtering make the levels.
  r.in_floats = NeedsWorkingTexture(r.type, kinds) &&
                !(levels == r.source_levels && !source.resized && !normal &&
                  (!kinds.alpha_reference || levels == 1));
  // The source's own levels, converted by the library as they are stored, stay unless they
  // were resampled or their values were changed here.
  r.first_replaced = source.resized || normal ? 0 : r.source_levels;
  if (kinds.alpha_reference) r.first_replaced = std::min(r.first_replaced, 1u);
  return r;
}

}  // namespace

KindLevelPlan PlanKindLevels(const ConvertOptions& o, const LevelSource& source,
                             D3DFORMAT format, UINT levels) {
  const ResolvedKind r = Resolve(o, source, format, levels);
  return {r.in_floats, r.in_floats ? r.first_replaced : levels};
}

bool MakeKindLevels(const char* command, const ConvertOptions& o, const LevelSource& source,
                    IDirect3DBaseTexture9* texture, const LoadWorkingTexture& load,
                    const LoadWorkingTop& load_top) {
  const ImageKindOptions& kinds = o.kinds;
  const ResolvedKind r = Resolve(o, source, FormatOf(texture), texture->GetLevelCount());
  const bool color = r.type == ImageType::kColor, normal = r.type == ImageType::kNormal;
  const UINT levels = r.levels, source_levels = r.source_levels;
  DWORD mip_filter = o.mip_filter == UT_DEFAULT ? source.default_mip_filter : o.mip_filter;
  if (!r.in_floats) {
    if (source.lower_levels_made || levels == source_levels) return true;
    const HRESULT hr = UtFilterTexture(texture, nullptr, source_levels - 1, mip_filter);
    if (FAILED(hr))
      std::fprintf(Messages(), "uttex %s: can't make the mip levels (%s)\n", command,
                   ResultName(hr).c_str());
    return SUCCEEDED(hr);
  }

  // Colours are read into linear light: the source's gamma is decoded on the way in and
  // encoded again on the way out, so that resampling and averaging weigh light, not codes.
  const DWORD filter = o.filter == UT_DEFAULT ? UT_FILTER_TRIANGLE | UT_FILTER_DITHER : o.filter;
  if (mip_filter == UT_DEFAULT)
    mip_filter =
        SidesArePowersOfTwo(texture) ? UT_FILTER_BOX : UT_FILTER_TRIANGLE | UT_FILTER_DITHER;
  // The levels below the source's are filtered from its last one, in floats: no gamma and no
  // dithering (neither would be right in linear light).
  const DWORD chain_filter = mip_filter & ~(UT_FILTER_SRGB | kDitherBits);
  const DWORD gamma_in = color ? UT_FILTER_SRGB_IN : 0;
  const DWORD gamma_out = color ? UT_FILTER_SRGB_OUT : 0;
  const UINT first = r.first_replaced;
  // When the top level is kept and nothing is done to it in floats, it serves only as the
  // source of level 1. A box or point mip filter makes each level from the one above alone, so
  // level 1 is then resampled from the source directly (decoded on the way, as the top level
  // would have been): the working texture starts at level 1 and the top is never held in
  // floats. A volume's slices are loaded one by one, so its depth can't be halved that way.
  const DWORD chain_type = chain_filter & 0xFF;
  const bool cube = texture->GetType() == D3DRTYPE_CUBETEXTURE;
  const UINT base = load_top && first == 1 && source_levels == 1 && !normal &&
                            !kinds.premultiply && !kinds.alpha_reference &&
                            texture->GetType() != D3DRTYPE_VOLUMETEXTURE &&
                            (chain_type == UT_FILTER_BOX || chain_type == UT_FILTER_POINT)
                        ? 1
                        : 0;
  Ref<IDirect3DBaseTexture9> working;
  HRESULT hr = S_OK;
  if (load_top) {
    // The library's mip filtering mirrors at a cube face's edges; so does the load of level 1.
    const DWORD top_filter =
        base ? chain_filter | (cube ? UT_FILTER_MIRROR : 0) : filter & ~UT_FILTER_SRGB;
    hr = CreateWorkingTexture(texture, working.out(), base);
    if (SUCCEEDED(hr)) hr = load_top(top_filter | gamma_in, working.get());
  } else {
    hr = load((filter & ~UT_FILTER_SRGB) | gamma_in, working.out());
  }
  const char* step = "read the image into the working texture";
  auto done = [&](HRESULT result, const char* what) {
    hr = result, step = what;
    return SUCCEEDED(hr);
  };

  // From here on, level L of the texture is level L - base of the working texture.
  const UINT working_levels = levels - base;
  const bool is_signed = r.source_kind != ValueKind::kUnsigned;
  const bool has_blue = StoresBlue(source.format);
  if (SUCCEEDED(hr) && normal)
    done(VisitLevels(working.get(), 0, source_levels,
                     [&](const LevelImage& image) { DecodeNormals(image, is_signed, has_blue); }),
         "read the normal vectors");
  if (SUCCEEDED(hr) && kinds.premultiply)
    done(VisitLevels(working.get(), 0, source_levels, Premultiply), "premultiply alpha");
  if (SUCCEEDED(hr) && levels > source_levels)
    done(UtFilterTexture(working.get(), nullptr, source_levels - 1 - base, chain_filter),
         "make the mip levels");
  if (SUCCEEDED(hr) && kinds.premultiply)
    done(VisitLevels(working.get(), 0, working_levels, Unpremultiply), "unpremultiply alpha");
  if (SUCCEEDED(hr) && normal)
    done(VisitLevels(working.get(), source_levels, levels,
                     [](const LevelImage& image) { image.ForEachTexel(Normalize); }),
         "renormalise the normal vectors");
  if (SUCCEEDED(hr) && kinds.alpha_reference) {
    const float reference = *kinds.alpha_reference;
    for (UINT face = 0; face < FaceCount(texture) && SUCCEEDED(hr); ++face) {
      double coverage = 0;
      done(VisitImage(working.get(), 0, face,
                      [&](const LevelImage& image) {
                        coverage = double(CountPassing(image, reference)) / image.count();
                      }),
           "measure the alpha coverage");
      for (UINT level = 1; level < levels && SUCCEEDED(hr); ++level) {
        done(VisitImage(working.get(), level, face,
                        [&](const LevelImage& image) { KeepCoverage(image, reference, coverage); }),
             "keep the alpha coverage");
      }
    }
  }
  // Normal vectors are signed whatever the source's kind.
  const KindStep color_step =
      StepBetween(normal ? ValueKind::kSigned : r.source_kind, r.texture_kind, false);
  const KindStep alpha_step = StepBetween(r.source_kind, r.texture_kind, true);
  if (SUCCEEDED(hr) && (color_step != KindStep::kNone || alpha_step != KindStep::kNone))
    done(VisitLevels(working.get(), 0, working_levels,
                     [&](const LevelImage& image) { ConvertKind(image, color_step, alpha_step); }),
         "convert the values into the texture's kind");

  for (UINT level = first; level < levels && SUCCEEDED(hr); ++level) {
    const DWORD dither = (level < source_levels ? filter : mip_filter) & kDitherBits;
    done(StoreLevel(working.get(), level - base, texture, level,
                    UT_FILTER_POINT | dither | gamma_out),
         "convert the working levels into the texture");
  }
  if (FAILED(hr)) {
    const std::string name = o.input.empty() ? "" : "'" + o.input + "': ";
    std::fprintf(Messages(), "uttex %s: %scan't %s (%s)\n", command, name.c_str(), step,
                 ResultName(hr).c_str());
    return false;
  }
  return true;
}

}  // namespace uttex
