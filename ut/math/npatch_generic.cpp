// Generic N-patch evaluation: the cubic Bezier triangle whose edge control points lie a third of
// the way along each edge, pulled into the tangent plane of the nearer vertex, and whose centre
// point is lifted from the edges' average.
#include <cstring>

#include "psgp_kernels.h"

namespace {

// Pb + 1/3 * ((Pa - Pb) - Nb * dot(Pa - Pb, Nb)): the edge's third at Pb, with the edge's normal
// component at Pb removed.
inline UtVector3 EdgePoint(const UtVector3& pa, const UtVector3& pb, const UtVector3& nb) {
  const float third = 0.33333334f;
  const UtVector3 d = pa - pb;
  return pb + third * (d - nb * UtVec3Dot(&d, &nb));
}

inline UtVector3 Position(const float* vertex) {
  return UtVector3(vertex[0], vertex[1], vertex[2]);
}

}  // namespace

unsigned GenericPsgpTessellateNPatch(const UtVector3* normals, const float* params,
                                     unsigned count, float* out, const float* vertexA,
                                     const float* vertexB, const float* vertexC,
                                     unsigned vertexDwords) {
  if (!NPatchArgumentsInRange(vertexDwords)) return 0;
  const UtVector3 a = Position(vertexA), b = Position(vertexB), c = Position(vertexC);
  const UtVector3& na = normals[0];
  const UtVector3& nb = normals[1];
  const UtVector3& nc = normals[2];

  const UtVector3 e1 = EdgePoint(b, a, na);
  const UtVector3 e2 = EdgePoint(c, a, na);
  const UtVector3 e3 = EdgePoint(a, b, nb);
  const UtVector3 e4 = EdgePoint(a, c, nc);
  const UtVector3 e5 = EdgePoint(c, b, nb);
  const UtVector3 e6 = EdgePoint(b, c, nc);
  // The literal 0.166666, not 1/6 rounded: the centre's lift as the kernel has always made it.
  const UtVector3 centre = 0.25f * (e1 + e2 + e3 + e4 + e5 + e6) - 0.166666f * (a + b + c);

  float vertex[kNPatchMaxVertexDwords];
  for (unsigned i = 0; i < count; ++i) {
    const float u = params[2 * i];
    const float v = params[2 * i + 1];
    const float w = 1.0f - u - v;
    const float uu = u * u, vv = v * v, ww = w * w;
    const UtVector3 p = (vv * v) * a + (3.0f * vv * w) * e1 + (3.0f * vv * u) * e2 +
                        (3.0f * v * ww) * e3 + (6.0f * u * v * w) * centre +
                        (3.0f * uu * v) * e4 + (ww * w) * b + (3.0f * u * ww) * e5 +
                        (3.0f * uu * w) * e6 + (uu * u) * c;
    vertex[0] = p.x;
    vertex[1] = p.y;
    vertex[2] = p.z;
    for (unsigned k = 3; k < vertexDwords; ++k)
      vertex[k] = u * vertexC[k] + v * vertexA[k] + w * vertexB[k];
    std::memcpy(out, vertex, vertexDwords * sizeof(float));
    out += vertexDwords;
  }
  return count;
}
