// The SSE forms of the skinning and N-patch kernels, installed at the SSE and SSE2 levels. They
// compute the generic kernels' formulas four lanes at a time; skinning divides every blended
// point by its w through the refined reciprocal estimate (no near-1 shortcut).
#pragma once

#include "psgp_kernels.h"

void SsePsgpUpdateSkinnedMesh(const UtMatrix* boneMatrices, const UtMatrix* normalMatrices,
                              const void* srcVertices, void* dstVertices, unsigned vertexCount,
                              unsigned stride, const UtVector3** srcNormals,
                              UtVector3** dstNormals, unsigned normalCount,
                              unsigned computedBytes, const float* weights, BOOL copyFirst);
unsigned SsePsgpTessellateNPatch(const UtVector3* normals, const float* params, unsigned count,
                                 float* out, const float* vertexA, const float* vertexB,
                                 const float* vertexC, unsigned vertexDwords);
