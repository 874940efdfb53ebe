// The geometry kernels dispatched beside the math routines: blending vertices by weighted bone
// matrices, and evaluating points of a curved (N-patch) triangle. Both work on raw vertex memory
// whose first three floats are the position.
#pragma once

#include "ut_math.h"

// Normal channels a skinned vertex may carry (normal, tangent, binormal...).
inline constexpr unsigned kSkinningMaxNormalChannels = 65;
// Words (32-bit) in one N-patch vertex, the position's three included.
inline constexpr unsigned kNPatchMaxVertexDwords = 68;
inline constexpr unsigned kNPatchMinVertexDwords = 3;

// Blends vertexCount vertices from srcVertices into dstVertices (stride bytes each). The weight
// stream holds, per vertex, entries t >= 0 meaning bone trunc(t) / 2 with weight t - 2 * bone,
// ended by one negative (or NaN) entry. Positions are blended through UtVec3TransformCoord by the
// bone matrices, each of the normalCount channels through UtVec3TransformNormal by the normal
// matrices (the bone matrices when null). The stride - computedBytes bytes after the first
// computedBytes of each vertex are copied unchanged: before the results are written when
// copyFirst is set, after them otherwise. The channel pointers advance by one stride per vertex,
// in place. Out-of-range arguments (more than 65 channels, computedBytes beyond the stride) are
// refused: nothing is read or written.
void PsgpUpdateSkinnedMesh(const UtMatrix* boneMatrices, const UtMatrix* normalMatrices,
                           const void* srcVertices, void* dstVertices, unsigned vertexCount,
                           unsigned stride, const UtVector3** srcNormals, UtVector3** dstNormals,
                           unsigned normalCount, unsigned computedBytes, const float* weights,
                           BOOL copyFirst);

// Evaluates count points (u, v pairs in params; w = 1 - u - v) of the cubic triangle through
// vertexA (at v = 1), vertexB (at w = 1) and vertexC (at u = 1) with the three normals, writing
// vertexDwords words per point to out: the position on the patch, the other words interpolated
// linearly. Returns the number of vertices written; vertices of fewer than 3 or more than 68
// words are refused (0).
unsigned PsgpTessellateNPatch(const UtVector3* normals, const float* params, unsigned count,
                              float* out, const float* vertexA, const float* vertexB,
                              const float* vertexC, unsigned vertexDwords);

// The generic forms.
void GenericPsgpUpdateSkinnedMesh(const UtMatrix* boneMatrices, const UtMatrix* normalMatrices,
                                  const void* srcVertices, void* dstVertices,
                                  unsigned vertexCount, unsigned stride,
                                  const UtVector3** srcNormals, UtVector3** dstNormals,
                                  unsigned normalCount, unsigned computedBytes,
                                  const float* weights, BOOL copyFirst);
unsigned GenericPsgpTessellateNPatch(const UtVector3* normals, const float* params,
                                     unsigned count, float* out, const float* vertexA,
                                     const float* vertexB, const float* vertexC,
                                     unsigned vertexDwords);

// The argument checks every form of the kernels shares.
inline bool SkinningArgumentsInRange(unsigned stride, unsigned normalCount,
                                     unsigned computedBytes) {
  return normalCount <= kSkinningMaxNormalChannels && computedBytes <= stride;
}
inline bool NPatchArgumentsInRange(unsigned vertexDwords) {
  return vertexDwords >= kNPatchMinVertexDwords && vertexDwords <= kNPatchMaxVertexDwords;
}
