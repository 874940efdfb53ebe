// The dispatch table's one-time set-up: the level and the table chosen for simulated processors
// and the registry switches, the first call through a first-call routine, and two threads making
// their first calls together. The table is set once per process, so every case runs in a fresh
// process of its own (a death test in the "threadsafe" style re-executes this program for it).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ut/math/fast_math_table.h"
#include "win32/win32.h"

namespace {

// ----- the machine: a simulated processor and the registry file ----------------------------------

constexpr uint32_t kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26;
constexpr uint32_t k3DNow = 1u << 31, k3DNowExt = 1u << 30, kMmxExt = 1u << 22;

struct Processor {
  const char* name;
  uint32_t leaf1Edx;
  uint32_t extendedEdx;  // leaf 0x80000001; 0 means the processor has no extended leaves
};

void Simulate(const Processor& p) {
  std::vector<win32::CpuidLeaf> leaves = {{0, {1, 0, 0, 0}}, {1, {6u << 8, 0, 0, p.leaf1Edx}}};
  if (p.extendedEdx) {
    leaves.push_back({0x80000000u, {0x80000001u, 0, 0, 0}});
    leaves.push_back({0x80000001u, {0, 0, 0, p.extendedEdx}});
  }
  const win32::SimulatedProcessor processor = {PROCESSOR_ARCHITECTURE_INTEL, leaves.data(),
                                               leaves.size()};
  win32::SimulateProcessor(&processor);
}

// The registry of the program while it runs: a file of its own.
class RegistryFile {
 public:
  RegistryFile() {
    char pattern[] = "/tmp/ut_dispatch_test_XXXXXX";
    if (const char* dir = mkdtemp(pattern)) dir_ = dir;
    path_ = dir_ + "/registry.reg";
    setenv("UT_REGISTRY_FILE", path_.c_str(), 1);
  }
  ~RegistryFile() { Remove(); }

  // The Direct3D key with `values` (lines of the .reg format); null writes no file at all.
  void Write(const char* values) const {
    if (!values) return;
    std::ofstream(path_) << "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Duvodovid\\Direct3D]\r\n"
                         << values;
  }
  void Remove() const {
    std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }

  // Ends the child process (which runs no destructors): exit 0 when `ok`, else 1 after saying why.
  [[noreturn]] void Finish(bool ok, const std::string& why) const {
    Remove();
    if (!ok) std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
  }

