// The generic vector, quaternion and view routines: a strided point transform over a million
// points against a copy of the same bytes, and single calls beside GLM's equivalents compiled
// with the same flags. Ratios are printed for information.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "bench/common/bench_ratios.h"
#include "ut.h"

namespace {

// 2^20 = 1,048,576 points per call, so one timed iteration covers the whole array and the
// bytes-per-second figure is meaningful.
constexpr size_t kPoints = 1 << 20;

// Coordinates repeat with periods 1000, 777 and 313, so x runs 0 to 9.99, y runs 0 to -15.52 and z
// runs 1 to 313; for example, i = 1000 gives (0, -4.46, 62).
std::vector<UtVector3> SamplePoints() {
  std::vector<UtVector3> points(kPoints);
  for (size_t i = 0; i < kPoints; ++i)
    points[i] = UtVector3(float(i % 1000) * 0.01f, float(i % 777) * -0.02f, float(i % 313) + 1);
  return points;
}

// Builds a real view-times-projection matrix so the array transform works on the kind of matrix it
// is used with.
void Vec3TransformCoordArray(benchmark::State& state) {
  const std::vector<UtVector3> in = SamplePoints();
  std::vector<UtVector3> out(kPoints);
  UtMatrix view, projection, m;
  const UtVector3 eye(2, 3, -10), at(0, 0, 0), up(0, 1, 0);
  UtMatrixLookAtLH(&view, &eye, &at, &up);
  UtMatrixPerspectiveFovLH(&projection, 0.785398f, 4.0f / 3.0f, 0.1f, 100.0f);
  // The view and projection are combined once, before the loop, so each timed iteration is only
  // the array call.
  UtMatrixMultiply(&m, &view, &projection);
  for (auto _ : state) {
    // The input and output strides equal the element size, so both arrays are packed and the call
    // reads and writes whole contiguous buffers.
    UtVec3TransformCoordArray(out.data(), sizeof(UtVector3), in.data(), sizeof(UtVector3), &m,
                              kPoints);
    // The output is never read, so ClobberMemory keeps the stores to it from being treated as
    // dead.
    benchmark::ClobberMemory();
  }
  // Only the input bytes are counted, the same figure MemcpyPoints reports, so the two rates
  // compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPoints * sizeof(UtVector3)));
}
BENCHMARK(Vec3TransformCoordArray)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Baseline that moves the same number of bytes between two arrays of the same size with no
// arithmetic.
void MemcpyPoints(benchmark::State& state) {
  const std::vector<UtVector3> in = SamplePoints();
  std::vector<UtVector3> out(kPoints);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kPoints * sizeof(UtVector3));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPoints * sizeof(UtVector3)));
}
BENCHMARK(MemcpyPoints)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Repeated and interleaved so that each pair sees the same machine; the ratios use the medians.
// Single calls cycle through a few inputs so that nothing is computed once and reused.
constexpr int kInputs = 16;

// The result is returned by value so the benchmarks can fill arrays of distinct rotations before
// timing.
UtQuaternion Turn(int i) {
  UtQuaternion q;
  return *UtQuaternionRotationYawPitchRoll(&q, 0.3f * i, -0.2f * i, 0.1f * i + 0.5f);
}

