// The dispatched hot paths through their public entry points, on the level this processor gets:
// the matrix product and inverse beside GLM (its SIMD build) and Eigen compiled with the same
// flags, and the strided point transform and the half-precision rows against a copy of the same
// bytes. Goals: the product and inverse no slower than either library; the array forms at least
// half a memcpy's byte rate (at most twice its time).
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#define GLM_FORCE_INTRINSICS
#define GLM_FORCE_DEFAULT_ALIGNED_GENTYPES
#include <Eigen/Dense>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "bench/common/bench_ratios.h"
#include "ut.h"

namespace {

// Single calls cycle through a few inputs so that nothing is computed once and reused.
constexpr int kInputs = 16;

UtMatrix Sample(int i) {
  const float s = 1.0f + 0.01f * float(i);
  return UtMatrix(4 * s, 1, 0.5f, 0, -1, 3 * s, 0.25f, 0, 0.5f, -0.5f, 5 * s, 0, 1, 2, 3, 1);
}

template <typename M, typename Convert>
std::vector<M> Samples(Convert convert) {
  std::vector<M> v;
  for (int i = 0; i < kInputs; ++i) v.push_back(convert(Sample(i)));
  return v;
}

glm::mat4 ToGlm(const UtMatrix& m) {
  // The same 16 floats; only the order of the product's operands matters for the timing.
  glm::mat4 g;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) g[i][j] = m.m[i][j];
  return g;
}

Eigen::Matrix4f ToEigen(const UtMatrix& m) {
  return Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>(&m._11);
}

void MatrixMultiply(benchmark::State& state) {
  const auto in = Samples<UtMatrix>([](const UtMatrix& m) { return m; });
  UtMatrix out;
  int i = 0;
  for (auto _ : state) {
    UtMatrixMultiply(&out, &in[i], &in[(i + 5) % kInputs]);
    benchmark::DoNotOptimize(out);
    i = (i + 1) % kInputs;
  }
}

void GlmMultiply(benchmark::State& state) {
  const auto in = Samples<glm::mat4>(ToGlm);
  glm::mat4 out;
  int i = 0;
  for (auto _ : state) {
    out = in[(i + 5) % kInputs] * in[i];
    benchmark::DoNotOptimize(out);
    i = (i + 1) % kInputs;
  }
}

void EigenMultiply(benchmark::State& state) {
  const auto in = Samples<Eigen::Matrix4f>(ToEigen);
  Eigen::Matrix4f out;
  int i = 0;
  for (auto _ : state) {
    out.noalias() = in[i] * in[(i + 5) % kInputs];
    benchmark::DoNotOptimize(out);
    i = (i + 1) % kInputs;
  }
}

void MatrixInverse(benchmark::State& state) {
  const auto in = Samples<UtMatrix>([](const UtMatrix& m) { return m; });
  UtMatrix out;
  float det;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(UtMatrixInverse(&out, &det, &in[i]));
    benchmark::DoNotOptimize(out);
    i = (i + 1) % kInputs;
  }
}

void GlmInverse(benchmark::State& state) {
  const auto in = Samples<glm::mat4>(ToGlm);
  glm::mat4 out;
  int i = 0;
  for (auto _ : state) {
    out = glm::inverse(in[i]);
    benchmark::DoNotOptimize(out);
    i = (i + 1) % kInputs;
  }
}

void EigenInverse(benchmark::State& state) {
  const auto in = Samples<Eigen::Matrix4f>(ToEigen);
  Eigen::Matrix4f out;
  int i = 0;
  for (auto _ : state) {
    out = in[i].inverse();
    benchmark::DoNotOptimize(out);
    i = (i + 1) % kInputs;
  }
}

#define SINGLE_CALL(f) BENCHMARK(f)->Repetitions(9)->ReportAggregatesOnly(true)
SINGLE_CALL(MatrixMultiply);
SINGLE_CALL(GlmMultiply);
SINGLE_CALL(EigenMultiply);
SINGLE_CALL(MatrixInverse);
SINGLE_CALL(GlmInverse);
SINGLE_CALL(EigenInverse);

