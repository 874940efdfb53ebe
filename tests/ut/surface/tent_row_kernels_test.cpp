// The instruction-set forms of the tent filter's row loop against the portable one, bit for
// bit (NaN payloads aside, see SameBitsOrBothNaN), and against each other, over random sizes (so random column lengths, wrapped and mirrored), random numbers of
// target rows (the wide forms take two or four at a time and the rest one by one), rows that
// start from zeros or from themselves, and colours that include NaN, infinities, negative zero
// and denormals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/ut/pixel/vector_upper_state.h"
#include "ut/surface/tent_row_kernels.h"

namespace {

float RandomValue(std::mt19937& random) {
  switch (random() % 10) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return random() % 2 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    case 2: return -0.0f;
    case 3: return std::numeric_limits<float>::denorm_min() * static_cast<float>(random() % 100);
    case 4: return std::ldexp(static_cast<float>(random() % 1000), 100);
    default: return std::uniform_real_distribution<float>(-0.5f, 1.5f)(random);
  }
}

bool SameBits(const UtColor& a, const UtColor& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same bits, except that a NaN matches any NaN: when both operands of a sum are NaNs the
// processor keeps the first one, and C++ leaves the order of the portable form's operands to the
// compiler (an optimising build may exchange them). The instruction-set forms all keep the
// running sum first and are compared with each other bit for bit.
bool SameBitsOrBothNaN(const UtColor& a, const UtColor& b) {
  const float x[4] = {a.r, a.g, a.b, a.a}, y[4] = {b.r, b.g, b.b, b.a};
  for (int i = 0; i < 4; ++i) {
    if (std::isnan(x[i]) && std::isnan(y[i])) continue;
    if (std::memcmp(&x[i], &y[i], sizeof x[i]) != 0) return false;
  }
  return true;
}

TEST(TentRowKernels, EveryFormGivesThePortableBitsOverRandomSizes) {
  const std::span<const TentRowKernel> kernels = TentRowKernels();
  ASSERT_FALSE(kernels.empty());
  ASSERT_STREQ(kernels[0].name, "portable");
  int compared = 0;
  std::mt19937 random(31);
  for (int trial = 0; trial < 60; ++trial) {
    const UINT source = 1 + random() % 90, destination = 1 + random() % 90;
    const bool wrap = random() % 2 == 0;
    TriangleWeights xs;
    TentColumns columns;
    ASSERT_TRUE(BuildTriangleWeights(source, destination, wrap, &xs));
    ASSERT_TRUE(BuildTentColumns(xs, destination, &columns));
    std::vector<UtColor> colors(source);
    for (UtColor& c : colors) c = UtColor(RandomValue(random), RandomValue(random), RandomValue(random), RandomValue(random));
    colors.push_back(TentPaddingColor());
    const unsigned count = 1 + random() % 6;
    std::vector<UtColor> zeros(destination, UtColor(0, 0, 0, 0));
    std::vector<std::vector<UtColor>> start(count, std::vector<UtColor>(destination));
    std::vector<bool> fromZeros(count);
    std::vector<float> weights(count);
    for (unsigned t = 0; t < count; ++t) {
      for (UtColor& c : start[t]) c = UtColor(RandomValue(random), RandomValue(random), RandomValue(random), RandomValue(random));
      fromZeros[t] = random() % 3 == 0;
      // Row weights are positive, as the filter's tables make them (the pads rely on it).
      weights[t] = random() % 8 == 0 ? std::ldexp(1.0f, -140) : std::uniform_real_distribution<float>(1e-5f, 1.0f)(random);
    }
    // Runs one form on fresh copies of the rows.
    auto run = [&](const TentRowKernel& kernel) {
      std::vector<std::vector<UtColor>> rows = start;
      std::vector<TentRowTarget> targets(count);
      for (unsigned t = 0; t < count; ++t) {
        targets[t] = TentRowTarget{fromZeros[t] ? zeros.data() : rows[t].data(), rows[t].data(), weights[t]};
      }
      if (VectorUpperStateKnown()) ClearVectorUpperState();
      kernel.accumulate(columns, colors.data(), targets.data(), count);
      if (VectorUpperStateKnown()) {
        EXPECT_FALSE(VectorUpperStateInUse()) << kernel.name << " returned with the upper vector state in use";
      }
      return rows;
    };
    const std::vector<std::vector<UtColor>> want = run(kernels[0]);
    std::vector<std::vector<UtColor>> firstVector;  // of the first instruction-set form
    for (const TentRowKernel& kernel : kernels.subspan(1)) {
      if (!kernel.available()) continue;
      ++compared;
      const std::vector<std::vector<UtColor>> got = run(kernel);
      for (unsigned t = 0; t < count; ++t) {
        for (UINT u = 0; u < destination; ++u) {
          ASSERT_TRUE(SameBitsOrBothNaN(got[t][u], want[t][u]))
              << kernel.name << ": " << source << " -> " << destination << (wrap ? " wrapped" : " mirrored") << ", row "
              << t << " of " << count << ", pixel " << u;
          if (!firstVector.empty()) {
            ASSERT_TRUE(SameBits(got[t][u], firstVector[t][u]))
                << kernel.name << " against the first instruction-set form: " << source << " -> " << destination
                << ", row " << t << " of " << count << ", pixel " << u;
          }
        }
      }
      if (firstVector.empty()) firstVector = got;
      EXPECT_TRUE(SameBits(zeros[0], UtColor(0, 0, 0, 0))) << kernel.name << " wrote into the row of zeros";
    }
  }
  if (compared == 0) std::printf("[   INFO   ] no instruction-set form runs on this processor\n");
}

// The columns hold every pair of the x table once, per destination pixel in source order, and
// pads up to the longest list.
TEST(TentRowKernels, ColumnsAreTheTableTurnedAround) {
  for (bool wrap : {true, false}) {
    for (auto [source, destination] : {std::pair<UINT, UINT>{3, 2}, {7, 16}, {16, 7}, {1, 5}, {5, 1}}) {
      TriangleWeights xs;
      TentColumns columns;
      ASSERT_TRUE(BuildTriangleWeights(source, destination, wrap, &xs));
      ASSERT_TRUE(BuildTentColumns(xs, destination, &columns));
      ASSERT_EQ(columns.Width(), destination);
      ASSERT_EQ(columns.Padding(), source);
      UINT longest = 0, pairs = 0;
      for (UINT u = 0; u < destination; ++u) {
        std::vector<std::pair<UINT, float>> want;
        for (UINT p = 0; p < source; ++p)
          for (const TriangleWeight* w = xs.begin(p); w != xs.end(p); ++w)
            if (w->destination == u) want.emplace_back(p, w->weight);
        longest = std::max(longest, static_cast<UINT>(want.size()));
        pairs += static_cast<UINT>(want.size());
        while (want.size() < columns.Length()) want.emplace_back(source, 1.0f);
        std::vector<std::pair<UINT, float>> got;
        for (UINT k = 0; k < columns.Length(); ++k) {
          const size_t e = size_t{u} * columns.Length() + k;
          got.emplace_back(columns.Sources()[e], columns.Weights()[e]);
        }
        EXPECT_EQ(got, want) << source << " -> " << destination << (wrap ? " wrapped" : " mirrored") << ", pixel " << u;
      }
      EXPECT_EQ(columns.Length(), longest) << "lists padded beyond the longest";
      EXPECT_EQ(pairs, xs.PairCount());
    }
  }
}

}  // namespace
