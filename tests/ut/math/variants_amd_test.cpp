// The 3DNow!, K7 and AMD SSE forms: their arithmetic without denormals, their sine and cosine,
// their half-precision arrays in fours, the AMD SSE array grouping, and every other form of the
// family against the generic routine.
#include <cstring>
#include <limits>
#include <vector>

#include "math_test_util.h"
#include "ut/math/float16_generic.h"
#include "ut/math/matrix_generic.h"
#include "ut/math/plane_generic.h"
#include "ut/math/quaternion_generic.h"
#include "ut/math/variants_3dnow.h"
#include "ut/math/variants_amd_sse.h"
#include "ut/math/variants_k7.h"
#include "ut/math/vector_generic.h"
#include "variant_test_inputs.h"

namespace {

using namespace variants;

// 1e-39 is below the smallest normal float (about 1.18e-38), so the 3DNow! transform flushes x to
// zero while the generic routine keeps it; that difference is the point of the first two
// expectations.
TEST(ThreeDNowForms, DenormalInputsAndResultsAreZero) {
  const UtVector3 denormal(1e-39f, 2, 0);
  UtVector4 got, generic;
  ThreeDNowVec3Transform(&got, &denormal, &kIdentity);
  GenericVec3Transform(&generic, &denormal, &kIdentity);
  EXPECT_EQ(got.x, 0.0f);
  EXPECT_EQ(generic.x, 1e-39f);
  // Only the top-left entry is tiny, so x becomes 1e-20 * 1e-20 = 1e-40, a denormal that is
  // flushed, while y passes through the identity part unchanged as 3.
  const UtMatrix small(1e-20f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  const UtVector3 v(1e-20f, 3, 0);
  ThreeDNowVec3Transform(&got, &v, &small);
  EXPECT_EQ(got.x, 0.0f);  // 1e-40 is denormal
  EXPECT_EQ(got.y, 3.0f);
  // The squared length of (1e-20, 0, 0) is denormal, hence zero: the vector normalises to zeros.
  const UtVector3 tiny(1e-20f, 0, 0);
  UtVector3 n;
  // 1e-20 squared is 1e-40, which is flushed to zero; the normalise then returns the zero vector
  // instead of dividing by a vanished length.
  EXPECT_TRUE(SameFloats(*ThreeDNowVec3Normalize(&n, &tiny), UtVector3(0, 0, 0)));
  // Just above 2^-126 it normalises (the SSE forms' 2^-46 does not apply).
  const UtVector3 above(1.2e-19f, 0, 0);
  // 1.2e-19 squared is about 1.44e-38, just above the smallest normal, so the length survives and
  // x normalises to 1 within 1e-6.
  EXPECT_NEAR(ThreeDNowVec3Normalize(&n, &above)->x, 1.0f, 1e-6f);
}

TEST(ThreeDNowForms, SineAndCosineAgreeWithGenericRotations) {
  // The angles cover zero, each octant boundary near pi/4 and pi/2, negatives, several full turns
  // (100 and -250) and a value small enough that the sine is nearly the angle itself.
  const float angles[] = {0.0f, 0.3f,  -0.7853982f, 0.7853982f, 1.5707964f, -2.0f, 3.1415927f,
                          4.0f, -5.5f, 10.0f,       100.0f,     -250.0f,    1e-5f};
  using Rot = UtMatrix* (*)(UtMatrix*, float);
  // Each pair holds a 3DNow! rotation and its generic counterpart, so the same angle runs through
  // the X, Y and Z builders in one loop.
  const std::pair<Rot, Rot> rotations[] = {{ThreeDNowMatrixRotationX, GenericMatrixRotationX},
                                           {ThreeDNowMatrixRotationY, GenericMatrixRotationY},
                                           {ThreeDNowMatrixRotationZ, GenericMatrixRotationZ}};
  const UtVector3 axis(1, -2, 0.5f);
  for (float a : angles) {
    // The Taylor series stop at r^7 and r^8 on [0, pi/4]: about 3e-7, plus the reduction's
    // rounding, which grows with the octant number.
    const float bound = 1e-6f + std::fabs(a) * 1e-8f;
    for (const auto& [mine, generic] : rotations) {
      UtMatrix got, want;
      // The streamed angle identifies which input failed, because the three rotations share one
      // message.
      EXPECT_TRUE(Near(*mine(&got, a), *generic(&want, a), bound)) << a;
    }
    UtMatrix got, want;
    // Axis rotations mix sine, cosine and the axis components, so they get an extra 1e-6 on top of
    // the angle bound.
    EXPECT_TRUE(Near(*ThreeDNowMatrixRotationAxis(&got, &axis, a),
                     *GenericMatrixRotationAxis(&want, &axis, a), bound + 1e-6f))
        << a;
    UtQuaternion q, wantQ;
    EXPECT_TRUE(NearFloats(*ThreeDNowQuaternionRotationAxis(&q, &axis, a),
                           *GenericQuaternionRotationAxis(&wantQ, &axis, a), bound + 1e-6f));
    // The quaternion yaw-pitch-roll uses three angles per call and gets 3 times the bound. The
    // matrix form composes more products and gets 6 times the bound.
    for (float b : {0.0f, 1.0f, -2.5f}) {
      EXPECT_TRUE(NearFloats(*ThreeDNowQuaternionRotationYawPitchRoll(&q, a, b, -a),
                             *GenericQuaternionRotationYawPitchRoll(&wantQ, a, b, -a), 3 * bound));
      EXPECT_TRUE(Near(*ThreeDNowMatrixRotationYawPitchRoll(&got, b, a, 0.5f),
                       *GenericMatrixRotationYawPitchRoll(&want, b, a, 0.5f), 6 * bound));
    }
  }
}

TEST(ThreeDNowForms, OtherFormsAgreeWithGeneric) {
  const auto& v = Vectors();
  // Entry 4 of the shared matrix table is used for every matrix check below.
  const UtMatrix& m = Matrices()[4];
  UtMatrix got, want;
  EXPECT_TRUE(SameBits(*ThreeDNowMatrixTranspose(&got, &m), *GenericMatrixTranspose(&want, &m)));
  UtMatrix inPlace = m;
  // Passing the same matrix as source and destination checks that an in-place transpose reads
  // every element before it is overwritten.
  EXPECT_TRUE(SameBits(*ThreeDNowMatrixTranspose(&inPlace, &inPlace), want));
  EXPECT_TRUE(SameBits(*ThreeDNowMatrixTranslation(&got, 1, -2, 3),
                       *GenericMatrixTranslation(&want, 1, -2, 3)));
  EXPECT_TRUE(SameBits(*ThreeDNowMatrixScaling(&got, 2, 0.5f, -1),
                       *GenericMatrixScaling(&want, 2, 0.5f, -1)));
  for (const UtVector4& a : v) {
    const UtQuaternion q(a.x, a.y, a.z, a.w), r(0.5f, -0.25f, 2, 1);
    UtQuaternion gq, wq;
    // The product tolerance scales with q's length. For example, |q| = 1 gives 4 * 1 * 2.2 = 8.8.
    const double mag = 4 * std::sqrt(double(UtVec4LengthSq(&a))) * 2.2;
    ThreeDNowQuaternionMultiply(&gq, &q, &r);
    GenericQuaternionMultiply(&wq, &q, &r);
    for (int j = 0; j < 4; ++j)
      EXPECT_TRUE(Agrees(Floats(gq)[j], Floats(wq)[j], mag, kReordered, "product"));
    ThreeDNowQuaternionInverse(&gq, &q);
    GenericQuaternionInverse(&wq, &q);
    for (int j = 0; j < 4; ++j)
      EXPECT_TRUE(Agrees(Floats(gq)[j], Floats(wq)[j], std::fabs(Floats(wq)[j]), kRefined, "inv"));
    UtMatrix gm, wm;
    EXPECT_TRUE(Near(*ThreeDNowMatrixRotationQuaternion(&gm, &q),
                     *GenericMatrixRotationQuaternion(&wm, &q),
                     float(1e-6 * (1 + UtVec4LengthSq(&a)))));
    // The K7 and 3DNow! quaternion-to-matrix forms must agree bit for bit, not just within a
    // tolerance.
    EXPECT_TRUE(SameBits(*K7MatrixRotationQuaternion(&gm, &q),
                         *ThreeDNowMatrixRotationQuaternion(&wm, &q)));
    const UtVector3 point(a.x, a.y, a.z), normal(0.6f, 0, 0.8f);
    UtPlane gp, wp;
    ThreeDNowPlaneFromPointNormal(&gp, &point, &normal);
    GenericPlaneFromPointNormal(&wp, &point, &normal);
    // The plane's d term grows with the point's distance, so the tolerance scales with |d|.
    EXPECT_TRUE(NearFloats(gp, wp, 1e-6f * (1 + std::fabs(wp.d))));
  }
  // These components have a squared length of about 0.54 + 0.459, which is close to one, so the
  // matrix built from them is a rotation. Both quaternion extractors are compared against the
  // generic extraction from that same matrix.
  const UtQuaternion unit(0.1f, -0.7f, 0.2f, 0.677495f);
  UtMatrix rotation;
  GenericMatrixRotationQuaternion(&rotation, &unit);
  UtQuaternion gq, wq;
  GenericQuaternionRotationMatrix(&wq, &rotation);
  EXPECT_TRUE(NearFloats(*ThreeDNowQuaternionRotationMatrix(&gq, &rotation), wq, 2e-6f));
  EXPECT_TRUE(NearFloats(*K7QuaternionRotationMatrix(&gq, &rotation), wq, 2e-6f));
  UtVector4 gc, wc;
  // The four-dimensional cross product of the first three shared vectors has a loose 1e-4
  // tolerance because it sums products of three components.
  ThreeDNowVec4Cross(&gc, &v[0], &v[1], &v[2]);
  GenericVec4Cross(&wc, &v[0], &v[1], &v[2]);
  EXPECT_TRUE(NearFloats(gc, wc, 1e-4f));
  const UtPlane plane(1, -2, 0.5f, 4);
  const UtVector3 p1(1, 2, 3), p2(-2, 5, 0.5f);
  UtVector3 gi, wi;
  // ASSERT stops the test if no intersection is reported, because gi would then be meaningless for
  // the comparison below.
  ASSERT_TRUE(ThreeDNowPlaneIntersectLine(&gi, &plane, &p1, &p2));
  GenericPlaneIntersectLine(&wi, &plane, &p1, &p2);
  EXPECT_TRUE(NearFloats(gi, wi, 2e-5f));
  const UtVector4 light(1, 3, -2, 0.5f);
  EXPECT_TRUE(Near(*ThreeDNowMatrixShadow(&got, &light, &plane),
                   *GenericMatrixShadow(&want, &light, &plane), 2e-5f));
  EXPECT_TRUE(
      Near(*ThreeDNowMatrixReflect(&got, &plane), *GenericMatrixReflect(&want, &plane), 2e-5f));
  // Splines and blends: the generic weights and order, without denormals: equal bits here.
  for (float s : {0.0f, 0.3f, 1.0f, 2.25f}) {
    UtVector4 g4, w4;
    EXPECT_TRUE(SameFloats(*ThreeDNowVec4Hermite(&g4, &v[0], &v[1], &v[2], &v[3], s),
                           *GenericVec4Hermite(&w4, &v[0], &v[1], &v[2], &v[3], s)));
    EXPECT_TRUE(SameFloats(*ThreeDNowVec4CatmullRom(&g4, &v[0], &v[1], &v[2], &v[3], s),
                           *GenericVec4CatmullRom(&w4, &v[0], &v[1], &v[2], &v[3], s)));
    EXPECT_TRUE(SameFloats(*ThreeDNowVec4BaryCentric(&g4, &v[0], &v[1], &v[2], s, 1 - s),
                           *GenericVec4BaryCentric(&w4, &v[0], &v[1], &v[2], s, 1 - s)));
    const UtVector3 a(1, 2, 3), b(-1, 0.5f, 2), c(4, 4, -4), d(0.25f, 0, 1);
    UtVector3 g3, w3;
    EXPECT_TRUE(SameFloats(*ThreeDNowVec3Hermite(&g3, &a, &b, &c, &d, s),
                           *GenericVec3Hermite(&w3, &a, &b, &c, &d, s)));
    EXPECT_TRUE(SameFloats(*ThreeDNowVec3CatmullRom(&g3, &a, &b, &c, &d, s),
                           *GenericVec3CatmullRom(&w3, &a, &b, &c, &d, s)));
    EXPECT_TRUE(SameFloats(*ThreeDNowVec3BaryCentric(&g3, &a, &b, &c, s, 0.5f),
                           *GenericVec3BaryCentric(&w3, &a, &b, &c, s, 0.5f)));
    const UtVector2 e(1, 2), f(-3, 0.5f), g(2, 2), h(0, 1);
    UtVector2 g2, w2;
    EXPECT_TRUE(SameFloats(*ThreeDNowVec2Hermite(&g2, &e, &f, &g, &h, s),
                           *GenericVec2Hermite(&w2, &e, &f, &g, &h, s)));
    EXPECT_TRUE(SameFloats(*ThreeDNowVec2CatmullRom(&g2, &e, &f, &g, &h, s),
                           *GenericVec2CatmullRom(&w2, &e, &f, &g, &h, s)));
    EXPECT_TRUE(SameFloats(*ThreeDNowVec2BaryCentric(&g2, &e, &f, &g, s, 0.5f),
                           *GenericVec2BaryCentric(&w2, &e, &f, &g, s, 0.5f)));
  }
  const UtVector2 v2(3, -4);
  UtVector2 n2;
  // (3, -4) has length 5, so the exact result is (0.6, -0.8).
  EXPECT_TRUE(NearFloats(*ThreeDNowVec2Normalize(&n2, &v2), UtVector2(0.6f, -0.8f), 1e-6f));
}

TEST(ThreeDNowForms, ProjectionAndBothUnprojectionsAgreeWithGeneric) {
  // The projection and view come from entries 2 and 1 of the shared table. The world matrix scales
  // by 2 and translates by (1, 2, 3).
  const UtMatrix& projection = Matrices()[2];
  const UtMatrix& view = Matrices()[1];
  const UtMatrix world(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1);
  // The fields are X 10, Y 20, width 640, height 480 and depth range 0 to 1, so a screen x of 10
  // corresponds to the viewport's left edge.
  D3DVIEWPORT9 viewport = {10, 20, 640, 480, 0.0f, 1.0f};
  const UtVector3 point(0.5f, -1, 4);
  UtVector3 want, got;
  GenericVec3Project(&want, &point, &viewport, &projection, &view, &world);
  ThreeDNowVec3Project(&got, &point, &viewport, &projection, &view, &world);
  // Projection ends in pixel units, where a relative error of a few ulps is already a thousandth
  // of a pixel, hence the 2e-3 tolerance.
  EXPECT_TRUE(NearFloats(got, want, 2e-3f));
  // Both unprojection forms share one signature, so a single loop runs the same checks on each.
  for (auto unproject : {ThreeDNowVec3Unproject, K7Vec3Unproject}) {
    UtVector3 back, wantBack;
    GenericVec3Unproject(&wantBack, &want, &viewport, &projection, &view, &world);
    unproject(&back, &want, &viewport, &projection, &view, &world);
    EXPECT_TRUE(NearFloats(back, wantBack, 1e-3f));
    // Unprojecting the generic projection must also recover the original point, which is a round
    // trip and not only an agreement with the generic routine.
    EXPECT_TRUE(NearFloats(back, point, 1e-3f));
    // A singular combination has no unprojection: NaNs.
    const UtMatrix flat(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    // The third row of flat is all zero, so any product with it is singular. The call is given
    // null for viewport, view and world, and only the NaN in x is checked.
    unproject(&back, &want, nullptr, &flat, nullptr, nullptr);
    EXPECT_TRUE(std::isnan(back.x));
  }
}

TEST(ThreeDNowForms, HalfEncoderMatchesGenericExceptTheLastBitOfDenormals) {
  struct Case {
    float in;
    UtFloat16 want;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {70000.0f, 0x7C46}, {1.0f, 0x3C00},     {-2.0f, 0xC000},      {0.1f, 0x2E66},
      {65504.0f, 0x7BFF}, {65520.0f, 0x7C00}, {131040.0f, 0x7FFF},  {inf, 0x7FFF},
      {-inf, 0xFFFF},     {0x1p-24f, 0x0001}, {0x1.8p-24f, 0x0002}, {0x1p-25f, 0x0000},
      {-0.0f, 0x8000},    {0x1p-46f, 0x0000}, {1e-40f, 0x0000},     {0x1.ffcp-15f, 0x0400}};
  for (const Case& c : cases) {
    // Each output starts at 0x1234, so a missed write shows up as a wrong value rather than as
    // leftover zeros.
    UtFloat16 h = 0x1234;
    ThreeDNowFloat32To16Array(&h, &c.in, 1);
    EXPECT_EQ(h, c.want) << c.in;
    // And inside a group of four.
    const float four[4] = {c.in, c.in, c.in, c.in};
    UtFloat16 out[4];
    // Four equal inputs send the value through the grouped path rather than the path used for
    // counts below four.
    ThreeDNowFloat32To16Array(out, four, 4);
    for (UtFloat16 o : out) EXPECT_EQ(o, c.want) << c.in;
  }
  // A sweep over float bit patterns: equal, except by one in a denormal result.
  std::vector<float> in;
  // A 64-bit counter is needed because a 32-bit one could never reach 1 << 32 and the loop would
  // not end. A step of 40009 gives about 107,350 patterns spread over all signs, exponents and
  // NaNs.
  for (uint64_t b = 0; b < (1ull << 32); b += 40009) in.push_back(FromBits(uint32_t(b)));
  std::vector<UtFloat16> got(in.size()), want(in.size());
  ThreeDNowFloat32To16Array(got.data(), in.data(), unsigned(in.size()));
  GenericFloat32To16Array(want.data(), in.data(), unsigned(in.size()));
  unsigned denormalDifferences = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    if (got[i] == want[i]) continue;
    // A half whose exponent bits are all zero is a zero or a denormal. Only these results may
    // differ, and only by one in the last bit.
    const bool denormal = (want[i] & 0x7C00) == 0 || (got[i] & 0x7C00) == 0;
    EXPECT_TRUE(denormal && std::abs(int(got[i]) - int(want[i])) == 1)
        << in[i] << ": " << got[i] << " vs " << want[i];
    ++denormalDifferences;
  }
  // The off-by-one denormal results must stay below 1% of the sampled patterns.
  EXPECT_LT(denormalDifferences, in.size() / 100);
}

// Counts below four go to the generic routine; a remainder is covered by a last group moved
// back, and nothing past n is written.
TEST(ThreeDNowForms, HalfArraysInFoursWithOverlappingTails) {
  // Every one of the 65536 half bit patterns is decoded, and the float bits must equal the generic
  // results exactly.
  std::vector<UtFloat16> all(65536);
  for (unsigned i = 0; i < 65536; ++i) all[i] = UtFloat16(i);
  std::vector<float> want(65536), got(65536);
  GenericFloat16To32Array(want.data(), all.data(), 65536);
  ThreeDNowFloat16To32Array(got.data(), all.data(), 65536);
  EXPECT_EQ(0, std::memcmp(got.data(), want.data(), got.size() * sizeof(float)));
  const float values[] = {1, -2, 0.1f, 65504, 3.5f, -0.25f, 1e-3f, 7, 100000, -9};
  // Counts 0 to 10 cover the short counts handled generically, exact groups of 4 and 8, and every
  // remainder after one or two groups.
  for (unsigned n = 0; n <= 10; ++n) {
    UtFloat16 h[11], hw[11];
    // The marker 0xABCD in the eleven slots shows whether anything at or past index n was written.
    for (UtFloat16& x : h) x = 0xABCD;
    // The encoder returns its output pointer, including when n is zero.
    EXPECT_EQ(ThreeDNowFloat32To16Array(h, values, n), h);
    GenericFloat32To16Array(hw, values, n);
    for (unsigned i = 0; i < n; ++i) EXPECT_EQ(h[i], hw[i]) << "n " << n << " at " << i;
    for (unsigned i = n; i < 11; ++i) EXPECT_EQ(h[i], 0xABCD) << "n " << n;
    float f[11];
    for (float& x : f) x = -7;
    ThreeDNowFloat16To32Array(f, hw, n);
    // want holds the decoding of every half pattern, indexed by pattern. For example, hw[i] =
    // 0x3C00 is checked against want[0x3C00].
    for (unsigned i = 0; i < n; ++i) EXPECT_EQ(Bits(f[i]), Bits(want[hw[i]])) << "n " << n;
    for (unsigned i = n; i < 11; ++i) EXPECT_EQ(f[i], -7.0f) << "n " << n;
  }
}

// Fills n strided elements of `members` floats each, the gaps with a marker.
std::vector<unsigned char> StridedInput(unsigned n, size_t stride, int members) {
  // The buffer has eight spare bytes past n strides. Every byte starts as 0xA5, so the gaps
  // between elements keep that marker.
  std::vector<unsigned char> b(n * stride + 8, 0xA5);
  for (unsigned i = 0; i < n; ++i) {
    // The values differ per element so that a misplaced element is noticed. For example, i = 2
    // gives {-2, -0.75, 1.5, 1.5}. Only the first `members` floats are copied.
    const float f[4] = {0.5f * i - 3, 1.25f - i, 0.125f * i * i + 1, 1 + 0.25f * i};
    std::memcpy(b.data() + i * stride, f, members * sizeof(float));
  }
  return b;
}

template <typename Out, typename In, typename ArrayFn, typename SingleFn>
void CheckAmdArray(ArrayFn array, SingleFn single, double rel, const char* name) {
  const UtMatrix& m = Matrices()[4];
  // Adding 3 and 5 bytes makes the strides odd. For example, a 12-byte input gets a 15-byte
  // stride, so most elements start off any 4-byte boundary.
  const size_t inStride = sizeof(In) + 3, outStride = sizeof(Out) + 5;
  // The counts include zero, below one group of four, exact multiples and every remainder from 1
  // to 3 after one or two groups.
  for (unsigned n : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 12u, 13u}) {
    const std::vector<unsigned char> src = StridedInput(n, inStride, sizeof(In) / 4);
    // The output is pre-filled with 0x5A, so both the gaps within each stride and the byte after
    // the last element can be checked untouched.
    std::vector<unsigned char> dst(n * outStride + 8, 0x5A);
    array(reinterpret_cast<Out*>(dst.data()), UINT(outStride),
          reinterpret_cast<const In*>(src.data()), UINT(inStride), &m, n);
    for (unsigned i = 0; i < n; ++i) {
      In v;
      Out got, want;
      // Elements are copied out with memcpy because they sit at unaligned offsets.
      std::memcpy(&v, src.data() + i * inStride, sizeof v);
      std::memcpy(&got, dst.data() + i * outStride, sizeof got);
      single(&want, &v, &m);
      for (size_t j = 0; j < sizeof(Out) / 4; ++j)
        EXPECT_TRUE(
            Agrees(Floats(got)[j], Floats(want)[j], 100 + std::fabs(Floats(want)[j]), rel, name))
            << "n " << n << " element " << i;
      // Bytes between the end of one output element and the start of the next stride must keep the
      // marker.
      for (size_t b = sizeof(Out); b < outStride; ++b) EXPECT_EQ(dst[i * outStride + b], 0x5A);
    }
    // This byte immediately follows the last stride slot. A write past n would change it.
    EXPECT_EQ(dst[n * outStride], 0x5A);
    // In-place use needs equal element sizes. The vec2 and vec3 transforms produce four-component
    // results, so they skip this block at compile time.
    if constexpr (sizeof(In) == sizeof(Out)) {
      // In place the remainder goes one at a time; out of place the last group moves back.
      // Both give the values above.
      std::vector<unsigned char> same = src;
      // The same buffer and stride serve as both source and destination, which runs the in-place
      // path.
      array(reinterpret_cast<Out*>(same.data()), UINT(inStride),
            reinterpret_cast<const In*>(same.data()), UINT(inStride), &m, n);
      for (unsigned i = 0; i < n; ++i) {
        Out inPlace, outOfPlace;
        std::memcpy(&inPlace, same.data() + i * inStride, sizeof inPlace);
        std::memcpy(&outOfPlace, dst.data() + i * outStride, sizeof outOfPlace);
        for (size_t j = 0; j < sizeof(Out) / 4; ++j)
          EXPECT_TRUE(Agrees(Floats(inPlace)[j], Floats(outOfPlace)[j],
                             100 + std::fabs(Floats(outOfPlace)[j]), rel, name))
              << "in place, n " << n << " element " << i;
      }
    }
  }
}

TEST(AmdSseArrays, AgreeWithTheSingleFormsInAndOutOfPlace) {
  // Each pair names the result type, then the input type. Coordinate forms divide by w and use the
  // kRefined tolerance. The others use kReordered.
  CheckAmdArray<UtVector4, UtVector2>(AmdSseVec2TransformArray, GenericVec2Transform, kReordered,
                                      "vec2");
  CheckAmdArray<UtVector2, UtVector2>(AmdSseVec2TransformCoordArray, GenericVec2TransformCoord,
                                      kRefined, "coord2");
  CheckAmdArray<UtVector2, UtVector2>(AmdSseVec2TransformNormalArray, GenericVec2TransformNormal,
                                      kReordered, "normal2");
  CheckAmdArray<UtVector4, UtVector3>(AmdSseVec3TransformArray, GenericVec3Transform, kReordered,
                                      "vec3");
  CheckAmdArray<UtVector3, UtVector3>(AmdSseVec3TransformCoordArray, GenericVec3TransformCoord,
                                      kRefined, "coord3");
  CheckAmdArray<UtVector3, UtVector3>(AmdSseVec3TransformNormalArray, GenericVec3TransformNormal,
                                      kReordered, "normal3");
  CheckAmdArray<UtVector4, UtVector4>(AmdSseVec4TransformArray, GenericVec4Transform, kReordered,
                                      "vec4");
  CheckAmdArray<UtPlane, UtPlane>(AmdSsePlaneTransformArray, GenericPlaneTransform, kReordered,
                                  "plane");
}

// Without a division the group arithmetic is the single forms' arithmetic: in place (remainder
// one at a time) and out of place (last group moved back) agree bit for bit for 5, 6 and 7.
TEST(AmdSseArrays, DirectionFormsAgreeBitForBitInPlaceAndOutOfPlace) {
  const UtMatrix& m = Matrices()[4];
  for (unsigned n : {5u, 6u, 7u}) {
    // A stride of 12 packs three-float elements with no gaps.
    const std::vector<unsigned char> src = StridedInput(n, 12, 3);
    std::vector<unsigned char> out(src.size()), same = src;
    AmdSseVec3TransformNormalArray(reinterpret_cast<UtVector3*>(out.data()), 12,
                                   reinterpret_cast<const UtVector3*>(src.data()), 12, &m, n);
    AmdSseVec3TransformNormalArray(reinterpret_cast<UtVector3*>(same.data()), 12,
                                   reinterpret_cast<const UtVector3*>(same.data()), 12, &m, n);
    // The first n * 12 bytes must be identical between the out-of-place and in-place runs, not
    // merely within a tolerance.
    EXPECT_EQ(0, std::memcmp(out.data(), same.data(), n * 12)) << n;
  }
}

}  // namespace

