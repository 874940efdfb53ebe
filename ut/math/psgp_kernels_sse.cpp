// SSE forms of the skinning and N-patch kernels. Vectors live in the low three lanes of an
// __m128; the fourth lane carries w (skinning) or is ignored. Every access to caller memory is
// unaligned, and nothing reads or writes beyond the three floats of a vector.
#include "psgp_kernels_sse.h"

#if defined(__SSE2__)
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// Copies exactly three floats into a zeroed buffer, so lane 3 is 0 and no byte past the vector is
// read.
inline __m128 Load3(const void* p) {
  float f[4] = {0, 0, 0, 0};
  std::memcpy(f, p, 3 * sizeof(float));
  return _mm_loadu_ps(f);
}

// Writes lanes 0 to 2 only, through a local buffer; lane 3 is dropped.
inline void Store3(void* p, __m128 v) {
  float f[4];
  _mm_storeu_ps(f, v);
  std::memcpy(p, f, 3 * sizeof(float));
}

// Row i of the matrix as four lanes.
inline __m128 Row(const UtMatrix& m, int i) { return _mm_loadu_ps(m.m[i]); }

// x * row0 + y * row1 + z * row2 (+ row3 for a point).
inline __m128 TransformNormal(__m128 v, const UtMatrix& m) {
  const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
  const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
  const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
  // Lane 3 of the result is x*m14 + y*m24 + z*m34, which Store3 drops for normals and
  // TransformCoord uses as part of w.
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, Row(m, 0)), _mm_mul_ps(y, Row(m, 1))),
                    _mm_mul_ps(z, Row(m, 2)));
}

// The reciprocal estimate with one Newton-Raphson step: r = 2 r0 - x r0^2.
inline __m128 RefinedReciprocal(__m128 x) {
  // With x = 2 and r0 = 0.5 the step gives 1 - 2 * 0.25 = 0.5; a w of 0 makes r0 infinite, and 0 *
  // infinity leaves NaN lanes.
  const __m128 r0 = _mm_rcp_ps(x);
  return _mm_sub_ps(_mm_add_ps(r0, r0), _mm_mul_ps(x, _mm_mul_ps(r0, r0)));
}

// The point transformed and divided by its w.
inline __m128 TransformCoord(__m128 v, const UtMatrix& m) {
  // Adding row 3 treats the vector as the point (x, y, z, 1); lane 3 is its homogeneous w.
  const __m128 p = _mm_add_ps(TransformNormal(v, m), Row(m, 3));
  const __m128 w = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3));
  return _mm_mul_ps(p, RefinedReciprocal(w));
}

// The weight entry t: bone trunc(t) / 2 and weight t - 2 * bone, as the generic kernel decodes.
inline uint32_t BoneOf(float t) {
  // 4294967040 is 2^32 - 256, the largest float below 2^32, so the conversion stays in range;
  // larger entries give bone 0x7FFFFF80. Example: t = 5.25 gives bone 2 and weight 1.25.
  const float limit = 4294967040.0f;
  return (t < limit ? static_cast<uint32_t>(t) : 0xFFFFFF00u) / 2;
}

// Moves a pointer by a byte count while keeping its constness.
template <typename P>
inline P* Advance(P* p, unsigned bytes) {
  using Byte = std::conditional_t<std::is_const_v<P>, const unsigned char, unsigned char>;
  return reinterpret_cast<P*>(reinterpret_cast<Byte*>(p) + bytes);
}

}  // namespace

void SsePsgpUpdateSkinnedMesh(const UtMatrix* boneMatrices, const UtMatrix* normalMatrices,
                              const void* srcVertices, void* dstVertices, unsigned vertexCount,
                              unsigned stride, const UtVector3** srcNormals,
                              UtVector3** dstNormals, unsigned normalCount,
                              unsigned computedBytes, const float* weights, BOOL copyFirst) {
  // The check comes first, so a refused call reads and writes nothing, including the weight stream
  // and channel pointers.
  if (!SkinningArgumentsInRange(stride, normalCount, computedBytes)) return;
  if (!normalMatrices) normalMatrices = boneMatrices;
  const auto* src = static_cast<const unsigned char*>(srcVertices);
  auto* dst = static_cast<unsigned char*>(dstVertices);
  const size_t restBytes = stride - computedBytes;
  // Sized for the most channels, which the range check guarantees.
  __m128 sums[kSkinningMaxNormalChannels];
  __m128 normals[kSkinningMaxNormalChannels];

  for (unsigned i = 0; i < vertexCount; ++i) {
    // Every input of a vertex is loaded before any output is written, so source and destination
    // may be the same memory.
    const __m128 source = Load3(src);
    for (unsigned k = 0; k < normalCount; ++k) {
      normals[k] = Load3(srcNormals[k]);
      sums[k] = _mm_setzero_ps();
    }
    __m128 position = _mm_setzero_ps();
    // The weight pointer is shared across vertices: each vertex consumes its entries, ending at
    // the first negative or NaN one, since NaN >= 0 is false.
    for (; *weights >= 0.0f; ++weights) {
      const uint32_t bone = BoneOf(*weights);
      const __m128 weight = _mm_set1_ps(*weights - 2.0f * static_cast<float>(bone));
      position =
          _mm_add_ps(position, _mm_mul_ps(weight, TransformCoord(source, boneMatrices[bone])));
      for (unsigned k = 0; k < normalCount; ++k)
        sums[k] = _mm_add_ps(sums[k], _mm_mul_ps(weight, TransformNormal(normals[k],
                                                                         normalMatrices[bone])));
    }
    // Steps over the terminating entry to the next vertex's first one.
    ++weights;

    // The order decides which bytes win where a normal channel lies inside the copied rest: with
    // copyFirst the computed values overwrite the copy; otherwise the copy overwrites them.
    if (copyFirst) std::memmove(dst + computedBytes, src + computedBytes, restBytes);
    Store3(dst, position);
    for (unsigned k = 0; k < normalCount; ++k) Store3(dstNormals[k], sums[k]);
    if (!copyFirst) std::memmove(dst + computedBytes, src + computedBytes, restBytes);

    src += stride;
    dst += stride;
    // The caller's channel pointers are updated in place, one stride per vertex.
    for (unsigned k = 0; k < normalCount; ++k) {
      srcNormals[k] = Advance(srcNormals[k], stride);
      dstNormals[k] = Advance(dstNormals[k], stride);
    }
  }
}

