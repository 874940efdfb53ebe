// Every processor-specific form of every slot against the generic routine over the one table of
// inputs (variant_test_inputs.h), within the bound its family's arithmetic allows; and the rules
// by which the forms differ from the generic routines on purpose.
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "math_test_util.h"
#include "ut/math/float16_generic.h"
#include "ut/math/matrix_generic.h"
#include "ut/math/plane_generic.h"
#include "ut/math/quaternion_generic.h"
#include "ut/math/variants_3dnow.h"
#include "ut/math/variants_k7.h"
#include "ut/math/variants_sse.h"
#include "ut/math/variants_sse2.h"
#include "ut/math/variants_x87.h"
#include "ut/math/vector_generic.h"
#include "variant_test_inputs.h"

namespace {

using namespace variants;

// Pairs one processor-specific form with the relative bound it must meet against the generic
// routine. Fn comes from decltype of the generic routine, so each form in a list must have exactly
// that routine's signature.
template <typename Fn>
struct Form {
  const char* name;
  Fn fn;
  double rel;  // bound relative to the magnitude of the result's terms
};

// Each slot's list of forms is run over the same inputs as its generic routine, and every result
// is checked against the generic one.
template <typename Fn>
using Forms = std::vector<Form<Fn>>;

// Checks every member of a four-float result.
template <typename T>
void ExpectAgree(const T& got, const T& want, const double* mag, int count, double rel,
                 const std::string& what) {
  // count lets results with three or two members use this too: only the first count entries of mag
  // and of each result are read, even when mag holds four.
  for (int j = 0; j < count; ++j)
    EXPECT_TRUE(Agrees(Floats(got)[j], Floats(want)[j], mag[j], rel, what.c_str()))
        << "member " << j;
}

// For every table matrix and vector, the generic routine gives the reference, and each form must
// match it member by member within kReordered times that member's term magnitude.
TEST(ProcessorForms, PointTransformsAgreeWithGeneric) {
  const Forms<decltype(&GenericVec4Transform)> vec4 = {
      {"x87", X87Vec4Transform, kReordered},
      {"sse", SseVec4Transform, kReordered},
      {"sse2", Sse2Vec4Transform, kReordered},
      {"3dnow", ThreeDNowVec4Transform, kReordered}};
  const Forms<decltype(&GenericVec3Transform)> vec3 = {
      {"x87", X87Vec3Transform, kReordered},
      {"sse", SseVec3Transform, kReordered},
      {"sse2", Sse2Vec3Transform, kReordered},
      {"3dnow", ThreeDNowVec3Transform, kReordered}};
  const Forms<decltype(&GenericVec2Transform)> vec2 = {
      {"x87", X87Vec2Transform, kReordered},
      {"sse", SseVec2Transform, kReordered},
      {"3dnow", ThreeDNowVec2Transform, kReordered}};
  const Forms<decltype(&GenericPlaneTransform)> plane = {
      {"x87", X87PlaneTransform, kReordered},
      {"sse", SsePlaneTransform, kReordered},
      {"sse2", Sse2PlaneTransform, kReordered},
      {"3dnow", ThreeDNowPlaneTransform, kReordered}};
  for (const UtMatrix& m : Matrices()) {
    for (const UtVector4& v : Vectors()) {
      // The magnitudes treat the Vec3 input as (x, y, z, 1) and the Vec2 input as (x, y, 0, 1), so
      // the fourth matrix row counts toward every bound.
      const float f4[4] = {v.x, v.y, v.z, v.w}, f3[4] = {v.x, v.y, v.z, 1},
                  f2[4] = {v.x, v.y, 0, 1};
      double mag4[4], mag3[4], mag2[4];
      for (int j = 0; j < 4; ++j) {
        // Sums |v[k] * m[k][j]| in double. For v = (1, 2, 3, 1) and the identity matrix, mag4[0]
        // is |1 * 1| = 1.
        mag4[j] = RowMagnitude(f4, 4, m, j);
        mag3[j] = RowMagnitude(f3, 4, m, j);
        mag2[j] = RowMagnitude(f2, 4, m, j);
      }
      const UtVector3 v3(v.x, v.y, v.z);
      const UtVector2 v2(v.x, v.y);
      // The plane takes the same four floats as v, so the plane results at the end of this loop
      // reuse mag4.
      const UtPlane p(v.x, v.y, v.z, v.w);
      UtVector4 want, got;
      GenericVec4Transform(&want, &v, &m);
      // Each form's returned pointer is dereferenced for the comparison, so every form must return
      // its output pointer.
      for (const auto& f : vec4) ExpectAgree(*f.fn(&got, &v, &m), want, mag4, 4, f.rel, f.name);
      GenericVec3Transform(&want, &v3, &m);
      for (const auto& f : vec3) ExpectAgree(*f.fn(&got, &v3, &m), want, mag3, 4, f.rel, f.name);
      GenericVec2Transform(&want, &v2, &m);
      for (const auto& f : vec2) ExpectAgree(*f.fn(&got, &v2, &m), want, mag2, 4, f.rel, f.name);
      UtPlane wantP, gotP;
      GenericPlaneTransform(&wantP, &p, &m);
      for (const auto& f : plane) ExpectAgree(*f.fn(&gotP, &p, &m), wantP, mag4, 4, f.rel, f.name);
      // In place.
      for (const auto& f : vec4) {
        // Writing over the input must give the same floats as writing to a separate output. The
        // check is against a fresh call of the same form, not against the generic result.
        UtVector4 inPlace = v;
        f.fn(&inPlace, &inPlace, &m);
        EXPECT_TRUE(SameFloats(inPlace, *f.fn(&got, &v, &m))) << f.name;
      }
    }
  }
}

// The normal forms leave out the fourth matrix row, so their magnitudes sum only the first three
// (or two) terms. The coord forms divide by w and use the larger kRefined bound.
TEST(ProcessorForms, DirectionAndProjectiveTransformsAgreeWithGeneric) {
  const Forms<decltype(&GenericVec3TransformNormal)> normal3 = {
      {"x87", X87Vec3TransformNormal, kReordered},
      {"sse", SseVec3TransformNormal, kReordered},
      {"sse2", Sse2Vec3TransformNormal, kReordered},
      {"3dnow", ThreeDNowVec3TransformNormal, kReordered}};
  const Forms<decltype(&GenericVec2TransformNormal)> normal2 = {
      {"x87", X87Vec2TransformNormal, kReordered},
      {"sse", SseVec2TransformNormal, kReordered},
      {"3dnow", ThreeDNowVec2TransformNormal, kReordered}};
  const Forms<decltype(&GenericVec3TransformCoord)> coord3 = {
      {"sse", SseVec3TransformCoord, kRefined},
      {"sse2", Sse2Vec3TransformCoord, kRefined},
      {"3dnow", ThreeDNowVec3TransformCoord, kRefined}};
  const Forms<decltype(&GenericVec2TransformCoord)> coord2 = {
      {"sse", SseVec2TransformCoord, kRefined}, {"3dnow", ThreeDNowVec2TransformCoord, kRefined}};
  for (const UtMatrix& m : Matrices()) {
    for (const UtVector4& v : Vectors()) {
      const float f[4] = {v.x, v.y, v.z, 1};
      const UtVector3 v3(v.x, v.y, v.z);
      const UtVector2 v2(v.x, v.y);
      double mag[4];
      // With count 3, k runs over 0..2 only. mag[3] is filled but unused, since the three-member
      // comparison reads mag[0..2].
      for (int j = 0; j < 4; ++j) mag[j] = RowMagnitude(f, 3, m, j);
      UtVector3 want3, got3;
      GenericVec3TransformNormal(&want3, &v3, &m);
      for (const auto& n : normal3)
        ExpectAgree(*n.fn(&got3, &v3, &m), want3, mag, 3, n.rel, n.name);
      for (int j = 0; j < 4; ++j) mag[j] = RowMagnitude(f, 2, m, j);
      UtVector2 want2, got2;
      GenericVec2TransformNormal(&want2, &v2, &m);
      for (const auto& n : normal2)
        ExpectAgree(*n.fn(&got2, &v2, &m), want2, mag, 2, n.rel, n.name);
      // The projective forms scale the magnitude by 1/|w|.
      const Point4 t = TransformPoint(m, v.x, v.y, v.z);
      // Points with |w| below 1e-3 are skipped, because dividing by w would make the bound
      // meaningless. continue also skips the two-member coord check below for that input.
      if (std::fabs(t.w) < 1e-3) continue;
      // The full row magnitude (translation included) is scaled by 2/|w|. For example, a row
      // magnitude of 10 with w = 0.5 gives a magnitude of 40.
      for (int j = 0; j < 3; ++j) mag[j] = RowMagnitude(f, 4, m, j) / std::fabs(t.w) * 2;
      GenericVec3TransformCoord(&want3, &v3, &m);
      for (const auto& c : coord3) ExpectAgree(*c.fn(&got3, &v3, &m), want3, mag, 3, c.rel, c.name);
      const float f2[4] = {v.x, v.y, 0, 1};
      // w of the point (x, y, 0, 1), worked out in double from the fourth column; the z term drops
      // out because z is 0.
      const double w2 = v.x * double(m._14) + v.y * double(m._24) + m._44;
      if (std::fabs(w2) < 1e-3) continue;
      for (int j = 0; j < 2; ++j) mag[j] = RowMagnitude(f2, 4, m, j) / std::fabs(w2) * 2;
      GenericVec2TransformCoord(&want2, &v2, &m);
      for (const auto& c : coord2) ExpectAgree(*c.fn(&got2, &v2, &m), want2, mag, 2, c.rel, c.name);
    }
  }
}

// Sum of |a[i][k] * b[k][j]| over k: the magnitude of the four terms that form entry (i, j) of a *
// b.
double ProductMagnitude(const UtMatrix& a, const UtMatrix& b, int i, int j) {
  double s = 0;
  for (int k = 0; k < 4; ++k) s += std::fabs(double(a.m[i][k]) * b.m[k][j]);
  return s;
}

// Every ordered pair of table matrices, including each matrix with itself. Results written over
// either operand must be bit-identical to those written to a separate output.
TEST(ProcessorForms, ProductsAgreeWithGenericWhateverTheAliasing) {
  const Forms<decltype(&GenericMatrixMultiply)> multiply = {
      {"x87", X87MatrixMultiply, kReordered},
      {"sse", SseMatrixMultiply, kReordered},
      {"sse2", Sse2MatrixMultiply, kReordered},
      {"3dnow", ThreeDNowMatrixMultiply, kReordered}};
  const Forms<decltype(&GenericMatrixMultiplyTranspose)> transposed = {
      {"x87", X87MatrixMultiplyTranspose, kReordered},
      {"sse", SseMatrixMultiplyTranspose, kReordered},
      {"sse2", Sse2MatrixMultiplyTranspose, kReordered},
      {"3dnow", ThreeDNowMatrixMultiplyTranspose, kReordered}};
  for (const UtMatrix& a : Matrices()) {
    for (const UtMatrix& b : Matrices()) {
      UtMatrix want, wantT;
      GenericMatrixMultiply(&want, &a, &b);
      GenericMatrixMultiplyTranspose(&wantT, &a, &b);
      for (const auto& f : multiply) {
        UtMatrix got, first = a, second = b;
        f.fn(&got, &a, &b);
        f.fn(&first, &first, &b);
        // Here out aliases m2. A form that overwrote its output before reading all of m2 would
        // fail the SameBits check below.
        f.fn(&second, &a, &second);
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(
                Agrees(got.m[i][j], want.m[i][j], ProductMagnitude(a, b, i, j), f.rel, f.name));
        EXPECT_TRUE(SameBits(first, got)) << f.name << " out = m1";
        EXPECT_TRUE(SameBits(second, got)) << f.name << " out = m2";
      }
      for (const auto& f : transposed) {
        UtMatrix got, first = a;
        f.fn(&got, &a, &b);
        f.fn(&first, &first, &b);
        // This form's result is the transpose of a * b. Entry (j, i) of the result is therefore
        // built from the terms of entry (i, j) of the product, and is bounded by that entry's
        // magnitude.
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(
                Agrees(got.m[j][i], wantT.m[j][i], ProductMagnitude(a, b, i, j), f.rel, f.name));
        EXPECT_TRUE(SameBits(first, got)) << f.name << " out = m1";
      }
    }
  }
}

// Matrices may sit at any 4-byte boundary.
TEST(ProcessorForms, SseProductsAcceptUnalignedMatrices) {
  // 49 floats: a starts 1 float (4 bytes) past a 16-byte boundary. out starts at float 33, which
  // is 132 bytes, also 4 bytes past one. The two do not overlap.
  alignas(16) float buffer[3 * 16 + 1];
  for (auto fn : {SseMatrixMultiply, Sse2MatrixMultiply}) {
    UtMatrix* a = reinterpret_cast<UtMatrix*>(buffer + 1);
    UtMatrix* out = reinterpret_cast<UtMatrix*>(buffer + 33);
    // Copied bytewise because the target is float storage at an address that is not 16-byte
    // aligned.
    std::memcpy(static_cast<void*>(a), &Matrices()[0], sizeof(UtMatrix));
    UtMatrix want;
    GenericMatrixMultiply(&want, &Matrices()[0], &Matrices()[4]);
    fn(out, a, &Matrices()[4]);
    EXPECT_TRUE(Near(*out, want, 1e-4f));
  }
}

TEST(ProcessorForms, DeterminantAndInverseAgreeWithGeneric) {
  const Forms<decltype(&GenericMatrixDeterminant)> determinant = {
      {"sse", SseMatrixDeterminant, kReordered},
      {"sse2", Sse2MatrixDeterminant, kReordered},
      {"3dnow", ThreeDNowMatrixDeterminant, kReordered}};
  const Forms<decltype(&GenericMatrixInverse)> inverse = {
      {"sse", SseMatrixInverse, kRefined},
      {"sse2", Sse2MatrixInverse, kRefined},
      {"3dnow", ThreeDNowMatrixInverse, kRefined},
      {"k7", K7MatrixInverse, kRefined}};
  for (const UtMatrix& m : Matrices()) {
    const float want = GenericMatrixDeterminant(&m);
    // The determinant is bounded relative to its own value (1e-5 |want|), not to a sum of terms.
    for (const auto& f : determinant) EXPECT_NEAR(f.fn(&m), want, 1e-5 * std::fabs(want)) << f.name;
    UtMatrix wantInv;
    float wantDet = 0;
    // Every table matrix must be invertible by the generic routine; otherwise the test stops here.
    ASSERT_TRUE(GenericMatrixInverse(&wantInv, &wantDet, &m));
    for (const auto& f : inverse) {
      UtMatrix got, inPlace = m;
      float det = 0;
      ASSERT_EQ(f.fn(&got, &det, &m), &got) << f.name;
      // The determinant a form reports must equal the generic one bit for bit, even though the
      // entries may differ within kRefined.
      EXPECT_EQ(det, wantDet) << f.name;
      // The refined reciprocal scales every entry alike: relative agreement entry by entry.
      for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(Agrees(Members(got)[i], Members(wantInv)[i], std::fabs(Members(wantInv)[i]),
                           kRefined, f.name));
      // A null determinant pointer is accepted, and inverting in place must reproduce the
      // separate-output result exactly.
      ASSERT_EQ(f.fn(&inPlace, nullptr, &inPlace), &inPlace);
      EXPECT_TRUE(SameBits(inPlace, got)) << f.name;
    }
  }
}

// A singular or NaN matrix returns null with out untouched (the SSE forms leave the determinant
// unwritten); a determinant too small to have a finite reciprocal also returns null (the
// determinant is then stored, as the generic form stores it).
TEST(ProcessorForms, InversesRefuseSingularNanAndTinyDeterminants) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The second row is all zero, so the determinant is exactly 0.
  const UtMatrix zeroRow(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3);
  // The NaN carries into the determinant, which then fails any comparison with zero.
  const UtMatrix nanEntry(1, 0, 0, 0, 0, nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  // The product of the diagonal is 1e-10 to the fourth power, 1e-40.
  const UtMatrix tiny(1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f);
  ASSERT_NE(GenericMatrixDeterminant(&tiny), 0.0f);  // a denormal: 1/det overflows
  for (auto fn : {SseMatrixInverse, Sse2MatrixInverse, ThreeDNowMatrixInverse, K7MatrixInverse,
                  GenericMatrixInverse}) {
    for (const UtMatrix* m : {&zeroRow, &nanEntry}) {
      UtMatrix out = kIdentity;
      float det = 42;
      EXPECT_EQ(fn(&out, &det, m), nullptr);
      // On refusal the output keeps the identity's exact bits.
      EXPECT_TRUE(SameBits(out, kIdentity));
      // Only the SSE forms are required to leave det as it was; for the other forms its value
      // after a refusal is not checked here.
      if (fn == SseMatrixInverse || fn == Sse2MatrixInverse) {
        EXPECT_EQ(det, 42.0f);
      }
    }
    UtMatrix out = kIdentity;
    float det = 42;
    EXPECT_EQ(fn(&out, &det, &tiny), nullptr);
    EXPECT_TRUE(SameBits(out, kIdentity));
    // The 3DNow! arithmetic has no denormals: its determinant is already 0.
    const bool flushes = fn == ThreeDNowMatrixInverse || fn == K7MatrixInverse;
    // The forms that flush report 0. The others report the denormal 1e-40 that the generic routine
    // computes.
    EXPECT_EQ(det, flushes ? 0.0f : GenericMatrixDeterminant(&tiny));
  }
  UtMatrix out;
  float det = 42;
  // Unlike the SSE forms, the generic routine writes the zero determinant even though it returns
  // null.
  EXPECT_EQ(GenericMatrixInverse(&out, &det, &zeroRow), nullptr);
  EXPECT_EQ(det, 0.0f);
}

// A normalised result has members of size at most 1, so each bound is relative to 1. The x87 form
// has its own bound of 2.5e-6.
TEST(ProcessorForms, NormalisationAgreesWithGenericAboveTheThreshold) {
  const Forms<decltype(&GenericVec3Normalize)> vec3 = {{"x87", X87Vec3Normalize, 2.5e-6},
                                                       {"sse", SseVec3Normalize, kRefined},
                                                       {"sse2", Sse2Vec3Normalize, kRefined},
                                                       {"3dnow", ThreeDNowVec3Normalize, kRefined}};
  const Forms<decltype(&GenericVec4Normalize)> vec4 = {{"sse", SseVec4Normalize, kRefined},
                                                       {"3dnow", ThreeDNowVec4Normalize, kRefined}};
  const Forms<decltype(&GenericQuaternionNormalize)> quat = {
      {"sse", SseQuaternionNormalize, kRefined}, {"3dnow", ThreeDNowQuaternionNormalize, kRefined}};
  const Forms<decltype(&GenericPlaneNormalize)> plane = {
      {"sse", SsePlaneNormalize, kRefined},
      {"sse2", Sse2PlaneNormalize, kRefined},
      {"3dnow", ThreeDNowPlaneNormalize, kRefined}};
  const Forms<decltype(&GenericPlaneFromPoints)> fromPoints = {
      {"sse", SsePlaneFromPoints, kRefined},
      {"sse2", Sse2PlaneFromPoints, kRefined},
      {"3dnow", ThreeDNowPlaneFromPoints, kRefined}};
  const double one[4] = {1, 1, 1, 1};
  for (const UtVector4& v : Vectors()) {
    // Vectors with zero x, y and z are skipped; what each form does near zero is tested
    // separately.
    if (v.x == 0 && v.y == 0 && v.z == 0) continue;
    const UtVector3 v3(v.x, v.y, v.z);
    UtVector3 want3, got3;
    GenericVec3Normalize(&want3, &v3);
    for (const auto& f : vec3) {
      ExpectAgree(*f.fn(&got3, &v3), want3, one, 3, f.rel, f.name);
      UtVector3 inPlace = v3;
      EXPECT_TRUE(SameFloats(*f.fn(&inPlace, &inPlace), got3)) << f.name;
    }
    UtVector4 want4, got4;
    GenericVec4Normalize(&want4, &v);
    for (const auto& f : vec4) ExpectAgree(*f.fn(&got4, &v), want4, one, 4, f.rel, f.name);
    const UtQuaternion q(v.x, v.y, v.z, v.w);
    UtQuaternion wantQ, gotQ;
    GenericQuaternionNormalize(&wantQ, &q);
    for (const auto& f : quat) ExpectAgree(*f.fn(&gotQ, &q), wantQ, one, 4, f.rel, f.name);
    const UtPlane p(v.x, v.y, v.z, v.w);
    UtPlane wantP, gotP;
    GenericPlaneNormalize(&wantP, &p);
    // A normalised plane's d is divided by the normal's length and can exceed 1, so its bound is
    // relative to |d| itself. The 1e-30 keeps that magnitude nonzero when d is 0.
    const double dMag[4] = {1, 1, 1, std::fabs(wantP.d) + 1e-30};
    for (const auto& f : plane) ExpectAgree(*f.fn(&gotP, &p), wantP, dMag, 4, f.rel, f.name);
  }
  const UtVector3 a(1, 2, 3), b(-4, 0.5f, 2), c(0.25f, -3, 7);
  UtPlane want, got;
  GenericPlaneFromPoints(&want, &a, &b, &c);
  // d is the unit normal dotted with a point whose coordinates reach 7 in size, so it is bounded
  // relative to 10, not 1.
  const double mag[4] = {1, 1, 1, 10};
  for (const auto& f : fromPoints)
    ExpectAgree(*f.fn(&got, &a, &b, &c), want, mag, 4, f.rel, f.name);
}

// Below a squared length of 2^-46 the SSE forms give zeros, where the generic form (whose
// threshold is 2^-126) still normalises; there is no near-1 shortcut.
TEST(ProcessorForms, SseNormalisationThresholdAndNoShortcut) {
  // Squared length 1e-16 is below 2^-46 (about 1.4e-14). The 2e-7 case below gives 4e-14, which is
  // above it.
  const UtVector3 small(1e-8f, 0, 0);
  for (auto fn : {SseVec3Normalize, Sse2Vec3Normalize}) {
    UtVector3 got;
    EXPECT_TRUE(SameFloats(*fn(&got, &small), UtVector3(0, 0, 0)));
    const UtVector3 justAbove(2e-7f, 0, 0);
    EXPECT_NEAR(fn(&got, &justAbove)->x, 1.0f, 1e-6f);
  }
  UtVector3 generic;
  // 1e-16 is far above 2^-126, so the generic routine returns the unit vector (1, 0, 0).
  EXPECT_TRUE(SameFloats(*GenericVec3Normalize(&generic, &small), UtVector3(1, 0, 0)));
  UtVector4 v4(1e-8f, 0, 0, 0), got4;
  EXPECT_TRUE(SameFloats(*SseVec4Normalize(&got4, &v4), UtVector4(0, 0, 0, 0)));
  // A length within 2^-23 of 1 is still scaled (by a factor within the estimate's error).
  const UtVector3 nearOne(1.0000001f, 0, 0);
  UtVector3 got;
  SseVec3Normalize(&got, &nearOne);
  // Squared length is about 1.0000002. It is within 2^-23 of 1 yet still passes through the
  // scaling.
  EXPECT_NEAR(got.x, 1.0f, 1e-6f);
}

}  // namespace