namespace {

// The logarithm, exponential, axis-angle and the spherical interpolations run on the family's
// own arc-cosine, arc-tangent and sine.
TEST(ThreeDNowForms, InterpolationsLogarithmAndAffineAgreeWithGeneric) {
  // These are unnormalised starting values. They are made unit length on the next line because the
  // logarithm, slerp and squad comparisons work on unit quaternions.
  UtQuaternion qs[4] = {UtQuaternion(0.1f, 0.2f, 0.3f, 0.9f), UtQuaternion(-0.5f, 0.5f, 0.1f, 0.7f),
                        UtQuaternion(0.3f, -0.6f, 0.7f, 0.2f),
                        UtQuaternion(0.9f, 0.1f, 0.0f, -0.4f)};
  for (UtQuaternion& q : qs) GenericQuaternionNormalize(&q, &q);
  const float bound = 5e-6f;
  for (const UtQuaternion& q : qs) {
    UtQuaternion got, want;
    EXPECT_TRUE(
        NearFloats(*ThreeDNowQuaternionLn(&got, &q), *GenericQuaternionLn(&want, &q), bound));
    // The generic logarithm is the input to both exponentials, so an error in the 3DNow! logarithm
    // cannot carry into the exponential check.
    UtQuaternion ln = want;
    EXPECT_TRUE(
        NearFloats(*ThreeDNowQuaternionExp(&got, &ln), *GenericQuaternionExp(&want, &ln), bound));
    UtVector3 axis, wantAxis;
    float angle = 0, wantAngle = 0;
    ThreeDNowQuaternionToAxisAngle(&q, &axis, &angle);
    GenericQuaternionToAxisAngle(&q, &wantAxis, &wantAngle);
    // The axis must match exactly. Only the angle, which goes through the family's arc-cosine,
    // gets a tolerance.
    EXPECT_TRUE(SameFloats(axis, wantAxis));
    EXPECT_NEAR(angle, wantAngle, bound);
  }
  for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
    UtQuaternion got, want;
    EXPECT_TRUE(NearFloats(*ThreeDNowQuaternionSlerp(&got, &qs[0], &qs[1], t),
                           *GenericQuaternionSlerp(&want, &qs[0], &qs[1], t), bound));
    // The nearer of q and -q: the second is on the far side of the first here.
    const UtQuaternion far = -qs[3];
    EXPECT_TRUE(NearFloats(*ThreeDNowQuaternionSlerp(&got, &qs[2], &far, t),
                           *GenericQuaternionSlerp(&want, &qs[2], &far, t), bound));
    // Squad nests three slerps and the barycentric form nests two, so both get three times the
    // bound.
    EXPECT_TRUE(NearFloats(*ThreeDNowQuaternionSquad(&got, &qs[0], &qs[1], &qs[2], &qs[3], t),
                           *GenericQuaternionSquad(&want, &qs[0], &qs[1], &qs[2], &qs[3], t),
                           3 * bound));
    EXPECT_TRUE(NearFloats(*ThreeDNowQuaternionBaryCentric(&got, &qs[0], &qs[1], &qs[2], t, 0.3f),
                           *GenericQuaternionBaryCentric(&want, &qs[0], &qs[1], &qs[2], t, 0.3f),
                           3 * bound));
  }
  UtQuaternion a, b, c, wa, wb, wc;
  ThreeDNowQuaternionSquadSetup(&a, &b, &c, &qs[0], &qs[1], &qs[2], &qs[3]);
  GenericQuaternionSquadSetup(&wa, &wb, &wc, &qs[0], &qs[1], &qs[2], &qs[3]);
  EXPECT_TRUE(NearFloats(a, wa, 4 * bound));
  EXPECT_TRUE(NearFloats(b, wb, 4 * bound));
  // The third output of the squad setup must match bit for bit, while the first two get four times
  // the bound.
  EXPECT_TRUE(SameFloats(c, wc));
  const UtVector3 centre(1, -2, 0.5f), move(3, 4, 5);
  UtMatrix got, want;
  // The transformation scales by 2.5 about the centre, rotates by qs[1] and moves by (3, 4, 5).
  EXPECT_TRUE(Near(*ThreeDNowMatrixAffineTransformation(&got, 2.5f, &centre, &qs[1], &move),
                   *GenericMatrixAffineTransformation(&want, 2.5f, &centre, &qs[1], &move), 2e-5f));
  // The second call passes null for the centre and the translation, so only the scaling and
  // rotation are compared, with a tighter tolerance.
  EXPECT_TRUE(Near(*ThreeDNowMatrixAffineTransformation(&got, 0.5f, nullptr, &qs[2], nullptr),
                   *GenericMatrixAffineTransformation(&want, 0.5f, nullptr, &qs[2], nullptr),
                   2e-6f));
}

}  // namespace
