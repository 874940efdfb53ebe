// The AVX2 and AVX-512 forms give, bit for bit, what the forms they replace give: the SSE2
// product, inverse and point array, the generic half encoder and the SSE2 half decoder. Random
// inputs, the shared table, aliasing, unaligned matrices, counts around the groups of four,
// eight, sixteen and thirty-two, odd strides and in place. Skipped on processors without AVX2
// (AVX-512).
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "math_test_util.h"
#include "ut/math/float16_generic.h"
#include "ut/math/variants_avx2.h"
#include "ut/math/variants_avx512.h"
#include "ut/math/variants_sse2.h"
#include "variant_test_inputs.h"

namespace {

using namespace variants;

class Avx2Forms : public testing::Test {
 protected:
  void SetUp() override {
    if (!ProcessorHasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  }
};

class Avx512Forms : public testing::Test {
 protected:
  void SetUp() override {
    if (!ProcessorHasAvx512()) GTEST_SKIP() << "this processor has no AVX-512";
  }
};

// Random matrices over several scales, the shared table, and matrices whose inverse is refused
// (a zero row, a NaN entry, a determinant too small to invert, a singular one).
std::vector<UtMatrix> MatrixSet() {
  std::vector<UtMatrix> set = Matrices();
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (float scale : {1.0f, 1e-3f, 1e4f, 1e-12f}) {
    for (int k = 0; k < 40; ++k) {
      UtMatrix m;
      for (int i = 0; i < 16; ++i) (&m._11)[i] = unit(rng) * scale;
      set.push_back(m);
    }
  }
  UtMatrix zeroRow = Matrices()[0];
  zeroRow._21 = zeroRow._22 = zeroRow._23 = zeroRow._24 = 0;
  UtMatrix nan = Matrices()[4];
  nan._32 = std::nanf("");
  UtMatrix tiny = Matrices()[5];
  tiny._11 = tiny._22 = tiny._33 = tiny._44 = 1e-12f;
  const UtMatrix singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 6, 7, 8);
  set.insert(set.end(), {zeroRow, nan, tiny, singular});
  // Triangular, with determinants near 1e-24 (the reciprocal's refinement overflows to -inf), near 2.6e38 (above
  // 2^126, where the estimate is 0 and the reciprocal is divided out) and infinite (the
  // refinement gives NaN, and the estimate 0 is kept).
  for (float d : {1e-6f, 4e9f, 1e12f}) {
    set.push_back(UtMatrix(d, 0.5f, 0.125f, 0, 0, d, 0, 0.25f, 0, 0, d, 0, 0, 0, 0, d));
  }
  return set;
}

TEST_F(Avx2Forms, ProductMatchesTheSse2FormWithAliasingAndUnalignedMatrices) {
  const std::vector<UtMatrix> set = MatrixSet();
  // Matrices 4 bytes past a 16-byte boundary, where only unaligned loads are allowed.
  alignas(16) unsigned char buffer[3 * sizeof(UtMatrix) + 16];
  UtMatrix* unaligned = reinterpret_cast<UtMatrix*>(buffer + 4);
  for (size_t i = 0; i < set.size(); ++i) {
    const UtMatrix& a = set[i];
    const UtMatrix& b = set[(i * 7 + 3) % set.size()];
    UtMatrix want, got;
    Sse2MatrixMultiply(&want, &a, &b);
    EXPECT_EQ(Avx2MatrixMultiply(&got, &a, &b), &got);
    EXPECT_TRUE(SameFloats(got, want)) << "pair " << i;

    UtMatrix outIsM1 = a, outIsM2 = b, outIsBoth = a, wantBoth;
    Avx2MatrixMultiply(&outIsM1, &outIsM1, &b);
    Avx2MatrixMultiply(&outIsM2, &a, &outIsM2);
    Sse2MatrixMultiply(&wantBoth, &a, &a);
    Avx2MatrixMultiply(&outIsBoth, &outIsBoth, &outIsBoth);
    EXPECT_TRUE(SameFloats(outIsM1, want)) << "out is m1, pair " << i;
    EXPECT_TRUE(SameFloats(outIsM2, want)) << "out is m2, pair " << i;
    EXPECT_TRUE(SameFloats(outIsBoth, wantBoth)) << "out is both, pair " << i;

    std::memcpy(&unaligned[0], &a, sizeof a);
    std::memcpy(&unaligned[1], &b, sizeof b);
    Avx2MatrixMultiply(&unaligned[2], &unaligned[0], &unaligned[1]);
    UtMatrix fromUnaligned;
    std::memcpy(&fromUnaligned, &unaligned[2], sizeof fromUnaligned);
    EXPECT_TRUE(SameFloats(fromUnaligned, want)) << "unaligned, pair " << i;
  }
}

using InverseForm = UtMatrix* (*)(UtMatrix*, float*, const UtMatrix*);

// The form against the SSE2 inverse: results, refusals (nothing stored), the determinant written
// or left alone, in place and without a determinant; with matrices 4 bytes off a 16-byte
// boundary too.
void CheckInverse(InverseForm form) {
  const UtMatrix untouched(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
  alignas(64) unsigned char buffer[2 * sizeof(UtMatrix) + 64];
  int refused = 0;
  for (const UtMatrix& m : MatrixSet()) {
    UtMatrix want = untouched, got = untouched;
    float wantDet = -5.0f, gotDet = -5.0f;
    const UtMatrix* wantResult = Sse2MatrixInverse(&want, &wantDet, &m);
    const UtMatrix* gotResult = form(&got, &gotDet, &m);
    ASSERT_EQ(gotResult == nullptr, wantResult == nullptr) << DescribeFloats(m);
    if (gotResult) {
      EXPECT_EQ(gotResult, &got);
    }
    refused += wantResult == nullptr;
    EXPECT_TRUE(SameFloats(got, want)) << DescribeFloats(m);
    EXPECT_EQ(Bits(gotDet), Bits(wantDet)) << DescribeFloats(m);

    // In place, and without a determinant.
    UtMatrix inPlace = m;
    form(&inPlace, nullptr, &inPlace);
    EXPECT_TRUE(SameFloats(inPlace, wantResult ? want : m)) << "in place " << DescribeFloats(m);

    // Off the usual alignment, on both sides.
    for (size_t offset : {size_t(4), size_t(20)}) {
      UtMatrix* in = reinterpret_cast<UtMatrix*>(buffer + offset);
      UtMatrix* out = reinterpret_cast<UtMatrix*>(buffer + offset + sizeof(UtMatrix));
      std::memcpy(in, &m, sizeof m);
      std::memcpy(out, &untouched, sizeof untouched);
      EXPECT_EQ(form(out, nullptr, in) == nullptr, wantResult == nullptr);
      UtMatrix fromUnaligned;
      std::memcpy(&fromUnaligned, out, sizeof fromUnaligned);
      EXPECT_TRUE(SameFloats(fromUnaligned, want)) << "offset " << offset << DescribeFloats(m);
    }
  }
  EXPECT_GE(refused, 4);  // the zero row, NaN, tiny and singular matrices at least
}

TEST_F(Avx2Forms, InverseMatchesTheSse2FormIncludingRefusals) { CheckInverse(Avx2MatrixInverse); }

TEST_F(Avx512Forms, InverseMatchesTheSse2FormIncludingRefusals) {
  CheckInverse(Avx512MatrixInverse);
}

// Points at the given strides over n elements: against the SSE2 form out of place, and in place
// when the strides agree; the gaps between elements and the bytes past the last one are left
// alone.
void CheckPoints(const UtMatrix& m, unsigned n, size_t inStride, size_t outStride,
                 std::mt19937& rng) {
  std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
  std::vector<unsigned char> src(n * inStride + 16, 0xA5);
  for (unsigned i = 0; i < n; ++i) {
    const UtVector3 v(coord(rng), coord(rng), coord(rng));
    std::memcpy(src.data() + i * inStride, &v, sizeof v);
  }
  std::vector<unsigned char> want(n * outStride + 16, 0x5A), got = want;
  const auto* in = reinterpret_cast<const UtVector3*>(src.data());
  Sse2Vec3TransformCoordArray(reinterpret_cast<UtVector3*>(want.data()), UINT(outStride), in,
                              UINT(inStride), &m, n);
  auto* out = reinterpret_cast<UtVector3*>(got.data());
  EXPECT_EQ(Avx2Vec3TransformCoordArray(out, UINT(outStride), in, UINT(inStride), &m, n), out);
  EXPECT_EQ(0, std::memcmp(got.data(), want.data(), got.size()))
      << "n " << n << ", strides " << inStride << " and " << outStride;
  if (inStride == outStride) {
    std::vector<unsigned char> same = src;
    auto* both = reinterpret_cast<UtVector3*>(same.data());
    Avx2Vec3TransformCoordArray(both, UINT(inStride), both, UINT(inStride), &m, n);
    for (unsigned i = 0; i < n; ++i)
      EXPECT_EQ(0, std::memcmp(same.data() + i * inStride, want.data() + i * outStride,
                               sizeof(UtVector3)))
          << "in place, n " << n << ", element " << i;
  }
}

TEST_F(Avx2Forms, PointArrayMatchesTheSse2FormAtEveryCountAndStride) {
  std::mt19937 rng(99);
  std::vector<UtMatrix> matrices = Matrices();
  UtMatrix projection;
  UtMatrixPerspectiveFovLH(&projection, 0.785398f, 4.0f / 3.0f, 0.1f, 100.0f);
  matrices.push_back(projection);
  for (const UtMatrix& m : matrices) {
    for (unsigned n = 0; n <= 41; ++n) CheckPoints(m, n, 12, 12, rng);
    for (unsigned n : {12u, 13u, 16u, 17u, 23u, 24u, 25u, 1000u, 1003u}) {
      CheckPoints(m, n, 15, 15, rng);
      CheckPoints(m, n, 12, 16, rng);
      CheckPoints(m, n, 28, 12, rng);
    }
  }
  // Points with w = 0 and w of the smallest magnitudes: the estimate's fix-up in every lane.
  const UtMatrix wIsZ(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  std::vector<UtVector3> points(37);
  for (size_t i = 0; i < points.size(); ++i)
    points[i] = UtVector3(1, 2, i % 3 == 0 ? 0.0f : (i % 3 == 1 ? 1e-40f : -3e38f));
  std::vector<UtVector3> want(points.size()), got(points.size());
  Sse2Vec3TransformCoordArray(want.data(), 12, points.data(), 12, &wIsZ, UINT(points.size()));
  Avx2Vec3TransformCoordArray(got.data(), 12, points.data(), 12, &wIsZ, UINT(points.size()));
  for (size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(SameFloats(got[i], want[i])) << i;
}

// Every half at every start of a group of sixteen, every tail length, nothing written past n.
TEST_F(Avx2Forms, HalfToFloatMatchesForEveryValueStartAndTail) {
  std::vector<UtFloat16> all(65536 + 32);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<UtFloat16>(i);
  std::vector<float> want(all.size()), got(all.size() + 1);
  GenericFloat16To32Array(want.data(), all.data(), unsigned(all.size()));
  for (unsigned start = 0; start < 16; ++start) {
    const unsigned n = 65536 + 16 - start;
    got[n] = -7.0f;
    EXPECT_EQ(Avx2Float16To32Array(got.data(), all.data() + start, n), got.data());
    EXPECT_EQ(0, std::memcmp(got.data(), want.data() + start, n * sizeof(float)))
        << "start " << start;
    EXPECT_EQ(got[n], -7.0f);
  }
  for (unsigned n = 0; n <= 40; ++n) {
    for (float& f : got) f = -7.0f;
    Avx2Float16To32Array(got.data(), all.data() + 1020, n);  // zero exponents beside normals
    EXPECT_EQ(0, std::memcmp(got.data(), want.data() + 1020, n * sizeof(float))) << "n " << n;
    EXPECT_EQ(got[n], -7.0f) << "n " << n;
  }
}

using EncoderForm = UtFloat16* (*)(UtFloat16*, const float*, unsigned);

// Sampled bit patterns (normal, saturating, NaN, tiny and denormal floats of both signs) and the
// patterns either side of each threshold, at every offset of the groups of sixteen and
// thirty-two, against the generic encoder; nothing written past n.
void CheckEncoder(EncoderForm form) {
  std::vector<float> in;
  for (uint64_t b = 0; b <= 0xFFFFFFFFull; b += 2053) in.push_back(FromBits(uint32_t(b)));
  for (uint32_t sign : {0u, 0x80000000u}) {
    for (uint32_t b : {0x47FFEFFFu, 0x47FFF000u, 0x47FFF001u, 0x7FFFFFFFu, 0x7F800000u,
                       0x7FC00000u, 0x38800000u, 0x387FFFFFu, 0x37FFFFFFu, 0x33000000u,
                       0x33000001u, 0x00000001u, 0x0u})
      in.push_back(FromBits(b | sign));
  }
  std::vector<UtFloat16> want(in.size()), got(in.size() + 1);
  GenericFloat32To16Array(want.data(), in.data(), unsigned(in.size()));
  for (unsigned offset = 0; offset < 32; ++offset) {
    const unsigned n = unsigned(in.size()) - offset;
    got[n] = 0xBEEF;
    EXPECT_EQ(form(got.data(), in.data() + offset, n), got.data());
    EXPECT_EQ(0, std::memcmp(got.data(), want.data() + offset, n * sizeof(UtFloat16)))
        << "offset " << offset;
    EXPECT_EQ(got[n], 0xBEEF);
  }
  for (unsigned n = 0; n <= 72; ++n) {
    std::vector<UtFloat16> tail(73, 0xBEEF);
    form(tail.data(), in.data() + in.size() - 72, n);
    EXPECT_EQ(0, std::memcmp(tail.data(), want.data() + in.size() - 72, n * sizeof(UtFloat16)))
        << "n " << n;
    EXPECT_EQ(tail[n], 0xBEEF) << "n " << n;
  }
}

TEST_F(Avx2Forms, FloatToHalfMatchesTheGenericEncoderInEveryGrouping) {
  CheckEncoder(Avx2Float32To16Array);
}

TEST_F(Avx512Forms, FloatToHalfMatchesTheGenericEncoderInEveryGrouping) {
  CheckEncoder(Avx512Float32To16Array);
}

}  // namespace