namespace {

// The refinement step has nothing to refine at w = 0 (it would make NaN from the infinite
// estimate): the projective forms give the generic form's infinities.
TEST(ProcessorForms, ProjectiveDivisionByZeroGivesGenericInfinities) {
  // Both the fourth column and the fourth row are zero, so w is 0 for every input. For v = (2, -3,
  // 0), x and y become 2/0 = +inf and -3/0 = -inf. z is 0/0, which is why z is not compared.
  const UtMatrix flat(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);  // w = 0 everywhere
  const UtVector3 v(2, -3, 0);
  UtVector3 want, got;
  GenericVec3TransformCoord(&want, &v, &flat);
  ASSERT_TRUE(std::isinf(want.x) && std::isinf(want.y));
  for (auto fn : {SseVec3TransformCoord, Sse2Vec3TransformCoord, ThreeDNowVec3TransformCoord}) {
    fn(&got, &v, &flat);
    // EXPECT_EQ on infinities checks the sign as well, so +inf and -inf must match exactly.
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
  }
}

// Above 2^126 the reciprocal estimate is 0 while the exact reciprocal is a denormal: the inverse
// still comes out (the generic form gives it too).
TEST(ProcessorForms, SseInverseOfAHugeDeterminant) {
  // The determinant is 2^32 * 2^32 * 2^32 * 2^31 = 2^127, so the exact reciprocal 2^-127 is a
  // denormal. Entry _11 of the inverse is 2^-32.
  const UtMatrix big(0x1p32f, 0, 0, 0, 0, 0x1p32f, 0, 0, 0, 0, 0x1p32f, 0, 0, 0, 0, 0x1p31f);
  UtMatrix want, got;
  ASSERT_TRUE(GenericMatrixInverse(&want, nullptr, &big));
  for (auto fn : {SseMatrixInverse, Sse2MatrixInverse}) {
    // The determinant pointer may be null here too. The inverse must still be produced and must
    // equal the generic one within 1e-15.
    ASSERT_EQ(fn(&got, nullptr, &big), &got);
    EXPECT_TRUE(Near(got, want, 1e-15f));
    EXPECT_GT(got._11, 0.0f);
  }
}

}  // namespace
