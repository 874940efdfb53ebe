// The processor-specific forms beside the generic routines they stand for, called directly (not
// through the dispatch table), over the same inputs: the matrix product and inverse, the vector
// normalisation, the strided projective transform over a million points, and the half-to-float
// conversion over a million values. Ratios are printed for information.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/common/bench_ratios.h"
#include "ut/math/float16_generic.h"
#include "ut/math/matrix_generic.h"
#include "ut/math/variants_3dnow.h"
#include "ut/math/variants_amd_sse.h"
#include "ut/math/variants_sse.h"
#include "ut/math/variants_sse2.h"
#include "ut/math/variants_x87.h"
#include "ut/math/vector_generic.h"

namespace {

// Single calls cycle through 16 inputs, and the array benchmarks use 2^20 elements per call.
constexpr int kInputs = 16;
constexpr size_t kCount = 1 << 20;

// Entries vary with i in five positions, so the 16 matrices all differ; for example, i = 0 starts
// the first row with 2 and i = 3 starts it with 5.
std::vector<UtMatrix> Matrices() {
  std::vector<UtMatrix> m(kInputs);
  for (int i = 0; i < kInputs; ++i)
    m[i] = UtMatrix(2 + i, -1, 3, 0.5f * i, 5, 6 - i, -7, 8, 9, 0.25f, 11 + i, 1, 10, 14, -6, 17);
  return m;
}

// The routine is a template argument rather than a runtime pointer, so each instantiation calls
// its variant directly.
template <UtMatrix* (*Multiply)(UtMatrix*, const UtMatrix*, const UtMatrix*)>
void Product(benchmark::State& state) {
  const std::vector<UtMatrix> m = Matrices();
  UtMatrix out;
  int i = 0;
  for (auto _ : state) {
    // The second operand is five places on, wrapping; for example, i = 13 multiplies by m[2].
    Multiply(&out, &m[i], &m[(i + 5) % kInputs]);
    benchmark::DoNotOptimize(out);
    i = (i + 1) % kInputs;
  }
}

// nullptr goes in the determinant slot, so only the inverse matrix is an output here.
template <UtMatrix* (*Inverse)(UtMatrix*, float*, const UtMatrix*)>
void Invert(benchmark::State& state) {
  const std::vector<UtMatrix> m = Matrices();
  UtMatrix out;
  int i = 0;
  for (auto _ : state) {
    // Both the returned pointer and the output matrix are kept live, so neither the call nor its
    // stores can be dropped.
    benchmark::DoNotOptimize(Inverse(&out, nullptr, &m[i]));
    benchmark::DoNotOptimize(out);
    i = (i + 1) % kInputs;
  }
}

template <UtVector3* (*Normalize)(UtVector3*, const UtVector3*)>
void Normalization(benchmark::State& state) {
  UtVector3 v[kInputs];
  // x is at least 1, so no input has zero length; for example, i = 2 gives (3, -4, 0.5).
  for (int i = 0; i < kInputs; ++i) v[i] = UtVector3(1.0f + i, -2.0f * i, 0.5f);
  UtVector3 out;
  int i = 0;
  for (auto _ : state) {
    Normalize(&out, &v[i]);
    benchmark::DoNotOptimize(out);
    i = (i + 1) % kInputs;
  }
}

template <UtVector3* (*Array)(UtVector3*, UINT, const UtVector3*, UINT, const UtMatrix*, UINT)>
void CoordArray(benchmark::State& state) {
  std::vector<UtVector3> in(kCount), out(kCount);
  for (size_t i = 0; i < kCount; ++i)
    in[i] = UtVector3(float(i % 1000) * 0.01f, float(i % 777) * -0.02f, float(i % 313) + 1);
  // One constant matrix is shared by all four variants, so their timings cover identical work on
  // identical inputs.
  const UtMatrix m(1.8f, 0, 0, 0, 0, 2.4f, 0, 0, 0.1f, 0.2f, 1.0001f, 1, 0.5f, -1, -0.1f, 0);
  for (auto _ : state) {
    // The strides equal the element size, so input and output are packed contiguous arrays.
    Array(out.data(), sizeof(UtVector3), in.data(), sizeof(UtVector3), &m, kCount);
    benchmark::ClobberMemory();
  }
  // Only one array's bytes are counted, matching CopyPoints, so the "SSE2 coord array / memcpy"
  // ratio compares like amounts.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCount * sizeof(UtVector3)));
}

// Baseline that moves the same number of bytes as the coordinate-array benchmarks with no
// arithmetic.
void CopyPoints(benchmark::State& state) {
  std::vector<UtVector3> in(kCount, UtVector3(1, 2, 3)), out(kCount);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kCount * sizeof(UtVector3));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCount * sizeof(UtVector3)));
}

template <float* (*Decode)(float*, const UtFloat16*, unsigned)>
void HalfToFloat(benchmark::State& state) {
  std::vector<UtFloat16> in(kCount);
  // Each code comes from the index through a multiply and a shift, so consecutive entries do not
  // hold consecutive codes.
  for (size_t i = 0; i < kCount; ++i) in[i] = UtFloat16((i * 2654435761u) >> 16);
  std::vector<float> out(kCount);
  for (auto _ : state) {
    Decode(out.data(), in.data(), unsigned(kCount));
    benchmark::ClobberMemory();
  }
  // The float output is counted, four bytes per value.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCount * sizeof(float)));
}

// Name(#fn) reports each benchmark under its wrapper's name, which is the name the ratios below
// look up.
#define UT_BENCH(fn) BENCHMARK(fn)->Name(#fn)->Repetitions(5)->ReportAggregatesOnly(true)

