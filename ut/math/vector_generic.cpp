// Generic vector normalisation, splines, barycentric blends and the 4D cross product. The 2D, 3D
// and 4D forms share one template each over the vector types' own arithmetic, which evaluates
// every component in the order the formula is written.
#include "vector_generic.h"

#include "math_primitives.h"
#include "spline_weights.h"

namespace {

// Cubic Hermite blend of the points p1, p2 and the tangents t1, t2 as one weighted sum; the four
// weights come from HermiteWeights(s), so what an s outside 0..1 gives is decided there.
template <typename V>
V* Hermite(V* out, const V* p1, const V* t1, const V* p2, const V* t2, float s) {
  const SplineWeights h = HermiteWeights(s);
  *out = h.w0 * *p1 + h.w1 * *t1 + h.w2 * *p2 + h.w3 * *t2;
  return out;
}

// The four products are summed before the single multiplication by 0.5, so the weights from
// CatmullRomWeights(s) enter the result at half their scale.
template <typename V>
V* CatmullRom(V* out, const V* p0, const V* p1, const V* p2, const V* p3, float s) {
  const SplineWeights c = CatmullRomWeights(s);
  *out = 0.5f * (c.w0 * *p0 + c.w1 * *p1 + c.w2 * *p2 + c.w3 * *p3);
  return out;
}

// f and g weigh the edges p1 to p2 and p1 to p3. Example: p1 = (0, 0), p2 = (2, 0), p3 = (0, 4), f
// = 0.5, g = 0.25 gives (0, 0) + (1, 0) + (0, 1) = (1, 1). f = g = 0 gives p1, and nothing limits
// f and g to the triangle, so other values extrapolate.
template <typename V>
V* BaryCentric(V* out, const V* p1, const V* p2, const V* p3, float f, float g) {
  *out = *p1 + f * (*p2 - *p1) + g * (*p3 - *p1);
  return out;
}

}  // namespace

// The squared length goes to NormalizeWith, which does the scaling and decides what a zero vector
// gives.
UtVector2* GenericVec2Normalize(UtVector2* out, const UtVector2* v) {
  return NormalizeWith(out, v, UtVec2LengthSq(v));
}

UtVector3* GenericVec3Normalize(UtVector3* out, const UtVector3* v) {
  return NormalizeWith(out, v, UtVec3LengthSq(v));
}

UtVector4* GenericVec4Normalize(UtVector4* out, const UtVector4* v) {
  return NormalizeWith(out, v, UtVec4LengthSq(v));
}

UtVector2* GenericVec2Hermite(UtVector2* out, const UtVector2* p1, const UtVector2* t1,
                              const UtVector2* p2, const UtVector2* t2, float s) {
  // Each 2D, 3D and 4D wrapper only picks the template instance and adds no checks of its own.
  return Hermite(out, p1, t1, p2, t2, s);
}

UtVector3* GenericVec3Hermite(UtVector3* out, const UtVector3* p1, const UtVector3* t1,
                              const UtVector3* p2, const UtVector3* t2, float s) {
  return Hermite(out, p1, t1, p2, t2, s);
}

UtVector4* GenericVec4Hermite(UtVector4* out, const UtVector4* p1, const UtVector4* t1,
                              const UtVector4* p2, const UtVector4* t2, float s) {
  return Hermite(out, p1, t1, p2, t2, s);
}

UtVector2* GenericVec2CatmullRom(UtVector2* out, const UtVector2* p0, const UtVector2* p1,
                                 const UtVector2* p2, const UtVector2* p3, float s) {
  return CatmullRom(out, p0, p1, p2, p3, s);
}

UtVector3* GenericVec3CatmullRom(UtVector3* out, const UtVector3* p0, const UtVector3* p1,
                                 const UtVector3* p2, const UtVector3* p3, float s) {
  return CatmullRom(out, p0, p1, p2, p3, s);
}

UtVector4* GenericVec4CatmullRom(UtVector4* out, const UtVector4* p0, const UtVector4* p1,
                                 const UtVector4* p2, const UtVector4* p3, float s) {
  return CatmullRom(out, p0, p1, p2, p3, s);
}

UtVector2* GenericVec2BaryCentric(UtVector2* out, const UtVector2* p1, const UtVector2* p2,
                                  const UtVector2* p3, float f, float g) {
  return BaryCentric(out, p1, p2, p3, f, g);
}

UtVector3* GenericVec3BaryCentric(UtVector3* out, const UtVector3* p1, const UtVector3* p2,
                                  const UtVector3* p3, float f, float g) {
  return BaryCentric(out, p1, p2, p3, f, g);
}

UtVector4* GenericVec4BaryCentric(UtVector4* out, const UtVector4* p1, const UtVector4* p2,
                                  const UtVector4* p3, float f, float g) {
  return BaryCentric(out, p1, p2, p3, f, g);
}

// Each component is a cofactor, so the result is orthogonal to u, v and w, and swapping two
// arguments negates it. Example: u, v, w = the x, y and z axes give d = 1, every other minor 0,
// and r = (0, 0, 0, -1).
UtVector4* GenericVec4Cross(UtVector4* out, const UtVector4* u, const UtVector4* v,
                            const UtVector4* w) {
  // The 2x2 minors of v and w, then the expansion of the 4x4 determinant whose rows are a unit
  // axis, u, v and w.
  const float a = v->x * w->y - v->y * w->x, b = v->x * w->z - v->z * w->x;
  const float c = v->x * w->w - v->w * w->x, d = v->y * w->z - v->z * w->y;
  const float e = v->y * w->w - v->w * w->y, f = v->z * w->w - v->w * w->z;
  // r is complete before it is stored, so out may point at u, v or w.
  const UtVector4 r(f * u->y - e * u->z + d * u->w, -f * u->x + c * u->z - b * u->w,
                    e * u->x - c * u->y + a * u->w, -d * u->x + b * u->y - a * u->z);
  *out = r;
  return out;
}