 private:
  std::string dir_, path_;
};

#define EXPECT_IN_FRESH_PROCESS(scenario) EXPECT_EXIT(scenario, testing::ExitedWithCode(0), "")

// The first slot in which two tables differ, or -1.
int FirstDifference(const FastMathTable& a, const FastMathTable& b) {
  const auto* pa = reinterpret_cast<const unsigned char*>(&a);
  const auto* pb = reinterpret_cast<const unsigned char*>(&b);
  const size_t slotSize = sizeof(FastMathTable) / kFastMathSlotCount;
  for (unsigned k = 0; k < kFastMathSlotCount; ++k)
    if (std::memcmp(pa + k * slotSize, pb + k * slotSize, slotSize) != 0) return int(k);
  return -1;
}

// ----- the level and table each machine gets -----------------------------------------------------

enum class Family { kNone, kSse, kSse2, kAmd };

struct LevelCase {
  const char* name;
  const Processor* processor;  // null: this machine as it is
  const char* registry;        // lines of the key, or null for no registry file
  uint32_t level;
  Family family;  // the fill that goes on top of the generic table with the x87 fast entries
};

const Processor kPentiumMmx = {"Pentium MMX", kMmx, 0};
const Processor kPentium3 = {"Pentium III", kMmx | kSse, 0};
const Processor kPentium4 = {"Pentium 4", kMmx | kSse | kSse2, 0};
const Processor kK6 = {"K6-2", kMmx, 0x80000000u | k3DNow};
const Processor kAthlonXp = {"Athlon XP", kMmx | kSse, k3DNow | k3DNowExt | kMmxExt};
const Processor kAthlon64 = {"Athlon 64", kMmx | kSse | kSse2, k3DNow | k3DNowExt | kMmxExt};
// The system reports 3DNow! but CPUID's leaf 1 lacks MMX: the AMD level with no AMD variant.
const Processor k3DNowWithoutMmx = {"3DNow! without MMX", 0, k3DNow};

const char kGenericOnly[] = "\"DisablePSGP\"=dword:00000001\r\n";
const char kNoAmd[] = "\"DisablePSGP\"=dword:00000002\r\n";

const LevelCase kLevelCases[] = {
    {"this_machine", nullptr, nullptr, kFastMathLevelSse2, Family::kSse2},
    {"this_machine_no_value", nullptr, "", kFastMathLevelSse2, Family::kSse2},
    {"this_machine_generic_only", nullptr, kGenericOnly, kFastMathLevelGeneric, Family::kNone},
    {"successor_zero_enables_detection", nullptr,
     "\"DisablePSGP\"=dword:00000001\r\n\"DisableD3IZPSGP\"=dword:00000000\r\n",
     kFastMathLevelSse2, Family::kSse2},
    {"successor_alone", nullptr, "\"DisableD3IZPSGP\"=dword:00000001\r\n",
     kFastMathLevelGeneric, Family::kNone},
    {"string_switch_ignored", nullptr, "\"DisablePSGP\"=\"1\"\r\n", kFastMathLevelSse2,
     Family::kSse2},
    // The successor of another type is absent: it must not overwrite the first switch's 1 with
    // its own bytes (here zeros, which would enable detection).
    {"successor_of_another_type_keeps_the_first", nullptr,
     "\"DisablePSGP\"=dword:00000001\r\n\"DisableD3IZPSGP\"=hex:00,00,00,00\r\n",
     kFastMathLevelGeneric, Family::kNone},
    {"other_modes_detect", nullptr, "\"DisablePSGP\"=dword:00000003\r\n", kFastMathLevelSse2,
     Family::kSse2},
    {"pentium_mmx", &kPentiumMmx, nullptr, kFastMathLevelGeneric, Family::kNone},
    {"pentium_3", &kPentium3, nullptr, kFastMathLevelSse, Family::kSse},
    {"pentium_4", &kPentium4, nullptr, kFastMathLevelSse2, Family::kSse2},
    {"pentium_3_no_amd", &kPentium3, kNoAmd, kFastMathLevelSse, Family::kSse},
    {"k6", &kK6, nullptr, kFastMathLevelAmd, Family::kAmd},
    {"athlon_xp", &kAthlonXp, nullptr, kFastMathLevelAmd, Family::kAmd},
    {"athlon_64_prefers_amd", &kAthlon64, nullptr, kFastMathLevelAmd, Family::kAmd},
    {"athlon_64_no_amd", &kAthlon64, kNoAmd, kFastMathLevelSse2, Family::kSse2},
    {"k6_no_amd", &kK6, kNoAmd, kFastMathLevelGeneric, Family::kNone},
    {"athlon_generic_only", &kAthlonXp, kGenericOnly, kFastMathLevelGeneric, Family::kNone},
    {"3dnow_without_mmx", &k3DNowWithoutMmx, nullptr, kFastMathLevelAmd, Family::kAmd},
};

class Level : public testing::TestWithParam<LevelCase> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  RegistryFile registry_;
};

INSTANTIATE_TEST_SUITE_P(Machines, Level, testing::ValuesIn(kLevelCases),
                         [](const testing::TestParamInfo<LevelCase>& info) {
                           return std::string(info.param.name);
                         });