namespace {

// Pb + 1/3 ((Pa - Pb) - Nb dot(Pa - Pb, Nb)).
inline __m128 EdgePoint(__m128 pa, __m128 pb, __m128 nb) {
  // The dot product sums lanes 0 to 2 only, so lane 3 never enters it.
  const __m128 d = _mm_sub_ps(pa, pb);
  const __m128 dn = _mm_mul_ps(d, nb);
  float lanes[4];
  _mm_storeu_ps(lanes, dn);
  const __m128 dot = _mm_set1_ps(lanes[0] + lanes[1] + lanes[2]);
  return _mm_add_ps(pb, _mm_mul_ps(_mm_set1_ps(0.33333334f), _mm_sub_ps(d, _mm_mul_ps(nb, dot))));
}

inline __m128 Scaled(float s, __m128 v) { return _mm_mul_ps(_mm_set1_ps(s), v); }

}  // namespace

unsigned SsePsgpTessellateNPatch(const UtVector3* normals, const float* params, unsigned count,
                                 float* out, const float* vertexA, const float* vertexB,
                                 const float* vertexC, unsigned vertexDwords) {
  if (!NPatchArgumentsInRange(vertexDwords)) return 0;
  const __m128 a = Load3(vertexA), b = Load3(vertexB), c = Load3(vertexC);
  const __m128 na = Load3(&normals[0]), nb = Load3(&normals[1]), nc = Load3(&normals[2]);
  const __m128 e1 = EdgePoint(b, a, na), e2 = EdgePoint(c, a, na), e3 = EdgePoint(a, b, nb);
  const __m128 e4 = EdgePoint(a, c, nc), e5 = EdgePoint(c, b, nb), e6 = EdgePoint(b, c, nc);
  // Summed in order e1 to e6, as the generic kernel adds them.
  const __m128 edges = _mm_add_ps(
      _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(e1, e2), e3), e4), e5), e6);
  const __m128 centre = _mm_sub_ps(Scaled(0.25f, edges),
                                   Scaled(0.166666f, _mm_add_ps(_mm_add_ps(a, b), c)));

  // Lane 3 of p lands in word 3, which the loops below overwrite when vertexDwords exceeds 3 and
  // the copy leaves out when it is exactly 3.
  float vertex[kNPatchMaxVertexDwords + 4];
  for (unsigned i = 0; i < count; ++i) {
    const float u = params[2 * i];
    const float v = params[2 * i + 1];
    const float w = 1.0f - u - v;
    const float uu = u * u, vv = v * v, ww = w * w;
    // The Bernstein terms in the generic kernel's order; at v = 1 (u = w = 0) only the first term
    // remains and p is vertexA's position.
    __m128 p = Scaled(vv * v, a);
    p = _mm_add_ps(p, Scaled(3.0f * vv * w, e1));
    p = _mm_add_ps(p, Scaled(3.0f * vv * u, e2));
    p = _mm_add_ps(p, Scaled(3.0f * v * ww, e3));
    p = _mm_add_ps(p, Scaled(6.0f * u * v * w, centre));
    p = _mm_add_ps(p, Scaled(3.0f * uu * v, e4));
    p = _mm_add_ps(p, Scaled(ww * w, b));
    p = _mm_add_ps(p, Scaled(3.0f * u * ww, e5));
    p = _mm_add_ps(p, Scaled(3.0f * uu * w, e6));
    p = _mm_add_ps(p, Scaled(uu * u, c));
    _mm_storeu_ps(vertex, p);

    // The other words, four at a time while four remain, then one by one.
    const __m128 u4 = _mm_set1_ps(u), v4 = _mm_set1_ps(v), w4 = _mm_set1_ps(w);
    unsigned k = 3;
    // For vertexDwords = 10 the vector pass covers words 3 to 6 and the scalar loop 7 to 9; no
    // load reads past a vertex's last word.
    for (; k + 4 <= vertexDwords; k += 4) {
      const __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(u4, _mm_loadu_ps(vertexC + k)),
                                             _mm_mul_ps(v4, _mm_loadu_ps(vertexA + k))),
                                  _mm_mul_ps(w4, _mm_loadu_ps(vertexB + k)));
      _mm_storeu_ps(vertex + k, r);
    }
    for (; k < vertexDwords; ++k) vertex[k] = u * vertexC[k] + v * vertexA[k] + w * vertexB[k];
    // Copies exactly vertexDwords words, so out needs count * vertexDwords floats.
    std::memcpy(out, vertex, vertexDwords * sizeof(float));
    out += vertexDwords;
  }
  return count;
}

#endif
