// Generic vertex skinning: every vertex is the weighted sum of its position transformed by each
// of its bones, and likewise each normal channel.
#include <cstdint>
#include <cstring>

#include "psgp_kernels.h"

namespace {

// One entry of the weight stream: bone trunc(t) / 2, weight t - 2 * bone. Entries too large for
// a bone number are clamped rather than converted out of range (they name no real bone anyway).
struct BoneWeight {
  uint32_t bone;
  float weight;
};

inline BoneWeight DecodeWeight(float t) {
  const float limit = 4294967040.0f;  // largest float below 2^32
  const uint32_t whole = t < limit ? static_cast<uint32_t>(t) : 0xFFFFFF00u;
  const uint32_t bone = whole / 2;
  return {bone, t - 2.0f * static_cast<float>(bone)};
}

// Writes the three floats of v at p (any alignment).
inline void StoreVector(void* p, const UtVector3& v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

void GenericPsgpUpdateSkinnedMesh(const UtMatrix* boneMatrices, const UtMatrix* normalMatrices,
                                  const void* srcVertices, void* dstVertices,
                                  unsigned vertexCount, unsigned stride,
                                  const UtVector3** srcNormals, UtVector3** dstNormals,
                                  unsigned normalCount, unsigned computedBytes,
                                  const float* weights, BOOL copyFirst) {
  if (!SkinningArgumentsInRange(stride, normalCount, computedBytes)) return;
  if (!normalMatrices) normalMatrices = boneMatrices;
  const auto* src = static_cast<const unsigned char*>(srcVertices);
  auto* dst = static_cast<unsigned char*>(dstVertices);
  const size_t restBytes = stride - computedBytes;

  for (unsigned i = 0; i < vertexCount; ++i) {
    UtVector3 position(0, 0, 0);
    UtVector3 sums[kSkinningMaxNormalChannels];
    for (unsigned k = 0; k < normalCount; ++k) sums[k] = UtVector3(0, 0, 0);

    UtVector3 source;
    std::memcpy(&source, src, sizeof source);
    // The negative terminator ends the run; a NaN fails the test as well.
    for (; *weights >= 0.0f; ++weights) {
      const BoneWeight bw = DecodeWeight(*weights);
      UtVector3 p;
      UtVec3TransformCoord(&p, &source, &boneMatrices[bw.bone]);
      position += bw.weight * p;
      for (unsigned k = 0; k < normalCount; ++k) {
        UtVector3 n;
        UtVec3TransformNormal(&n, srcNormals[k], &normalMatrices[bw.bone]);
        sums[k] += bw.weight * n;
      }
    }
    ++weights;  // the terminator

    // The copy may overlap the results when the caller skins in place, hence memmove.
    if (copyFirst) std::memmove(dst + computedBytes, src + computedBytes, restBytes);
    StoreVector(dst, position);
    for (unsigned k = 0; k < normalCount; ++k) StoreVector(dstNormals[k], sums[k]);
    if (!copyFirst) std::memmove(dst + computedBytes, src + computedBytes, restBytes);

    src += stride;
    dst += stride;
    for (unsigned k = 0; k < normalCount; ++k) {
      srcNormals[k] = reinterpret_cast<const UtVector3*>(
          reinterpret_cast<const unsigned char*>(srcNormals[k]) + stride);
      dstNormals[k] =
          reinterpret_cast<UtVector3*>(reinterpret_cast<unsigned char*>(dstNormals[k]) + stride);
    }
  }
}
