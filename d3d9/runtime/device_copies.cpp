// Copies between resources and pools, with the runtime's rules:
// - UpdateSurface and UpdateTexture copy from D3DPOOL_SYSTEMMEM into D3DPOOL_DEFAULT, same
//   format, no depth-stencil surfaces;
// - GetRenderTargetData copies a whole render target into a D3DPOOL_SYSTEMMEM surface of the
//   same format and size;
// - StretchRect and ColorFill work within D3DPOOL_DEFAULT. StretchRect converts formats only
//   from the pair formats (video surfaces in YUY2 or UYVY, and RGBG, GRGB) into render targets,
//   the way video is shown; it neither stretches nor copies block-compressed or pair formats
//   otherwise.
// No copy touches a locked resource.
#include <algorithm>

#include "d3d9/runtime/debug_log.h"
#include "d3d9/runtime/device.h"
#include "d3d9/runtime/pixel_filter.h"
#include "d3d9/runtime/runtime_state.h"
#include "d3d9/runtime/surface.h"
#include "d3d9/runtime/texture_store.h"

namespace d3d9rt {
namespace {

// A RECT of a surface (null: the whole surface) as a valid, unit-aligned area.
bool RectArea(const RECT* rect, const PixelPlane& plane, Area* area) {
  // A null rectangle means the whole plane.
  if (!rect) {
    *area = plane.Whole();
    return true;
  }
  // Negative coordinates are rejected before the cast to UINT, where they would wrap to huge
  // values that might pass later checks.
  if (rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0) return false;
  *area = {static_cast<UINT>(rect->left), static_cast<UINT>(rect->top), 0,
           static_cast<UINT>(rect->right), static_cast<UINT>(rect->bottom), 1};
  return plane.IsValidArea(*area);
}

// For the destination of a copy: inside the plane, starting on a unit, and ending on a unit
// or at the plane's edge (a block copy must not spill past what the caller asked for).
bool DestinationOk(const PixelPlane& plane, const Area& area) { return plane.IsValidArea(area); }

}  // namespace

// Runs its checks in a fixed order: injected failure, ownership, pools, locks, format, depth,
// multisampling, then the two areas. Any failed check returns D3DERR_INVALIDCALL, except the
// injected failure, whose code is returned unchanged. The destination area takes its size from the
// source area.
HRESULT Device::UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                              IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) {
  const char* name = "UpdateSurface";
  HRESULT hr = EnterCall(kUpdateSurface);
  if (FAILED(hr)) return DebugError(hr, "%s: injected failure", name);
  Surface* src = OwnSurface(pSourceSurface, name);
  Surface* dst = OwnSurface(pDestinationSurface, name);
  // A null or foreign surface returns here without a message of its own.
  if (!src || !dst) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& s = src->Desc();
  const D3DSURFACE_DESC& d = dst->Desc();
  if (s.Pool != D3DPOOL_SYSTEMMEM || d.Pool != D3DPOOL_DEFAULT) {
    return DebugError(D3DERR_INVALIDCALL, "%s: needs a D3DPOOL_SYSTEMMEM source (pool %u) and a "
                                          "D3DPOOL_DEFAULT destination (pool %u)", name, s.Pool,
                      d.Pool);
  }
  if (src->Plane().Locked() || dst->Plane().Locked()) {
    return DebugError(D3DERR_INVALIDCALL, "%s: a surface is locked", name);
  }
  if (s.Format != d.Format) {
    return DebugError(D3DERR_INVALIDCALL, "%s: formats %#x and %#x differ", name, s.Format,
                      d.Format);
  }
  // Checking the source's format also covers the destination, because the formats were already
  // found equal.
  if (src->IsDepthStencil() || dst->IsDepthStencil() || IsDepthFormat(s.Format)) {
    return DebugError(D3DERR_INVALIDCALL, "%s: depth-stencil surfaces can't be updated", name);
  }
  if (s.MultiSampleType != D3DMULTISAMPLE_NONE || d.MultiSampleType != D3DMULTISAMPLE_NONE) {
    return DebugError(D3DERR_INVALIDCALL, "%s: multisampled surface", name);
  }
  Area from;
  if (!RectArea(pSourceRect, src->Plane(), &from)) {
    return DebugError(D3DERR_INVALIDCALL, "%s: source rectangle outside the surface or not "
                                          "aligned to the format's blocks", name);
  }
  // A null point places the copy at the destination's origin.
  const LONG x = pDestPoint ? pDestPoint->x : 0;
  const LONG y = pDestPoint ? pDestPoint->y : 0;
  const Area to = {static_cast<UINT>(x), static_cast<UINT>(y), 0,
                   static_cast<UINT>(x) + from.Width(), static_cast<UINT>(y) + from.Height(), 1};
  // The negative-coordinate test sits in the same condition as the casts above, so a negative
  // point is rejected before the area is used. The destination must also meet the unit-alignment
  // rules.
  if (x < 0 || y < 0 || to.right < to.left || to.bottom < to.top ||
      !DestinationOk(dst->Plane(), to)) {
    return DebugError(D3DERR_INVALIDCALL, "%s: %ux%u at (%d, %d) does not fit the %ux%u "
                                          "destination or its blocks", name, from.Width(),
                      from.Height(), x, y, d.Width, d.Height);
  }
  // Copies one slice, with a depth offset of 0.
  CopyArea(src->Plane(), from, dst->Plane(), to.left, to.top, 0);
  dst->NoteWritten(to, true);
  return D3D_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                              IDirect3DBaseTexture9* pDestinationTexture) {
  const char* name = "UpdateTexture";
  HRESULT hr = EnterCall(kUpdateTexture);
  if (FAILED(hr)) return DebugError(hr, "%s: injected failure", name);
  TextureStore* src = pSourceTexture ? AsTextureStore(pSourceTexture) : nullptr;
  TextureStore* dst = pDestinationTexture ? AsTextureStore(pDestinationTexture) : nullptr;
  // Both textures must belong to this device.
  if (!src || !dst || src->TextureDevice() != this || dst->TextureDevice() != this) {
    return DebugError(D3DERR_INVALIDCALL, "%s: null or foreign texture", name);
  }
  const TextureShape& s = src->Shape();
  const TextureShape& d = dst->Shape();
  if (s.type != d.type) return DebugError(D3DERR_INVALIDCALL, "%s: texture types differ", name);
  if (s.pool != D3DPOOL_SYSTEMMEM || d.pool != D3DPOOL_DEFAULT) {
    return DebugError(D3DERR_INVALIDCALL, "%s: needs a D3DPOOL_SYSTEMMEM source (pool %u) and a "
                                          "D3DPOOL_DEFAULT destination (pool %u)", name, s.pool,
                      d.pool);
  }
  if (s.format != d.format) {
    return DebugError(D3DERR_INVALIDCALL, "%s: formats %#x and %#x differ", name, s.format,
                      d.format);
  }
  if (src->AnyLevelLocked() || dst->AnyLevelLocked()) {
    return DebugError(D3DERR_INVALIDCALL, "%s: a level is locked", name);
  }
  // Levels match from the destination's top: surplus top levels of the source are skipped.
  // An automatic-mipmap destination takes the source's top level and refilters the rest.
  const UINT copies = dst->AutoGen() ? 1 : d.levels;
  // This test also keeps s.levels - d.levels on the next line from underflowing when the
  // destination is not automatic.
  if (s.levels < copies) {
    return DebugError(D3DERR_INVALIDCALL, "%s: the source has %u levels, the destination %u",
                      name, s.levels, copies);
  }
  const UINT skip = dst->AutoGen() ? 0 : s.levels - d.levels;
  const PixelPlane& first = src->Plane(0, skip);
  const PixelPlane& top = dst->Plane(0, 0);
  // After the skip, the first source level and the destination's top level must match in all three
  // dimensions.
  if (first.Width() != top.Width() || first.Height() != top.Height() ||
      first.Depth() != top.Depth()) {
    return DebugError(D3DERR_INVALIDCALL, "%s: source level %u is %ux%ux%u, the destination "
                                          "%ux%ux%u", name, skip, first.Width(), first.Height(),
                      first.Depth(), top.Width(), top.Height(), top.Depth());
  }

  for (UINT face = 0; face < src->Faces(); ++face) {
    Area dirty;
    // Faces with no dirty area are skipped, so a texture untouched since its last update copies
    // nothing.
    if (!src->DirtyArea(face, &dirty)) continue;
    for (UINT level = 0; level < copies; ++level) {
      const PixelPlane& from = src->Plane(face, skip + level);
      PixelPlane& to = dst->Plane(face, level);
      // The dirty region is kept in the source's level-0 texels; widen it to whole units.
      const UINT shift = skip + level;
      const UINT uw = UnitWidth(from.Layout()), uh = UnitHeight(from.Layout());
      Area area = {dirty.left >> shift, dirty.top >> shift, dirty.front >> shift,
                   std::min((dirty.right + (1u << shift) - 1) >> shift, from.Width()),
                   std::min((dirty.bottom + (1u << shift) - 1) >> shift, from.Height()),
                   std::min((dirty.back + (1u << shift) - 1) >> shift, from.Depth())};
      // The area is then widened to whole units. With 4 x 4 blocks, left 1 becomes 0 and right 3
      // becomes 4, capped at the level's width.
      area.left -= area.left % uw;
      area.top -= area.top % uh;
      area.right = std::min((area.right + uw - 1) / uw * uw, from.Width());
      area.bottom = std::min((area.bottom + uh - 1) / uh * uh, from.Height());
      // A depth range that shifting reduced to nothing still copies one slice.
      if (area.back <= area.front) area.back = area.front + 1;
      CopyArea(from, area, to, area.left, area.top, area.front);
      dst->LevelWritten(face, level, area, true);
    }
  }
  // The dirty areas are cleared only after every face and level has been copied; an early error
  // return leaves them in place.
  src->ClearDirty();
  return D3D_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* pRenderTarget,
                                    IDirect3DSurface9* pDestSurface) {
  const char* name = "GetRenderTargetData";
  HRESULT hr = EnterCall(kGetRenderTargetData);
  if (FAILED(hr)) return DebugError(hr, "%s: injected failure", name);
  Surface* src = OwnSurface(pRenderTarget, name);
  Surface* dst = OwnSurface(pDestSurface, name);
  if (!src || !dst) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& s = src->Desc();
  const D3DSURFACE_DESC& d = dst->Desc();
  // Only single-sampled render targets in D3DPOOL_DEFAULT are read, and always whole, with no
  // rectangles.
  if (!src->IsRenderTarget() || s.Pool != D3DPOOL_DEFAULT ||
      s.MultiSampleType != D3DMULTISAMPLE_NONE) {
    return DebugError(D3DERR_INVALIDCALL, "%s: the source is not a single-sampled render target",
                      name);
  }
  if (d.Pool != D3DPOOL_SYSTEMMEM) {
    return DebugError(D3DERR_INVALIDCALL, "%s: the destination is not in D3DPOOL_SYSTEMMEM", name);
  }
  if (s.Format != d.Format || s.Width != d.Width || s.Height != d.Height) {
    return DebugError(D3DERR_INVALIDCALL, "%s: %ux%u %#x into %ux%u %#x", name, s.Width, s.Height,
                      s.Format, d.Width, d.Height, d.Format);
  }
  if (src->Plane().Locked() || dst->Plane().Locked()) {
    return DebugError(D3DERR_INVALIDCALL, "%s: a surface is locked", name);
  }
  CopyArea(src->Plane(), src->Plane().Whole(), dst->Plane(), 0, 0, 0);
  dst->NoteWritten(dst->Plane().Whole(), true);
  return D3D_OK;
}

