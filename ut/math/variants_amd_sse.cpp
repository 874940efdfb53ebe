// The AMD SSE array forms: SSE arithmetic over the 3DNow! level. The transforms without a
// division go one element per step with the matrix rows in registers; the others go four at a
// time from four elements up, with the 3DNow! single forms for shorter arrays and for a
// remainder whenever output and input may overlap (otherwise the last group is moved back to end
// at the last element).
#include "variants_amd_sse.h"

#include <algorithm>
#include <cstring>

#include "sse_kernels.h"
#include "variants_3dnow.h"

namespace {

using K = sse::Kernels<sse::ShufpsBroadcast>;

// True when the bytes written for n elements may meet the bytes read.
bool MayOverlap(const void* out, size_t outStride, size_t outSize, const void* in, size_t inStride,
                size_t inSize, unsigned n) {
  const auto* o = static_cast<const unsigned char*>(out);
  const auto* i = static_cast<const unsigned char*>(in);
  const unsigned char* oEnd = o + (n - 1) * outStride + outSize;
  const unsigned char* iEnd = i + (n - 1) * inStride + inSize;
  return o < iEnd && i < oEnd;
}

// One element per step: v * m with the rows loaded once.
template <int inCount, bool affine, typename Out, typename In>
Out* OneByOne(Out* out, UINT outStride, const In* in, UINT inStride, const UtMatrix* m, UINT n) {
  const sse::Rows rows = sse::LoadRows(m);
  auto* dst = reinterpret_cast<unsigned char*>(out);
  const auto* src = reinterpret_cast<const unsigned char*>(in);
  for (UINT k = 0; k < n; ++k) {
    float f[4] = {0, 0, 0, 1};
    std::memcpy(f, src + size_t{k} * inStride, sizeof(In));
    const __m128 r = K::Transform<inCount, affine>(_mm_loadu_ps(f), rows);
    float o[4];
    _mm_storeu_ps(o, r);
    std::memcpy(dst + size_t{k} * outStride, o, sizeof(Out));
  }
  return out;
}

// Four elements per step (see the file comment); `single` is the 3DNow! single form.
template <int inCount, int outCount, bool affine, bool divide, typename Out, typename In,
          typename Single>
Out* InFours(Out* out, UINT outStride, const In* in, UINT inStride, const UtMatrix* m, UINT n,
             Single single) {
  auto* dst = reinterpret_cast<unsigned char*>(out);
  const auto* src = reinterpret_cast<const unsigned char*>(in);
  const auto one = [&](UINT k) {
    In v;
    Out o;
    std::memcpy(&v, src + size_t{k} * inStride, sizeof v);
    single(&o, &v, m);
    std::memcpy(dst + size_t{k} * outStride, &o, sizeof o);
  };
  if (n < 4) {
    for (UINT k = 0; k < n; ++k) one(k);
    return out;
  }
  const sse::SplatMatrix sm(m);
  const auto group = [&](UINT k) {
    __m128 x[4], r[4];
    sse::Gather<inCount>(x, src + size_t{k} * inStride, inStride);
    for (int j = 0; j < outCount; ++j) r[j] = sse::GroupColumn<inCount, affine>(x, sm, j);
    if constexpr (divide) {
      const __m128 w = sse::Reciprocal(sse::GroupColumn<inCount, affine>(x, sm, 3));
      for (int j = 0; j < outCount; ++j) r[j] = _mm_mul_ps(r[j], w);
    }
    sse::Scatter<outCount>(dst + size_t{k} * outStride, outStride, r);
  };
  UINT k = 0;
  for (; k + 4 <= n; k += 4) group(k);
  if (k == n) return out;
  if (MayOverlap(out, outStride, sizeof(Out), in, inStride, sizeof(In), n)) {
    for (; k < n; ++k) one(k);
  } else {
    group(n - 4);
  }
  return out;
}

}  // namespace

UtVector4* AmdSseVec2TransformArray(UtVector4* out, UINT outStride, const UtVector2* v,
                                    UINT vStride, const UtMatrix* m, UINT n) {
  return InFours<2, 4, true, false>(out, outStride, v, vStride, m, n, ThreeDNowVec2Transform);
}

UtVector2* AmdSseVec2TransformCoordArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                         UINT vStride, const UtMatrix* m, UINT n) {
  return InFours<2, 2, true, true>(out, outStride, v, vStride, m, n, ThreeDNowVec2TransformCoord);
}

UtVector2* AmdSseVec2TransformNormalArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                          UINT vStride, const UtMatrix* m, UINT n) {
  return InFours<2, 2, false, false>(out, outStride, v, vStride, m, n,
                                     ThreeDNowVec2TransformNormal);
}

UtVector4* AmdSseVec3TransformArray(UtVector4* out, UINT outStride, const UtVector3* v,
                                    UINT vStride, const UtMatrix* m, UINT n) {
  return OneByOne<3, true>(out, outStride, v, vStride, m, n);
}

UtVector3* AmdSseVec3TransformCoordArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                         UINT vStride, const UtMatrix* m, UINT n) {
  return InFours<3, 3, true, true>(out, outStride, v, vStride, m, n, ThreeDNowVec3TransformCoord);
}

UtVector3* AmdSseVec3TransformNormalArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                          UINT vStride, const UtMatrix* m, UINT n) {
  return InFours<3, 3, false, false>(out, outStride, v, vStride, m, n,
                                     ThreeDNowVec3TransformNormal);
}

UtVector4* AmdSseVec4TransformArray(UtVector4* out, UINT outStride, const UtVector4* v,
                                    UINT vStride, const UtMatrix* m, UINT n) {
  return OneByOne<4, false>(out, outStride, v, vStride, m, n);
}

UtPlane* AmdSsePlaneTransformArray(UtPlane* out, UINT outStride, const UtPlane* p, UINT pStride,
                                   const UtMatrix* m, UINT n) {
  return OneByOne<4, false>(out, outStride, p, pStride, m, n);
}
