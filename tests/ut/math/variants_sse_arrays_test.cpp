// The SSE and SSE2 strided array forms: counts around the grouping threshold of 12, odd strides,
// in place; and the half-to-float groups with their tails.
#include <algorithm>
#include <cstring>
#include <vector>

#include "math_test_util.h"
#include "ut/math/float16_generic.h"
#include "ut/math/plane_generic.h"
#include "ut/math/variants_sse.h"
#include "ut/math/variants_sse2.h"
#include "ut/math/vector_generic.h"
#include "variant_test_inputs.h"

namespace {

using namespace variants;

// Runs an array form over n elements at the given strides (bytes, any value: 4 * members + 3
// leaves every element unaligned) and checks it against the same family's single form called
// once per element (the groups use the same operations, so the bits agree), out of place and in
// place.
template <typename Out, typename In, typename ArrayFn, typename SingleFn, typename GenericFn>
void CheckArray(ArrayFn array, SingleFn single, GenericFn generic, size_t inStride,
                size_t outStride, double rel, const char* name) {
  // One fixed matrix from the shared inputs serves every count, stride and family, so a difference
  // between forms can come only from the grouping and striding.
  const UtMatrix& m = Matrices()[4];
  // The counts sit on both sides of the grouping threshold, with tails of several lengths past it.
  // Count 0 is an empty call, and the only thing checked then is that dst[0] still holds the 0x5A
  // fill.
  for (unsigned n : {0u, 1u, 4u, 11u, 12u, 13u, 14u, 16u, 17u, 19u}) {
    // Each buffer has 8 spare bytes past n strides so the guard byte at n * outStride exists. The
    // two fill patterns differ, so a gap byte copied from input or left unwritten can be told
    // apart.
    std::vector<unsigned char> src(n * inStride + 8, 0xA5), dst(n * outStride + 8, 0x5A);
    for (unsigned i = 0; i < n; ++i) {
      In v;
      // The members vary with i, so an element written to the wrong slot shows. For example, i = 2
      // gives {-2, -0.75, 0.5, 1.5}.
      float f[4] = {0.5f * i - 3, 1.25f - i, 0.125f * i * i, 1 + 0.25f * i};
      // Only the first sizeof(In) bytes of f are taken, so a 2D input gets the first two members
      // and a 3D input the first three.
      std::memcpy(&v, f, sizeof v);
      std::memcpy(src.data() + i * inStride, &v, sizeof v);
    }
    // This snapshot of dst lets the gap bytes be compared after the call; it is taken after the
    // fill and before the array form writes.
    const std::vector<unsigned char> before = dst;
    // The array form must return its output pointer, and it reads n elements starting at src, one
    // every inStride bytes.
    Out* r = array(reinterpret_cast<Out*>(dst.data()), UINT(outStride),
                   reinterpret_cast<const In*>(src.data()), UINT(inStride), &m, n);
    EXPECT_EQ(r, reinterpret_cast<Out*>(dst.data()));
    for (unsigned i = 0; i < n; ++i) {
      In v;
      Out got, one, want;
      std::memcpy(&v, src.data() + i * inStride, sizeof v);
      std::memcpy(&got, dst.data() + i * outStride, sizeof got);
      // The single form is the exact reference (SameFloats), while the generic routine only needs
      // to be near, within rel * 200.
      single(&one, &v, &m);
      generic(&want, &v, &m);
      EXPECT_TRUE(SameFloats(got, one)) << name << " n " << n << " element " << i;
      EXPECT_TRUE(NearFloats(got, want, float(rel * 200))) << name << " element " << i;
      // The gaps between elements are not written.
      for (size_t b = sizeof(Out); b < outStride; ++b)
        EXPECT_EQ(dst[i * outStride + b], before[i * outStride + b]) << name;
    }
    // This is the first byte after the last slot. It catches a tail that writes past n elements.
    EXPECT_EQ(dst[n * outStride], 0x5A) << name;
    // In place is only possible when input and output sizes match. The vec2 and vec3 to vec4 forms
    // are skipped here; every remaining family passes equal strides.
    if constexpr (sizeof(In) == sizeof(Out)) {
      // In place: input and output the same buffer and stride.
      std::vector<unsigned char> same = src;
      // The result must match the out-of-place run bit for bit. That fails if an element's input
      // is read after its slot has already been overwritten.
      array(reinterpret_cast<Out*>(same.data()), UINT(inStride),
            reinterpret_cast<const In*>(same.data()), UINT(inStride), &m, n);
      for (unsigned i = 0; i < n; ++i)
        EXPECT_EQ(0,
                  std::memcmp(same.data() + i * inStride, dst.data() + i * outStride, sizeof(Out)))
            << name << " in place, n " << n << " element " << i;
    }
  }
}

// pad 0 packs elements with no gaps, pad 3 makes every element unaligned, and pad 16 leaves a
// whole 16-byte gap that must stay untouched.
TEST(SseArrays, EveryArrayFormMatchesItsSingleFormAroundTheThreshold) {
  for (size_t pad : {0u, 3u, 16u}) {
    // The vec2 transform turns 8-byte inputs into 16-byte 4D outputs, so in place is skipped for
    // it.
    CheckArray<UtVector4, UtVector2>(SseVec2TransformArray, SseVec2Transform, GenericVec2Transform,
                                     8 + pad, 16 + pad, kReordered, "sse vec2");
    // The SSE2 vec2 forms are checked against the SSE single forms, so both families' vec2 array
    // forms must reproduce the same bits.
    CheckArray<UtVector4, UtVector2>(Sse2Vec2TransformArray, SseVec2Transform, GenericVec2Transform,
                                     8 + pad, 16 + pad, kReordered, "sse2 vec2");
    // The coord forms use the kRefined tolerance and all the other forms use kReordered.
    CheckArray<UtVector2, UtVector2>(SseVec2TransformCoordArray, SseVec2TransformCoord,
                                     GenericVec2TransformCoord, 8 + pad, 8 + pad, kRefined,
                                     "sse coord2");
    CheckArray<UtVector2, UtVector2>(Sse2Vec2TransformCoordArray, SseVec2TransformCoord,
                                     GenericVec2TransformCoord, 8 + pad, 8 + pad, kRefined,
                                     "sse2 coord2");
    CheckArray<UtVector2, UtVector2>(SseVec2TransformNormalArray, SseVec2TransformNormal,
                                     GenericVec2TransformNormal, 8 + pad, 8 + pad, kReordered,
                                     "sse normal2");
    CheckArray<UtVector2, UtVector2>(Sse2Vec2TransformNormalArray, SseVec2TransformNormal,
                                     GenericVec2TransformNormal, 8 + pad, 8 + pad, kReordered,
                                     "sse2 normal2");
    CheckArray<UtVector4, UtVector3>(SseVec3TransformArray, SseVec3Transform, GenericVec3Transform,
                                     12 + pad, 16 + pad, kReordered, "sse vec3");
    CheckArray<UtVector4, UtVector3>(Sse2Vec3TransformArray, Sse2Vec3Transform,
                                     GenericVec3Transform, 12 + pad, 16 + pad, kReordered,
                                     "sse2 vec3");
    CheckArray<UtVector3, UtVector3>(SseVec3TransformCoordArray, SseVec3TransformCoord,
                                     GenericVec3TransformCoord, 12 + pad, 12 + pad, kRefined,
                                     "sse coord3");
    CheckArray<UtVector3, UtVector3>(Sse2Vec3TransformCoordArray, Sse2Vec3TransformCoord,
                                     GenericVec3TransformCoord, 12 + pad, 12 + pad, kRefined,
                                     "sse2 coord3");
    CheckArray<UtVector3, UtVector3>(SseVec3TransformNormalArray, SseVec3TransformNormal,
                                     GenericVec3TransformNormal, 12 + pad, 12 + pad, kReordered,
                                     "sse normal3");
    CheckArray<UtVector3, UtVector3>(Sse2Vec3TransformNormalArray, Sse2Vec3TransformNormal,
                                     GenericVec3TransformNormal, 12 + pad, 12 + pad, kReordered,
                                     "sse2 normal3");
    CheckArray<UtVector4, UtVector4>(SseVec4TransformArray, SseVec4Transform, GenericVec4Transform,
                                     16 + pad, 16 + pad, kReordered, "sse vec4");
    CheckArray<UtVector4, UtVector4>(Sse2Vec4TransformArray, Sse2Vec4Transform,
                                     GenericVec4Transform, 16 + pad, 16 + pad, kReordered,
                                     "sse2 vec4");
    // Planes are 16 bytes in and out, the same as vec4.
    CheckArray<UtPlane, UtPlane>(SsePlaneTransformArray, SsePlaneTransform, GenericPlaneTransform,
                                 16 + pad, 16 + pad, kReordered, "sse plane");
    CheckArray<UtPlane, UtPlane>(Sse2PlaneTransformArray, Sse2PlaneTransform, GenericPlaneTransform,
                                 16 + pad, 16 + pad, kReordered, "sse2 plane");
  }
}

// Decoding is exact: every half, in groups of eight and in every tail length, gives the generic
// form's bits, and nothing past n is written.
TEST(SseArrays, HalfToFloatMatchesGenericForEveryValueAndTail) {
  // The index is the bit pattern, so the vector holds every half exactly once.
  std::vector<UtFloat16> all(65536);
  for (unsigned i = 0; i < 65536; ++i) all[i] = static_cast<UtFloat16>(i);
  std::vector<float> want(65536);
  // The generic decode is the reference. Comparing with memcmp means signed zeros and NaN bit
  // patterns must match too, not just values.
  GenericFloat16To32Array(want.data(), all.data(), 65536);
  for (auto fn : {SseFloat16To32Array, Sse2Float16To32Array}) {
    std::vector<float> got(65536);
    // The decode must return the destination pointer.
    EXPECT_EQ(fn(got.data(), all.data(), 65536), got.data());
    EXPECT_EQ(0, std::memcmp(got.data(), want.data(), sizeof(float) * 65536));
    // Shifted starts put the zero-exponent halves at every lane beside normal ones.
    for (unsigned shift = 1; shift < 8; ++shift) {
      // The -7 fill makes sure every compared float comes from this call rather than the previous
      // one.
      std::fill(got.begin(), got.end(), -7.0f);
      // Halves below 1024 have a zero exponent field. Starting shift values early puts the change
      // from zero-exponent to normal at lane shift. For example, shift 3 starts at 1021, decodes
      // 48 values, and the first normal half sits at lane 3.
      fn(got.data(), all.data() + 1024 - shift, 16 * shift);
      EXPECT_EQ(0, std::memcmp(got.data(), want.data() + 1024 - shift,
                               sizeof(float) * 16 * shift))
          << "shift " << shift;
      // Adding 32768 sets the sign bit, which places the same boundary among negative halves.
      fn(got.data(), all.data() + 32768 + 1024 - shift, 16 * shift);
      EXPECT_EQ(0, std::memcmp(got.data(), want.data() + 32768 + 1024 - shift,
                               sizeof(float) * 16 * shift))
          << "negative, shift " << shift;
    }
    // Groups mixing normal halves with zeros and denormals, and each tail length.
    const UtFloat16 mixed[] = {0x3C00, 0x0001, 0x8000, 0x7FFF, 0x03FF, 0xC000,
                               0x0400, 0x7C00, 0x3555, 0x8001, 0xFBFF, 0x0000,
                               0x1234, 0x4321, 0x7BFF, 0x83FF, 0x3C01};
    // The mixed list has 17 halves, so n from 0 to 17 gives every tail length 0 to 7 after zero,
    // one and two groups of eight. The 18-float buffer always keeps at least one guard.
    for (unsigned n = 0; n <= 17; ++n) {
      float out[18], ref[18];
      for (float& f : out) f = -7.0f;
      fn(out, mixed, n);
      GenericFloat16To32Array(ref, mixed, n);
      // For n = 0 this compares nothing, and the check that matters is the loop below.
      EXPECT_EQ(0, std::memcmp(out, ref, n * sizeof(float))) << "n " << n;
      // Every slot from n onward must still hold -7.
      for (unsigned i = n; i < 18; ++i) EXPECT_EQ(out[i], -7.0f) << "n " << n;
    }
  }
}

}  // namespace