namespace {

// Which surfaces StretchRect may read and write (the Direct3D 9 table, for a driver with
// D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES as a condition on plain texture sources).
enum class StretchKind { kTexture, kTargetTexture, kTarget, kPlain, kDepthStencil };

// Depth-stencil is tested first. Texture levels are split by whether they are render targets, and
// any other role that is not offscreen plain counts as a render target.
StretchKind KindOf(const Surface& surface) {
  if (surface.IsDepthStencil()) return StretchKind::kDepthStencil;
  switch (surface.Role()) {
    case SurfaceRole::kTextureLevel:
      return surface.IsRenderTarget() ? StretchKind::kTargetTexture : StretchKind::kTexture;
    case SurfaceRole::kOffscreenPlain:
      return StretchKind::kPlain;
    default:
      return StretchKind::kTarget;
  }
}

// Returns the reason a pair is refused, or null if the pair is allowed. Depth-stencil surfaces
// pair only with each other and may only be copied, never stretched.
const char* StretchPairProblem(StretchKind from, StretchKind to, bool fromTextures,
                               bool stretching) {
  if (from == StretchKind::kDepthStencil || to == StretchKind::kDepthStencil) {
    if (from != to) return "depth-stencil surfaces copy only to depth-stencil surfaces";
    return stretching ? "depth-stencil surfaces can't be stretched" : nullptr;
  }
  // A texture that is not a render target is refused as a destination whatever the source is.
  if (to == StretchKind::kTexture) return "the destination is a texture that is no render target";
  switch (from) {
    case StretchKind::kTexture:
      if (!fromTextures) return "the device can't stretch from textures";
      return to == StretchKind::kPlain ? "a texture can't be copied to a plain surface" : nullptr;
    case StretchKind::kTargetTexture:
    case StretchKind::kTarget:
      return to == StretchKind::kPlain ? "a render target can't be copied to a plain surface"
                                       : nullptr;
    // Plain to plain is allowed only at the same size; plain into render targets is always
    // allowed.
    case StretchKind::kPlain:
      return to == StretchKind::kPlain && stretching ? "plain surfaces can't be stretched"
                                                     : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

HRESULT Device::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                            IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                            D3DTEXTUREFILTERTYPE Filter) {
  const char* name = "StretchRect";
  HRESULT hr = EnterCall(kStretchRect);
  if (FAILED(hr)) return DebugError(hr, "%s: injected failure", name);
  Surface* src = OwnSurface(pSourceSurface, name);
  Surface* dst = OwnSurface(pDestSurface, name);
  if (!src || !dst) return D3DERR_INVALIDCALL;
  // The same surface is refused even if the two rectangles do not overlap.
  if (src == dst) return DebugError(D3DERR_INVALIDCALL, "%s: source and destination are one", name);
  const D3DSURFACE_DESC& s = src->Desc();
  const D3DSURFACE_DESC& d = dst->Desc();
  if (s.Pool != D3DPOOL_DEFAULT || d.Pool != D3DPOOL_DEFAULT) {
    return DebugError(D3DERR_INVALIDCALL, "%s: both surfaces must be in D3DPOOL_DEFAULT", name);
  }
  if (Filter != D3DTEXF_NONE && Filter != D3DTEXF_POINT && Filter != D3DTEXF_LINEAR) {
    return DebugError(D3DERR_INVALIDCALL, "%s: filter %u", name, Filter);
  }
  if (src->Plane().Locked() || dst->Plane().Locked()) {
    return DebugError(D3DERR_INVALIDCALL, "%s: a surface is locked", name);
  }
  // A pair conversion needs different formats, CanConvertPairs accepting them, and a destination
  // that is a render target (a surface or a texture level).
  const bool convertPairs = s.Format != d.Format && CanConvertPairs(s.Format, d.Format) &&
                            (KindOf(*dst) == StretchKind::kTarget || KindOf(*dst) == StretchKind::kTargetTexture);
  if (s.Format != d.Format && !convertPairs) {
    return DebugError(D3DERR_INVALIDCALL, "%s: the device converts no formats (%#x to %#x)", name,
                      s.Format, d.Format);
  }
  // Even a copy within one format needs CanResample to accept that format.
  if (!convertPairs && !CanResample(s.Format)) {
    return DebugError(D3DERR_INVALIDCALL, "%s: format %#x can't be copied by the device", name,
                      s.Format);
  }
  Area from, to;
  if (!RectArea(pSourceRect, src->Plane(), &from) || !RectArea(pDestRect, dst->Plane(), &to)) {
    return DebugError(D3DERR_INVALIDCALL, "%s: a rectangle lies outside its surface", name);
  }
  // Stretching depends on size only: a 64 x 64 area copied to a 64 x 64 area at another position
  // is a plain copy.
  const bool stretching = from.Width() != to.Width() || from.Height() != to.Height();
  const bool fromTextures = Caps().DevCaps2 & D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES;
  if (const char* problem = StretchPairProblem(KindOf(*src), KindOf(*dst), fromTextures,
                                               stretching)) {
    return DebugError(D3DERR_INVALIDCALL, "%s: %s", name, problem);
  }
  // Only the source is tested, because StretchPairProblem has already required a depth-stencil
  // source to have a depth-stencil destination.
  if (src->IsDepthStencil() && (pSourceRect || pDestRect || state_.inScene)) {
    return DebugError(D3DERR_INVALIDCALL,
                      "%s: depth-stencil copies take whole surfaces, outside a scene", name);
  }
  if (convertPairs) {
    StretchPairArea(src->Plane(), from, dst->Plane(), to, Filter);
  } else {
    StretchArea(src->Plane(), from, dst->Plane(), to, Filter);
  }
  dst->NoteWritten(to, true);
  return D3D_OK;
}

HRESULT Device::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) {
  const char* name = "ColorFill";
  HRESULT hr = EnterCall(kColorFill);
  if (FAILED(hr)) return DebugError(hr, "%s: injected failure", name);
  Surface* surface = OwnSurface(pSurface, name);
  if (!surface) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& desc = surface->Desc();
  // Only non-depth D3DPOOL_DEFAULT surfaces that are render targets or offscreen plain surfaces
  // can be filled; textures that are not render targets are refused.
  const bool fillable = desc.Pool == D3DPOOL_DEFAULT && !surface->IsDepthStencil() &&
                        (surface->IsRenderTarget() ||
                         surface->Role() == SurfaceRole::kOffscreenPlain);
  if (!fillable) {
    return DebugError(D3DERR_INVALIDCALL, "%s: only render targets and plain surfaces in "
                                          "D3DPOOL_DEFAULT can be filled", name);
  }
  if (surface->Plane().Locked()) return DebugError(D3DERR_INVALIDCALL, "%s: locked", name);
  Area area;
  if (!RectArea(pRect, surface->Plane(), &area)) {
    return DebugError(D3DERR_INVALIDCALL, "%s: rectangle outside the surface", name);
  }
  // The buffer has room for one packed pixel of any format PackColor accepts; PackColor returns
  // false for formats it cannot pack.
  BYTE pixel[16];
  if (!PackColor(desc.Format, color, pixel)) {
    return DebugError(D3DERR_INVALIDCALL, "%s: format %#x can't be filled", name, desc.Format);
  }
  // The same packed pixel is repeated over the whole area, which RectArea has already checked
  // against the plane.
  FillArea(surface->Plane(), area, pixel);
  surface->NoteWritten(area, true);
  return D3D_OK;
}

}  // namespace d3d9rt
