// The fill routines against the columns of the slot table: which slots each family replaces,
// which variant the SSE2 level shares with the SSE level, and the AMD groups each processor gets.
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ut/math/fast_math_table.h"
#include "ut/math/variants_avx2.h"
#include "ut/math/variants_avx512.h"
#include "win32/win32.h"

namespace {

using Slots = std::set<unsigned>;

Slots Range(unsigned first, unsigned last, Slots more = {}) {
  for (unsigned k = first; k <= last; ++k) more.insert(k);
  return more;
}

// The columns of the slot table.
const Slots kX87 = Range(0, 7, {34});
const Slots kSseLevel = Range(0, 11, Range(16, 22, Range(47, 54, Range(58, 65, {13, 24, 25, 27,
                                                                                28, 34, 44, 68,
                                                                                69, 70}))));
// At the SSE2 level, the slots whose column says "SSE" get the SSE level's own variant.
const Slots kSse2SharesSse = Range(47, 54, {0, 5, 8, 9, 17, 19, 20, 22, 69, 70});
const Slots k3DNow = Range(0, 38, Range(40, 58));
const Slots kK7 = {15, 18, 24, 38};
const Slots kAmdSse = Range(59, 65, {68});

const void* SlotOf(const FastMathTable& t, unsigned k) {
  return reinterpret_cast<const void* const*>(&t)[k];
}

// Every slot in `changed` holds something other than in `base`, every other slot the same.
::testing::AssertionResult ChangesExactly(const FastMathTable& got, const FastMathTable& base,
                                          const Slots& changed) {
  for (unsigned k = 0; k < kFastMathSlotCount; ++k) {
    const bool differs = SlotOf(got, k) != SlotOf(base, k);
    if (differs != (changed.count(k) != 0))
      return ::testing::AssertionFailure()
             << "slot " << k << (differs ? " was replaced" : " kept its routine");
  }
  return ::testing::AssertionSuccess();
}

FastMathTable Filled(std::initializer_list<void (*)(FastMathTable*)> fills) {
  FastMathTable t = GenericMathTable;
  for (auto fill : fills) fill(&t);
  return t;
}

// The fill routines ask CPUID for the wider forms and for the AMD groups: each case runs on a
// simulated processor.
class SimulatedFill : public testing::Test {
 protected:
  void TearDown() override { win32::SimulateProcessor(nullptr); }
  static void Simulate(const std::vector<win32::CpuidLeaf>& leaves) {
    const win32::SimulatedProcessor p = {PROCESSOR_ARCHITECTURE_INTEL, leaves.data(),
                                         leaves.size()};
    win32::SimulateProcessor(&p);
  }
};

constexpr uint32_t kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26;
constexpr uint32_t k3DNowBit = 1u << 31, k3DNowExt = 1u << 30, kMmxExt = 1u << 22;
constexpr uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28, kAvx2 = 1u << 5;
constexpr uint32_t kAvx512F = 1u << 16, kAvx512Bw = 1u << 30;

// A Pentium 4: SSE2 and nothing wider.
const std::vector<win32::CpuidLeaf> kPentium4 = {{0, {1, 0, 0, 0}},
                                                 {1, {0xF << 8, 0, 0, kMmx | kSse | kSse2}}};

TEST_F(SimulatedFill, X87SseAndSse2FamiliesReplaceTheirColumns) {
  Simulate(kPentium4);
  const FastMathTable x87 = Filled({FillX87FastEntries});
  EXPECT_TRUE(ChangesExactly(x87, GenericMathTable, kX87)) << "x87";
  const FastMathTable sse = Filled({FillX87FastEntries, FillSseEntries});
  EXPECT_TRUE(ChangesExactly(sse, GenericMathTable, kSseLevel)) << "SSE";
  Slots sse2Level = kSseLevel;
  sse2Level.erase(44);  // the SSE2 level keeps the generic quaternion inverse
  const FastMathTable sse2 = Filled({FillX87FastEntries, FillSse2Entries});
  EXPECT_TRUE(ChangesExactly(sse2, GenericMathTable, sse2Level)) << "SSE2";

  // The SSE2 level installs the SSE variant where its column says so, its own elsewhere.
  for (unsigned k : sse2Level) {
    EXPECT_EQ(SlotOf(sse2, k) == SlotOf(sse, k), kSse2SharesSse.count(k) != 0) << "slot " << k;
  }
}

// A plane and a 4D vector transform by the same arithmetic: wherever slot 34 or 68 holds a
// variant, it computes exactly what the 4D vector form of the same table does.
TEST(FastMathFill, PlaneTransformsAreTheVectorTransforms) {
  const UtMatrix m(2, -1, 3, 4, 5, 6, -7, 8, 9, 0.5f, 11, 1, 10, 14, -6, 17);
  const UtPlane planes[3] = {{0.1f, 0.2f, 0.3f, 0.4f}, {-3, 1e-3f, 7, 2}, {1e6f, -2, 0, 5}};
  for (const FastMathTable& t : {Filled({FillX87FastEntries}),
                                 Filled({FillX87FastEntries, FillSseEntries}),
                                 Filled({FillX87FastEntries, FillSse2Entries})}) {
    UtPlane viaPlane[3], viaArray[3];
    UtVector4 viaVector[3], viaVectorArray[3];
    t.UtPlaneTransformArray(viaArray, sizeof(UtPlane), planes, sizeof(UtPlane), &m, 3);
    t.UtVec4TransformArray(viaVectorArray, sizeof(UtVector4),
                           reinterpret_cast<const UtVector4*>(planes), sizeof(UtPlane), &m, 3);
    for (int i = 0; i < 3; ++i) {
      t.UtPlaneTransform(&viaPlane[i], &planes[i], &m);
      t.UtVec4Transform(&viaVector[i], reinterpret_cast<const UtVector4*>(&planes[i]), &m);
      EXPECT_EQ(0, std::memcmp(&viaPlane[i], &viaVector[i], sizeof(UtPlane))) << i;
      EXPECT_EQ(0, std::memcmp(&viaArray[i], &viaVectorArray[i], sizeof(UtPlane))) << i;
    }
  }
}

// The SSE2 level takes the AVX2 forms of five slots only where CPUID reports AVX2, AVX and the
// operating system's saving of the wide registers (OSXSAVE, then XGETBV, which the simulator
// cannot fake: the full case needs a processor that really has AVX2), and the AVX-512 forms of
// two of them only where it also reports AVX-512 F and BW (and XGETBV the 512-bit state).
TEST_F(SimulatedFill, Sse2LevelTakesTheWideFormsOnlyWithEveryBitTheyNeed) {
  const bool realAvx2 = ProcessorHasAvx2();
  const bool realAvx512 = ProcessorHasAvx512();
  Simulate(kPentium4);
  const FastMathTable sse2 = Filled({FillX87FastEntries, FillSse2Entries});
  enum Width { kNarrow, kAvx2Forms, kAvx512Forms };
  struct Case {
    const char* what;
    uint32_t highestLeaf, leaf1Ecx, leaf7Ebx;
    Width width;
  };
  const uint32_t all7 = kAvx2 | kAvx512F | kAvx512Bw;
  const Case cases[] = {
      {"every bit", 7, kOsxsave | kAvx, all7, kAvx512Forms},
      {"AVX2 only", 7, kOsxsave | kAvx, kAvx2, kAvx2Forms},
      {"no AVX512F", 7, kOsxsave | kAvx, kAvx2 | kAvx512Bw, kAvx2Forms},
      {"no AVX512BW", 7, kOsxsave | kAvx, kAvx2 | kAvx512F, kAvx2Forms},
      {"no leaf 7 reported", 6, kOsxsave | kAvx, all7, kNarrow},
      {"no OSXSAVE", 7, kAvx, all7, kNarrow},
      {"no AVX", 7, kOsxsave, all7, kNarrow},
      {"no AVX2", 7, kOsxsave | kAvx, kAvx512F | kAvx512Bw, kNarrow},
  };
  for (const Case& c : cases) {
    if (c.width == kAvx2Forms && !realAvx2) continue;
    if (c.width == kAvx512Forms && !realAvx512) continue;
    Simulate({{0, {c.highestLeaf, 0, 0, 0}},
              {1, {0xF << 8, 0, c.leaf1Ecx, kMmx | kSse | kSse2}},
              {7, {0, c.leaf7Ebx, 0, 0}}});
    EXPECT_EQ(ProcessorHasAvx2(), c.width != kNarrow) << c.what;
    EXPECT_EQ(ProcessorHasAvx512(), c.width == kAvx512Forms) << c.what;
    const FastMathTable t = Filled({FillX87FastEntries, FillSse2Entries});
    EXPECT_TRUE(ChangesExactly(t, sse2, c.width != kNarrow ? Slots{3, 18, 57, 58, 63} : Slots{}))
        << c.what;
    if (c.width == kNarrow) continue;
    const bool wider = c.width == kAvx512Forms;
    EXPECT_EQ(t.UtMatrixMultiply, Avx2MatrixMultiply) << c.what;
    EXPECT_EQ(t.UtMatrixInverse, wider ? Avx512MatrixInverse : Avx2MatrixInverse) << c.what;
    EXPECT_EQ(t.UtFloat32To16Array, wider ? Avx512Float32To16Array : Avx2Float32To16Array)
        << c.what;
    EXPECT_EQ(t.UtFloat16To32Array, Avx2Float16To32Array) << c.what;
    EXPECT_EQ(t.UtVec3TransformCoordArray, Avx2Vec3TransformCoordArray) << c.what;
  }
}

// FillAmdEntries reads CPUID itself; each processor gets the groups its bits allow.
class AmdFill : public SimulatedFill {
 protected:
  static void Simulate(uint32_t leaf1Edx, uint32_t extendedEdx) {
    SimulatedFill::Simulate({{0, {1, 0, 0, 0}},
                             {1, {6u << 8, 0, 0, leaf1Edx}},
                             {0x80000000u, {0x80000001u, 0, 0, 0}},
                             {0x80000001u, {0, 0, 0, extendedEdx}}});
  }
};

TEST_F(AmdFill, EachProcessorGetsTheGroupsItsBitsAllow) {
  struct Case {
    const char* what;
    uint32_t leaf1Edx, extendedEdx;
    Slots changed;
    bool k7;
  };
  Slots all = k3DNow;
  all.insert(kAmdSse.begin(), kAmdSse.end());
  const Case cases[] = {
      {"3DNow! with MMX", kMmx, k3DNowBit, k3DNow, false},
      {"3DNow! with the extensions", kMmx, k3DNowBit | k3DNowExt | kMmxExt, k3DNow, true},
      {"3DNow! extension without the MMX extension", kMmx, k3DNowBit | k3DNowExt, k3DNow, false},
      {"with SSE as well", kMmx | kSse, k3DNowBit | k3DNowExt | kMmxExt, all, true},
      {"3DNow! without MMX", 0, k3DNowBit, {}, false},
      {"SSE without 3DNow!", kMmx | kSse, 0, kAmdSse, false},
  };
  Simulate(kMmx, k3DNowBit);
  const FastMathTable plain3DNow = Filled({FillX87FastEntries, FillAmdEntries});
  for (const Case& c : cases) {
    Simulate(c.leaf1Edx, c.extendedEdx);
    const FastMathTable x87 = Filled({FillX87FastEntries});
    const FastMathTable t = Filled({FillX87FastEntries, FillAmdEntries});
    // Slots the family leaves alone keep the x87 fast entries where there are some.
    EXPECT_TRUE(ChangesExactly(t, x87, c.changed)) << c.what;
    if (c.changed.count(15) == 0) continue;
    for (unsigned k : kK7) {
      EXPECT_EQ(SlotOf(t, k) != SlotOf(plain3DNow, k), c.k7) << c.what << ", slot " << k;
    }
  }
}

}  // namespace
