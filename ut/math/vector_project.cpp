// Generic projection of points to the screen and back. All four routines work through the
// combined matrix world * view * projection; the array forms fold the viewport into it so that
// their loop is one UtVec3TransformCoordArray call.
#include <limits>

#include "vector_generic.h"

namespace {

// world * view * projection over the matrices given, in that order; the identity when none is.
UtMatrix Combined(const UtMatrix* projection, const UtMatrix* view, const UtMatrix* world) {
  const UtMatrix* const given[3] = {world, view, projection};
  UtMatrix m;
  bool any = false;
  for (const UtMatrix* g : given) {
    if (!g) continue;
    if (any) {
      UtMatrixMultiply(&m, &m, g);
    } else {
      m = *g;
      any = true;
    }
  }
  if (!any) UtMatrixIdentity(&m);
  return m;
}

// The inverse of the combined matrix (the identity when no matrix is given). A combined matrix
// that cannot be inverted has no unprojection, so the points are sent through a matrix of NaNs
// and come out as NaNs instead of through whatever an unwritten matrix would hold.
UtMatrix CombinedInverse(const UtMatrix* projection, const UtMatrix* view,
                         const UtMatrix* world) {
  UtMatrix inverse;
  if (!projection && !view && !world) return *UtMatrixIdentity(&inverse);
  const UtMatrix m = Combined(projection, view, world);
  if (!UtMatrixInverse(&inverse, nullptr, &m)) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    inverse = UtMatrix(nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan,
                       nan);
  }
  return inverse;
}

struct ViewportFloats {
  float x, y, width, height, minZ, maxZ;
};

ViewportFloats ToFloats(const D3DVIEWPORT9& v) {
  return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Width),
          static_cast<float>(v.Height), v.MinZ, v.MaxZ};
}

}  // namespace

UtVector3* GenericVec3Project(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                              const UtMatrix* projection, const UtMatrix* view,
                              const UtMatrix* world) {
  const UtMatrix m = Combined(projection, view, world);
  UtVec3TransformCoord(out, v, &m);
  if (viewport) {
    const ViewportFloats vp = ToFloats(*viewport);
    out->x = vp.x + vp.width * (out->x + 1.0f) * 0.5f;
    out->y = vp.y + vp.height * (1.0f - out->y) * 0.5f;
    out->z = vp.minZ + out->z * (vp.maxZ - vp.minZ);
  }
  return out;
}

UtVector3* GenericVec3Unproject(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                                const UtMatrix* projection, const UtMatrix* view,
                                const UtMatrix* world) {
  const UtMatrix inverse = CombinedInverse(projection, view, world);
  if (viewport) {
    const ViewportFloats vp = ToFloats(*viewport);
    const UtVector3 ndc(2.0f * (v->x - vp.x) / vp.width - 1.0f,
                        -(2.0f * (v->y - vp.y) / vp.height - 1.0f),
                        (v->z - vp.minZ) / (vp.maxZ - vp.minZ));
    *out = ndc;
    return UtVec3TransformCoord(out, out, &inverse);
  }
  return UtVec3TransformCoord(out, v, &inverse);
}

UtVector3* GenericVec3ProjectArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                   UINT vStride, const D3DVIEWPORT9* viewport,
                                   const UtMatrix* projection, const UtMatrix* view,
                                   const UtMatrix* world, UINT n) {
  UtMatrix m = Combined(projection, view, world);
  if (viewport) {
    const ViewportFloats vp = ToFloats(*viewport);
    // x from -1..1 to X..X+Width, y flipped from 1..-1 to Y..Y+Height, z to MinZ..MaxZ.
    const UtMatrix toScreen(vp.width * 0.5f, 0, 0, 0,
                            0, -vp.height * 0.5f, 0, 0,
                            0, 0, vp.maxZ - vp.minZ, 0,
                            vp.x + vp.width * 0.5f, vp.y + vp.height * 0.5f, vp.minZ, 1);
    UtMatrixMultiply(&m, &m, &toScreen);
  }
  return UtVec3TransformCoordArray(out, outStride, v, vStride, &m, n);
}

UtVector3* GenericVec3UnprojectArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                     UINT vStride, const D3DVIEWPORT9* viewport,
                                     const UtMatrix* projection, const UtMatrix* view,
                                     const UtMatrix* world, UINT n) {
  UtMatrix inverse = CombinedInverse(projection, view, world);
  if (viewport) {
    const ViewportFloats vp = ToFloats(*viewport);
    const float depth = vp.maxZ - vp.minZ;
    const UtMatrix fromScreen(2.0f / vp.width, 0, 0, 0,
                              0, -2.0f / vp.height, 0, 0,
                              0, 0, 1.0f / depth, 0,
                              -vp.x * 2.0f / vp.width - 1.0f, vp.y * 2.0f / vp.height + 1.0f,
                              -vp.minZ / depth, 1);
    UtMatrixMultiply(&inverse, &fromScreen, &inverse);
  }
  return UtVec3TransformCoordArray(out, outStride, v, vStride, &inverse, n);
}
