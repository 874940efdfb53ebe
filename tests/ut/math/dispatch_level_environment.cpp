// Lets the whole math suite run at a chosen dispatch level: UT_TEST_SIMULATED_PROCESSOR names a
// processor that the Win32 layer simulates before any test makes the first dispatched call (the
// level is then chosen for it as for a real one). Unset, the suite runs on this machine.
// UT_TEST_EXPECTED_LEVEL, when set, is the level the suite must have run at.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ut/math/fast_math_table.h"
#include "win32/win32.h"

namespace {

constexpr uint32_t kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26;
constexpr uint32_t k3DNow = 1u << 31, k3DNowExt = 1u << 30, kMmxExt = 1u << 22;

struct Named {
  const char* name;
  uint32_t leaf1Edx;
  uint32_t extendedEdx;
};

const Named kProcessors[] = {
    {"pentium_mmx", kMmx, 0},                                    // generic level
    {"pentium_3", kMmx | kSse, 0},                               // SSE level
    {"pentium_4", kMmx | kSse | kSse2, 0},                       // SSE2 level
    {"k6", kMmx, k3DNow},                                        // AMD level, 3DNow! only
    {"athlon_xp", kMmx | kSse, k3DNow | k3DNowExt | kMmxExt},    // AMD level, every group
};

// Starts the simulation before any other static object of the program is built, since some
// test files build constant matrices through dispatched routines at start-up.
struct SimulationAtStartUp {
  bool unknown = false;
  SimulationAtStartUp() {
    const char* name = std::getenv("UT_TEST_SIMULATED_PROCESSOR");
    if (!name || !*name) return;
    for (const Named& p : kProcessors) {
      if (std::strcmp(p.name, name) != 0) continue;
      win32::CpuidLeaf leaves[4] = {{0, {1, 0, 0, 0}}, {1, {6u << 8, 0, 0, p.leaf1Edx}}};
      size_t count = 2;
      if (p.extendedEdx) {
        leaves[count++] = {0x80000000u, {0x80000001u, 0, 0, 0}};
        leaves[count++] = {0x80000001u, {0, 0, 0, p.extendedEdx}};
      }
      const win32::SimulatedProcessor processor = {PROCESSOR_ARCHITECTURE_INTEL, leaves, count};
      win32::SimulateProcessor(&processor);
      return;
    }
    unknown = true;
  }
};
__attribute__((init_priority(101))) SimulationAtStartUp g_simulation;

class SimulatedProcessorEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_FALSE(g_simulation.unknown) << "unknown UT_TEST_SIMULATED_PROCESSOR";
  }

  void TearDown() override {
    const char* expected = std::getenv("UT_TEST_EXPECTED_LEVEL");
    if (!expected || !*expected) return;
    EXPECT_EQ(g_fastMathLevel.load(), std::strtoul(expected, nullptr, 10))
        << "the suite ran at another dispatch level than intended";
  }
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new SimulatedProcessorEnvironment);

}  // namespace