// The first call publishes the level and the table, which then holds the generic routines with
// the x87 fast entries and the family's fill on top; the call's own result is right.
TEST_P(Level, FirstCallPublishesTheLevelAndTable) {
#if !defined(__x86_64__) && !defined(__i386__)
  if (!GetParam().processor) GTEST_SKIP() << "the real selection is for x86 processors";
#endif
  const LevelCase& c = GetParam();
  EXPECT_IN_FRESH_PROCESS({
    if (c.processor) Simulate(*c.processor);
    registry_.Write(c.registry);
    const bool unsetBefore = g_fastMathLevel.load() == kFastMathLevelUnset;

    UtMatrix m;
    UtMatrixTranslation(&m, 1, 2, 3);
    const uint32_t level = g_fastMathLevel.load();

    FastMathTable want = GenericMathTable;
    FillX87FastEntries(&want);
    if (c.family == Family::kSse) FillSseEntries(&want);
    if (c.family == Family::kSse2) FillSse2Entries(&want);
    if (c.family == Family::kAmd) FillAmdEntries(&want);
    const int differs = FirstDifference(ReadFastMathTable(), want);

    const bool translated = m._41 == 1 && m._42 == 2 && m._43 == 3 && m._44 == 1 && m._11 == 1;
    registry_.Finish(unsetBefore && level == c.level && differs < 0 && translated,
                     "level " + std::to_string(level) + " (want " + std::to_string(c.level) +
                         "), first differing slot " + std::to_string(differs) +
                         (unsetBefore ? "" : ", level set before the first call") +
                         (translated ? "" : ", wrong translation"));
  });
}

// ----- the first call ----------------------------------------------------------------------------

class FirstCall : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  RegistryFile registry_;
};

// Until the first call every slot holds its first-call routine; that call and every later one
// give the same matrix, and calls of other routines run no further detection.
[[noreturn]] void FirstCallsOfSeveralRoutines(const RegistryFile& registry_) {
  {
    const FastMathTable before = ReadFastMathTable();
    bool allStubs = true;
    const auto* b = reinterpret_cast<const void* const*>(&before);
    const auto* g = reinterpret_cast<const void* const*>(&GenericMathTable);
    for (unsigned k = 0; k < kFastMathSlotCount; ++k) allStubs = allStubs && b[k] != g[k];

    UtMatrix first;
    UtMatrix second;
    UtMatrixTranslation(&first, -1.5f, 2.25f, 1e30f);
    const uint64_t cpuidAfterInit = win32::CpuidExecutionCount();
    UtMatrixTranslation(&second, -1.5f, 2.25f, 1e30f);
    const UtVector3 v(3, 4, 0);
    UtVector3 n;
    UtVec3Normalize(&n, &v);
    UtMatrix p;
    UtMatrixMultiply(&p, &first, &second);
    const bool noFurtherDetection = win32::CpuidExecutionCount() == cpuidAfterInit;
    const bool same = std::memcmp(&first, &second, sizeof first) == 0;
    registry_.Finish(allStubs && same && noFurtherDetection && n.x > 0.59f && n.x < 0.61f,
                     std::string(allStubs ? "" : "a slot held more than its first-call routine; ") +
                         (same ? "" : "the first call's matrix differs; ") +
                         (noFurtherDetection ? "" : "detection ran again"));
  }
}

TEST_F(FirstCall, GoesThroughTheFirstCallRoutineOnceForAllSlots) {
  EXPECT_IN_FRESH_PROCESS(FirstCallsOfSeveralRoutines(registry_));
}

// Two threads released together make their first calls, each into a different slot. Neither may
// find its slot still holding the first-call routine once the other has started the set-up (that
// would call itself for ever); both get right results.
[[noreturn]] void TwoThreadsMakeTheirFirstCallsTogether(const RegistryFile& registry) {
  std::latch start(2);
  UtMatrix product;
  UtVector3 unit;
  std::thread a([&] {
    const UtMatrix s(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    start.arrive_and_wait();
    UtMatrixMultiply(&product, &s, &s);
  });
  std::thread b([&] {
    const UtVector3 v(0, 0, 5);
    start.arrive_and_wait();
    UtVec3Normalize(&unit, &v);
  });
  a.join();
  b.join();
  const bool ok = product._11 == 4 && product._22 == 4 && product._33 == 4 && product._44 == 1 &&
                  product._12 == 0 && unit.z > 0.999f && unit.z < 1.001f && unit.x == 0 &&
                  g_fastMathLevel.load() != kFastMathLevelUnset;
  registry.Finish(ok, "a first call gave a wrong result or left the level unset");
}

TEST_F(FirstCall, TwoThreadsTogether) {
  for (int round = 0; round < 3; ++round) {
    EXPECT_IN_FRESH_PROCESS(TwoThreadsMakeTheirFirstCallsTogether(registry_)) << "round " << round;
  }
}

}  // namespace