void QuaternionSlerp(benchmark::State& state) {
  UtQuaternion q[kInputs];
  for (int i = 0; i < kInputs; ++i) q[i] = Turn(i);
  UtQuaternion out;
  int i = 0;
  for (auto _ : state) {
    // The mask keeps j in 0..15 because kInputs is a power of two; for example, i = 17 gives j =
    // 1.
    const int j = i++ & (kInputs - 1);
    // Each quaternion is paired with the one five places on, wrapping (j = 12 pairs with 1), and t
    // = j/16 runs from 0 to 0.9375.
    benchmark::DoNotOptimize(UtQuaternionSlerp(&out, &q[j], &q[(j + 5) & (kInputs - 1)],
                                               0.0625f * j));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(QuaternionSlerp)->Repetitions(7)->ReportAggregatesOnly(true);

void GlmSlerp(benchmark::State& state) {
  glm::quat q[kInputs];
  for (int i = 0; i < kInputs; ++i) {
    const UtQuaternion t = Turn(i);
    // GLM's constructor takes w first, so the components are reordered to hold the same rotations
    // as the Ut side.
    q[i] = glm::quat(t.w, t.x, t.y, t.z);
  }
  glm::quat out;
  int i = 0;
  for (auto _ : state) {
    const int j = i++ & (kInputs - 1);
    out = glm::slerp(q[j], q[(j + 5) & (kInputs - 1)], 0.0625f * j);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(GlmSlerp)->Repetitions(7)->ReportAggregatesOnly(true);

void MatrixLookAtLH(benchmark::State& state) {
  UtVector3 eyes[kInputs];
  // The eye runs from (0, 3, -10) to (7.5, 3, -6.25), so it never reaches the target at the origin
  // and never lies along the up axis from it.
  for (int i = 0; i < kInputs; ++i) eyes[i] = UtVector3(0.5f * i, 3, -10 + 0.25f * i);
  const UtVector3 at(0, 0, 0), up(0, 1, 0);
  UtMatrix out;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(UtMatrixLookAtLH(&out, &eyes[i++ & (kInputs - 1)], &at, &up));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MatrixLookAtLH)->Repetitions(7)->ReportAggregatesOnly(true);

void GlmLookAtLH(benchmark::State& state) {
  glm::vec3 eyes[kInputs];
  for (int i = 0; i < kInputs; ++i) eyes[i] = glm::vec3(0.5f * i, 3, -10 + 0.25f * i);
  const glm::vec3 at(0, 0, 0), up(0, 1, 0);
  glm::mat4 out;
  int i = 0;
  for (auto _ : state) {
    out = glm::lookAtLH(eyes[i++ & (kInputs - 1)], at, up);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(GlmLookAtLH)->Repetitions(7)->ReportAggregatesOnly(true);

void MatrixRotationYawPitchRoll(benchmark::State& state) {
  UtMatrix out;
  int i = 0;
  for (auto _ : state) {
    // a steps 0, 0.1, ... 1.5, so pitch 0.5 - a runs from 0.5 down to -1.0 and roll from 0.25 to
    // 1.75.
    const float a = 0.1f * float(i++ & (kInputs - 1));
    benchmark::DoNotOptimize(UtMatrixRotationYawPitchRoll(&out, a, 0.5f - a, a + 0.25f));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MatrixRotationYawPitchRoll)->Repetitions(7)->ReportAggregatesOnly(true);

void GlmYawPitchRoll(benchmark::State& state) {
  glm::mat4 out;
  int i = 0;
  for (auto _ : state) {
    const float a = 0.1f * float(i++ & (kInputs - 1));
    out = glm::yawPitchRoll(a, 0.5f - a, a + 0.25f);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(GlmYawPitchRoll)->Repetitions(7)->ReportAggregatesOnly(true);

// Each ratio names the measured benchmark first and its baseline second.
REGISTER_BENCH_RATIO("UtVec3TransformCoordArray of 1 M points against memcpy of their bytes",
                     Vec3TransformCoordArray, MemcpyPoints, 0);
REGISTER_BENCH_RATIO("UtQuaternionSlerp against glm::slerp", QuaternionSlerp, GlmSlerp, 0);
REGISTER_BENCH_RATIO("UtMatrixLookAtLH against glm::lookAtLH", MatrixLookAtLH, GlmLookAtLH, 0);
REGISTER_BENCH_RATIO("UtMatrixRotationYawPitchRoll against glm::yawPitchRoll",
                     MatrixRotationYawPitchRoll, GlmYawPitchRoll, 0);

}  // namespace