// ----- arrays against a copy of their bytes ---------------------------------------------------

constexpr size_t kPoints = 1 << 20;

void TransformPoints(benchmark::State& state) {
  std::vector<UtVector3> in(kPoints);
  for (size_t i = 0; i < kPoints; ++i)
    in[i] = UtVector3(float(i % 1000) * 0.01f, float(i % 777) * -0.02f, float(i % 313) + 1);
  std::vector<UtVector3> out(kPoints);
  UtMatrix projection;
  UtMatrixPerspectiveFovLH(&projection, 0.785398f, 4.0f / 3.0f, 0.1f, 100.0f);
  for (auto _ : state) {
    UtVec3TransformCoordArray(out.data(), sizeof(UtVector3), in.data(), sizeof(UtVector3),
                              &projection, kPoints);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPoints * sizeof(UtVector3)));
}

void CopyPoints(benchmark::State& state) {
  std::vector<UtVector3> in(kPoints, UtVector3(1, 2, 3)), out(kPoints);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kPoints * sizeof(UtVector3));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPoints * sizeof(UtVector3)));
}

// A million values over the normal and denormal half ranges; the copy baseline moves their
// float bytes, the larger side of either conversion.
constexpr size_t kHalves = 1 << 20;

std::vector<float> HalfRangeRow() {
  std::vector<float> row(kHalves);
  for (size_t i = 0; i < kHalves; ++i) row[i] = (float(i % 977) - 488.0f) * 0.37f;
  for (size_t i = 0; i < kHalves; i += 7) row[i] *= 1e-6f;
  return row;
}

void Float32To16(benchmark::State& state) {
  const std::vector<float> in = HalfRangeRow();
  std::vector<UtFloat16> out(kHalves);
  for (auto _ : state) {
    UtFloat32To16Array(out.data(), in.data(), unsigned(kHalves));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHalves * sizeof(float)));
}

void Float16To32(benchmark::State& state) {
  const std::vector<float> seed = HalfRangeRow();
  std::vector<UtFloat16> in(kHalves);
  UtFloat32To16Array(in.data(), seed.data(), unsigned(kHalves));
  std::vector<float> out(kHalves);
  for (auto _ : state) {
    UtFloat16To32Array(out.data(), in.data(), unsigned(kHalves));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHalves * sizeof(float)));
}

void CopyFloatRow(benchmark::State& state) {
  const std::vector<float> in = HalfRangeRow();
  std::vector<float> out(kHalves);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kHalves * sizeof(float));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHalves * sizeof(float)));
}

#define ARRAY_CALL(f) \
  BENCHMARK(f)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true)
ARRAY_CALL(TransformPoints);
ARRAY_CALL(CopyPoints);
ARRAY_CALL(Float32To16);
ARRAY_CALL(Float16To32);
ARRAY_CALL(CopyFloatRow);

REGISTER_BENCH_RATIO("UtMatrixMultiply against GLM", MatrixMultiply, GlmMultiply, 1.0);
REGISTER_BENCH_RATIO("UtMatrixMultiply against Eigen", MatrixMultiply, EigenMultiply, 1.0);
REGISTER_BENCH_RATIO("UtMatrixInverse against GLM", MatrixInverse, GlmInverse, 1.0);
REGISTER_BENCH_RATIO("UtMatrixInverse against Eigen", MatrixInverse, EigenInverse, 1.0);
REGISTER_BENCH_RATIO("UtVec3TransformCoordArray of 1 M points against memcpy of their bytes",
                     TransformPoints, CopyPoints, 2.0);
REGISTER_BENCH_RATIO("UtFloat32To16Array of 1 M values against memcpy of their float bytes",
                     Float32To16, CopyFloatRow, 2.0);
REGISTER_BENCH_RATIO("UtFloat16To32Array of 1 M values against memcpy of their float bytes",
                     Float16To32, CopyFloatRow, 2.0);

}  // namespace
