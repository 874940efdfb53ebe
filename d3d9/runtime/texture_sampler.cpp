/*
 * Turns the texture bound to stage 0 and sampler 0's states into a SamplerSetup for one draw. It
 * sorts the format into a texel kind and rejects formats, filters, address modes and sRGB reads it
 * can't serve, with a debug message. Stale automatic mipmaps are regenerated first,
 * block-compressed levels are decoded into one buffer the setup owns, and each level's bits, pitch
 * and size are recorded. It ends by deriving the base and last levels and whether sampling depends
 * on the level of detail at all.
 */
#include "d3d9/runtime/texture_sampler.h"

#include <algorithm>
#include <bit>
#include <new>

#include "d3d9/runtime/block_texels.h"
#include "d3d9/runtime/debug_log.h"
#include "d3d9/runtime/texture_store.h"

namespace d3d9rt {
namespace {

// Min and mag filters as this sampler carries them out. NONE is no filter to the hardware,
// which reads the nearest texel; anisotropic filtering of an isotropic footprint is linear.
bool SettleFilter(DWORD filter, DWORD* out) {
  // Values outside these four return false, and the caller reports the error.
  switch (filter) {
    case D3DTEXF_NONE:
    case D3DTEXF_POINT:
      *out = D3DTEXF_POINT;
      return true;
    case D3DTEXF_LINEAR:
    case D3DTEXF_ANISOTROPIC:
      *out = D3DTEXF_LINEAR;
      return true;
    default:
      return false;
  }
}

}  // namespace

HRESULT PrepareSampler(TextureStore* store, IDirect3DBaseTexture9* texture, const DWORD* states,
                       const char* call, SamplerSetup* out) {
  const TextureShape& shape = store->Shape();
  if (shape.type != D3DRTYPE_TEXTURE) {
    return DebugError(D3DERR_NOTAVAILABLE,
                      "%s: stage 0 holds a cube or volume texture; this rasteriser reads 2D "
                      "textures with two texture coordinates", call);
  }
  const FormatLayout* layout = FindFormatLayout(shape.format);
  SamplerSetup& s = *out;
  const bool blocks = IsBlockFormat(shape.format);
  // Block formats read as kArgb because their levels are decoded to A8R8G8B8 below.
  if (shape.format == D3DFMT_A8R8G8B8 || blocks) {
    s.kind = TexelKind::kArgb;
  } else if (shape.format == D3DFMT_X8R8G8B8) {
    s.kind = TexelKind::kXrgb;
  } else if (IsPairFormat(shape.format)) {
    s.kind = TexelKind::kPair;
  } else {
    s.kind = TexelKind::kCodec;
  }
  s.format = shape.format;
  // Only codec kinds need ColorCodec::Init: pair texels go through DecodePairPixel, and block
  // texels are decoded.
  if (!layout || (!blocks && s.kind != TexelKind::kPair && !s.codec.Init(*layout))) {
    return DebugError(D3DERR_NOTAVAILABLE, "%s: textures of format %#x can't be sampled by this "
                                           "rasteriser", call, shape.format);
  }
  // Decoded block texels are 32-bit, whatever the compressed layout.
  s.texelBytes = blocks ? 4 : layout->bytes;

  if (!SettleFilter(states[D3DSAMP_MINFILTER], &s.minFilter) ||
      !SettleFilter(states[D3DSAMP_MAGFILTER], &s.magFilter)) {
    return DebugError(D3DERR_NOTAVAILABLE, "%s: min filter %u or mag filter %u is not supported",
                      call, states[D3DSAMP_MINFILTER], states[D3DSAMP_MAGFILTER]);
  }
  s.mipFilter = states[D3DSAMP_MIPFILTER];
  if (s.mipFilter != D3DTEXF_NONE && s.mipFilter != D3DTEXF_POINT &&
      s.mipFilter != D3DTEXF_LINEAR) {
    return DebugError(D3DERR_NOTAVAILABLE, "%s: mip filter %u is not supported", call,
                      s.mipFilter);
  }
  s.addressU = states[D3DSAMP_ADDRESSU];
  s.addressV = states[D3DSAMP_ADDRESSV];
  for (DWORD mode : {s.addressU, s.addressV}) {
    // The accepted modes are the contiguous range from WRAP to MIRRORONCE.
    if (mode < D3DTADDRESS_WRAP || mode > D3DTADDRESS_MIRRORONCE) {
      return DebugError(D3DERR_NOTAVAILABLE, "%s: address mode %u is not supported", call, mode);
    }
  }
  if (states[D3DSAMP_SRGBTEXTURE]) {
    return DebugError(D3DERR_NOTAVAILABLE, "%s: sRGB texture reads are not supported", call);
  }
  s.border = states[D3DSAMP_BORDERCOLOR];
  // The state holds a float's bits; a NaN bias, unequal to itself, is reset to 0 on the next line.
  s.lodBias = std::bit_cast<float>(states[D3DSAMP_MIPMAPLODBIAS]);
  if (!(s.lodBias == s.lodBias)) s.lodBias = 0.0f;

  // Levels the application can't see (automatic mipmaps) are sampled like the others, once
  // they are brought up to date with level 0.
  if (store->AutoGen() && store->SubLevelsStale()) store->GenerateSubLevels();
  // Levels beyond kMaxSamplerLevels are never sampled.
  const int levels = static_cast<int>(std::min<UINT>(shape.storedLevels, kMaxSamplerLevels));
  size_t decodedCount = 0;
  // Sums the texel counts of every level so one allocation holds them all, e.g. 8x8 with four
  // levels: 64 + 16 + 4 + 1 = 85.
  for (int l = 0; blocks && l < levels; ++l) {
    PixelPlane& plane = store->Plane(0, static_cast<UINT>(l));
    decodedCount += static_cast<size_t>(plane.Width()) * plane.Height();
  }
  if (blocks) {
    // Allocation failure yields null rather than an exception, so it can return E_OUTOFMEMORY.
    s.decodedTexels.reset(new (std::nothrow) uint32_t[decodedCount]);
    if (!s.decodedTexels) {
      return DebugError(E_OUTOFMEMORY, "%s: no memory to decode a texture of format %#x", call,
                        shape.format);
    }
  }
  uint32_t* decoded = s.decodedTexels.get();
  for (int l = 0; l < levels; ++l) {
    PixelPlane& plane = store->Plane(0, static_cast<UINT>(l));
    const BYTE* bits = plane.Bits();
    UINT pitch = plane.RowPitch();
    // Decoded rows are packed tightly, and `decoded` moves on to the next level's slot.
    if (blocks) {
      DecodeBlockLevel(shape.format, bits, pitch, plane.Width(), plane.Height(), decoded);
      bits = reinterpret_cast<const BYTE*>(decoded);
      pitch = plane.Width() * 4;
      decoded += static_cast<size_t>(plane.Width()) * plane.Height();
    }
    s.levels[l] = {bits, pitch, static_cast<int>(plane.Width()),
                   static_cast<int>(plane.Height()), static_cast<float>(plane.Width()),
                   static_cast<float>(plane.Height())};
  }
  // With no mip filter only one level is used.
  s.lastLevel = s.mipFilter == D3DTEXF_NONE ? 0 : levels - 1;
  // The most detailed level: D3DSAMP_MAXMIPLEVEL, or the texture's LOD if that is larger.
  const DWORD most = std::max<DWORD>(states[D3DSAMP_MAXMIPLEVEL], texture->GetLOD());
  // Clamped to the stored levels: MAXMIPLEVEL 2 and LOD 5 with 3 levels give base 2.
  s.baseLevel = static_cast<int>(std::min<DWORD>(most, static_cast<DWORD>(levels - 1)));
  // Keeps the range from base to last from being inverted when the base is clamped above 0.
  s.lastLevel = std::max(s.lastLevel, s.baseLevel);
  s.needsLod = s.minFilter != s.magFilter || s.lastLevel > s.baseLevel;
  return D3D_OK;
}

}  // namespace d3d9rt