// Named functions, so that the ratios can name them.
void GenericProduct(benchmark::State& s) { Product<GenericMatrixMultiply>(s); }
// Each wrapper instantiates one template with one variant, giving Google Benchmark a plain
// function to register.
void X87Product(benchmark::State& s) { Product<X87MatrixMultiply>(s); }
void SseProduct(benchmark::State& s) { Product<SseMatrixMultiply>(s); }
void Sse2Product(benchmark::State& s) { Product<Sse2MatrixMultiply>(s); }
void ThreeDNowProduct(benchmark::State& s) { Product<ThreeDNowMatrixMultiply>(s); }
void GenericInverse(benchmark::State& s) { Invert<GenericMatrixInverse>(s); }
void SseInverse(benchmark::State& s) { Invert<SseMatrixInverse>(s); }
void ThreeDNowInverse(benchmark::State& s) { Invert<ThreeDNowMatrixInverse>(s); }
void GenericNormalize(benchmark::State& s) { Normalization<GenericVec3Normalize>(s); }
void X87Normalize(benchmark::State& s) { Normalization<X87Vec3Normalize>(s); }
void SseNormalize(benchmark::State& s) { Normalization<SseVec3Normalize>(s); }
void GenericCoordArray(benchmark::State& s) { CoordArray<GenericVec3TransformCoordArray>(s); }
void SseCoordArray(benchmark::State& s) { CoordArray<SseVec3TransformCoordArray>(s); }
void Sse2CoordArray(benchmark::State& s) { CoordArray<Sse2Vec3TransformCoordArray>(s); }
void AmdSseCoordArray(benchmark::State& s) { CoordArray<AmdSseVec3TransformCoordArray>(s); }
void GenericHalfToFloat(benchmark::State& s) { HalfToFloat<GenericFloat16To32Array>(s); }
void SseHalfToFloat(benchmark::State& s) { HalfToFloat<SseFloat16To32Array>(s); }
void Sse2HalfToFloat(benchmark::State& s) { HalfToFloat<Sse2Float16To32Array>(s); }
void ThreeDNowHalfToFloat(benchmark::State& s) { HalfToFloat<ThreeDNowFloat16To32Array>(s); }

UT_BENCH(GenericProduct);
UT_BENCH(X87Product);
UT_BENCH(SseProduct);
UT_BENCH(Sse2Product);
UT_BENCH(ThreeDNowProduct);
UT_BENCH(GenericInverse);
UT_BENCH(SseInverse);
UT_BENCH(ThreeDNowInverse);
UT_BENCH(GenericNormalize);
UT_BENCH(X87Normalize);
UT_BENCH(SseNormalize);
// The array forms process a million elements per iteration, so they report in microseconds.
UT_BENCH(GenericCoordArray)->Unit(benchmark::kMicrosecond);
UT_BENCH(SseCoordArray)->Unit(benchmark::kMicrosecond);
UT_BENCH(Sse2CoordArray)->Unit(benchmark::kMicrosecond);
UT_BENCH(AmdSseCoordArray)->Unit(benchmark::kMicrosecond);
UT_BENCH(CopyPoints)->Unit(benchmark::kMicrosecond);
UT_BENCH(GenericHalfToFloat)->Unit(benchmark::kMicrosecond);
UT_BENCH(SseHalfToFloat)->Unit(benchmark::kMicrosecond);
UT_BENCH(Sse2HalfToFloat)->Unit(benchmark::kMicrosecond);
UT_BENCH(ThreeDNowHalfToFloat)->Unit(benchmark::kMicrosecond);

// The label reads "variant / baseline", and the arguments follow that order: measured benchmark
// first, baseline second.
REGISTER_BENCH_RATIO("x87 product / generic", X87Product, GenericProduct, 0);
REGISTER_BENCH_RATIO("SSE product / generic", SseProduct, GenericProduct, 0);
REGISTER_BENCH_RATIO("SSE2 product / generic", Sse2Product, GenericProduct, 0);
REGISTER_BENCH_RATIO("3DNow! product (emulated) / generic", ThreeDNowProduct, GenericProduct, 0);
REGISTER_BENCH_RATIO("SSE inverse / generic", SseInverse, GenericInverse, 0);
REGISTER_BENCH_RATIO("3DNow! inverse (emulated) / generic", ThreeDNowInverse, GenericInverse, 0);
REGISTER_BENCH_RATIO("x87 normalise / generic", X87Normalize, GenericNormalize, 0);
REGISTER_BENCH_RATIO("SSE normalise / generic", SseNormalize, GenericNormalize, 0);
REGISTER_BENCH_RATIO("SSE coord array / generic", SseCoordArray, GenericCoordArray, 0);
REGISTER_BENCH_RATIO("SSE2 coord array / generic", Sse2CoordArray, GenericCoordArray, 0);
REGISTER_BENCH_RATIO("AMD SSE coord array / generic", AmdSseCoordArray, GenericCoordArray, 0);
// Compares the SSE2 transform with a plain copy of the same bytes, rather than with the generic
// routine.
REGISTER_BENCH_RATIO("SSE2 coord array / memcpy", Sse2CoordArray, CopyPoints, 0);
// All three half-to-float variants are measured against the same generic decoder over the same
// codes.
REGISTER_BENCH_RATIO("SSE half to float / generic", SseHalfToFloat, GenericHalfToFloat, 0);
REGISTER_BENCH_RATIO("SSE2 half to float / generic", Sse2HalfToFloat, GenericHalfToFloat, 0);
REGISTER_BENCH_RATIO("3DNow! half to float / generic", ThreeDNowHalfToFloat, GenericHalfToFloat, 0);

}  // namespace
