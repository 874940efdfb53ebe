// The skinning and N-patch kernels through their entry points: the weight stream, the copy of
// the rest of each vertex, the channel pointers, the patch's corners, edges and plane, and the
// refusal of arguments beyond the kernels' limits.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "math_test_util.h"
#include "ut/math/psgp_kernels.h"
#include "ut/math/psgp_kernels_sse.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every form of each kernel runs the same cases: the generic form, the SSE form, and whatever
// the entry point reaches on this processor.
struct SkinKernel {
  const char* name;
  decltype(&GenericPsgpUpdateSkinnedMesh) run;
};
const SkinKernel kSkinKernels[] = {
    {"generic", GenericPsgpUpdateSkinnedMesh},
#if defined(__SSE2__)
    {"SSE", SsePsgpUpdateSkinnedMesh},
#endif
    {"entry_point", PsgpUpdateSkinnedMesh},
};
struct NPatchKernel {
  const char* name;
  decltype(&GenericPsgpTessellateNPatch) run;
};
const NPatchKernel kNPatchKernels[] = {
    {"generic", GenericPsgpTessellateNPatch},
#if defined(__SSE2__)
    {"SSE", SsePsgpTessellateNPatch},
#endif
    {"entry_point", PsgpTessellateNPatch},
};

// The kernel of the running case.
decltype(&GenericPsgpUpdateSkinnedMesh) g_skin = nullptr;
decltype(&GenericPsgpTessellateNPatch) g_npatch = nullptr;

class SkinnedMesh : public testing::TestWithParam<SkinKernel> {
 protected:
  void SetUp() override { g_skin = GetParam().run; }
};
INSTANTIATE_TEST_SUITE_P(Forms, SkinnedMesh, testing::ValuesIn(kSkinKernels),
                         [](const testing::TestParamInfo<SkinKernel>& info) {
                           return std::string(info.param.name);
                         });

class NPatch : public testing::TestWithParam<NPatchKernel> {
 protected:
  void SetUp() override { g_npatch = GetParam().run; }
};
INSTANTIATE_TEST_SUITE_P(Forms, NPatch, testing::ValuesIn(kNPatchKernels),
                         [](const testing::TestParamInfo<NPatchKernel>& info) {
                           return std::string(info.param.name);
                         });

// Equal within 1e-5 relative to the wanted size (at least 1): the SSE forms divide through a
// refined reciprocal estimate.
::testing::AssertionResult Near3(const UtVector3& got, const UtVector3& want) {
  const float g[3] = {got.x, got.y, got.z}, w[3] = {want.x, want.y, want.z};
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(double(g[i]) - w[i]) <= 1e-5 * std::max(1.0, std::fabs(double(w[i])))))
      return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z
                                           << "), want (" << want.x << ", " << want.y << ", "
                                           << want.z << ")";
  return ::testing::AssertionSuccess();
}

UtMatrix Translation(float x, float y, float z) {
  UtMatrix m;
  UtMatrixTranslation(&m, x, y, z);
  return m;
}

// A vertex of 32 bytes: position, a word the kernel does not compute, a normal, two more words.
struct Vertex {
  float position[3];
  float pad;
  float normal[3];
  float tail;
};
static_assert(sizeof(Vertex) == 32);

// Skins `vertices` in the layout above (normal channel at offset 16 when `channels` is 1).
struct SkinRun {
  std::vector<Vertex> src, dst;
  const UtVector3* srcNormal = nullptr;
  UtVector3* dstNormal = nullptr;

  explicit SkinRun(std::vector<Vertex> in) : src(std::move(in)), dst(src.size()) {
    std::memset(dst.data(), 0xCD, dst.size() * sizeof(Vertex));
    srcNormal = reinterpret_cast<const UtVector3*>(src[0].normal);
    dstNormal = reinterpret_cast<UtVector3*>(dst[0].normal);
  }
  void Run(const UtMatrix* bones, const UtMatrix* normalBones, const float* weights,
           unsigned channels, unsigned computedBytes, BOOL copyFirst) {
    g_skin(bones, normalBones, src.data(), dst.data(),
                          static_cast<unsigned>(src.size()), sizeof(Vertex), &srcNormal,
                          &dstNormal, channels, computedBytes, weights, copyFirst);
  }
};

Vertex MakeVertex(float x, float y, float z) {
  return Vertex{{x, y, z}, 7.0f, {0, 1, 0}, 9.0f};
}

UtVector3 PositionOf(const Vertex& v) {
  return UtVector3(v.position[0], v.position[1], v.position[2]);
}

// Bones that move the origin to (1, 0, 0), (0, 10, 0) and (0, 0, 100): a blended origin shows
// each bone's weight in one coordinate.
const UtMatrix kBones[3] = {Translation(1, 0, 0), Translation(0, 10, 0), Translation(0, 0, 100)};

struct WeightCase {
  const char* what;
  std::vector<float> run;  // one vertex's entries, terminator included
  UtVector3 want;
};

TEST_P(SkinnedMesh, WeightEntriesNameBoneAndWeightTogether) {
  const WeightCase cases[] = {
      {"5.25: bone 2, weight 1.25", {5.25f, -1}, {0, 0, 125}},
      {"4.0: bone 2, weight 0", {4.0f, -1}, {0, 0, 0}},
      {"1.0: bone 0, weight 1", {1.0f, -1}, {1, 0, 0}},
      {"weights are not normalised", {1.5f, 3.5f, -1}, {1.5f, 15, 0}},
      {"an empty run gives zero", {-1}, {0, 0, 0}},
      {"a NaN ends the run", {2.5f, kNaN}, {0, 5, 0}},
  };
  for (const WeightCase& c : cases) {
    SkinRun s({MakeVertex(0, 0, 0)});
    s.Run(kBones, nullptr, c.run.data(), 0, 12, FALSE);
    EXPECT_TRUE(Near3(PositionOf(s.dst[0]), c.want)) << c.what;
  }
}

TEST_P(SkinnedMesh, EachVertexConsumesItsOwnRunAndTerminator) {
  SkinRun s({MakeVertex(0, 0, 0), MakeVertex(0, 0, 0), MakeVertex(0, 0, 0)});
  const float weights[] = {1.0f, -1, kNaN, 3.0f, 5.0f, -2};  // bone 0; nothing; bones 1 and 2
  s.Run(kBones, nullptr, weights, 0, 12, FALSE);
  EXPECT_TRUE(Near3(PositionOf(s.dst[0]), UtVector3(1, 0, 0)));
  EXPECT_TRUE(Near3(PositionOf(s.dst[1]), UtVector3(0, 0, 0)));
  EXPECT_TRUE(Near3(PositionOf(s.dst[2]), UtVector3(0, 10, 100)));
}

TEST_P(SkinnedMesh, HalfAndHalfOfTwoIdentitiesKeepsThePosition) {
  UtMatrix identity[2];
  UtMatrixIdentity(&identity[0]);
  UtMatrixIdentity(&identity[1]);
  SkinRun s({MakeVertex(3, -4, 5)});
  s.src[0].normal[1] = 0.5f;
  const float weights[] = {0.5f, 2.5f, -1};
  s.Run(identity, nullptr, weights, 1, 28, FALSE);
  EXPECT_TRUE(Near3(PositionOf(s.dst[0]), UtVector3(3, -4, 5)));
  EXPECT_TRUE(Near3(*reinterpret_cast<const UtVector3*>(s.dst[0].normal), UtVector3(0, 0.5f, 0)));
}

// A w other than 1 divides the blended point: the position goes through the coord transform.
TEST_P(SkinnedMesh, PositionsAreDividedByW) {
  UtMatrix bone;
  UtMatrixScaling(&bone, 1, 1, 1);
  bone._44 = 2.0f;
  SkinRun s({MakeVertex(2, 4, 6)});
  const float weights[] = {1.0f, -1};
  s.Run(&bone, nullptr, weights, 0, 12, FALSE);
  EXPECT_TRUE(Near3(PositionOf(s.dst[0]), UtVector3(1, 2, 3)));
}

TEST_P(SkinnedMesh, NormalsUseTheNormalMatricesOrElseTheBones) {
  UtMatrix rotate;  // (0, 1, 0) -> (-1, 0, 0), with a translation the normal must not get
  UtMatrixRotationZ(&rotate, 1.57079637f);
  rotate._41 = 50;
  UtMatrix scale;
  UtMatrixScaling(&scale, 1, 3, 1);
  const float weights[] = {1.0f, -1};

  SkinRun byBones({MakeVertex(0, 0, 0)});
  byBones.Run(&rotate, nullptr, weights, 1, 28, FALSE);
  const UtVector3 n = *reinterpret_cast<const UtVector3*>(byBones.dst[0].normal);
  EXPECT_NEAR(n.x, -1, 1e-6f);
  EXPECT_NEAR(n.y, 0, 1e-6f);
  EXPECT_EQ(n.z, 0);

  SkinRun byNormals({MakeVertex(0, 0, 0)});
  byNormals.Run(&rotate, &scale, weights, 1, 28, FALSE);
  EXPECT_TRUE(
      Near3(*reinterpret_cast<const UtVector3*>(byNormals.dst[0].normal), UtVector3(0, 3, 0)));
  EXPECT_TRUE(Near3(PositionOf(byNormals.dst[0]), UtVector3(50, 0, 0)));
}

// The normal lies inside the copied rest (beyond computedBytes = 12): with copyFirst the blended
// normal is written over the copy; without, the copy of the source normal comes last and wins.
TEST_P(SkinnedMesh, CopyFirstDecidesWhetherResultsOrTheCopyWin) {
  UtMatrix scale;
  UtMatrixScaling(&scale, 2, 2, 2);
  const float weights[] = {1.0f, -1};
  for (const BOOL copyFirst : {TRUE, FALSE}) {
    SkinRun s({MakeVertex(1, 2, 3)});
    s.Run(&scale, nullptr, weights, 1, 12, copyFirst);
    const Vertex& d = s.dst[0];
    EXPECT_TRUE(Near3(PositionOf(d), UtVector3(2, 4, 6))) << copyFirst;
    EXPECT_EQ(d.pad, 7.0f) << copyFirst;
    EXPECT_EQ(d.tail, 9.0f) << copyFirst;
    EXPECT_EQ(d.normal[1], copyFirst ? 2.0f : 1.0f) << copyFirst;
  }
}

// The bytes between the position and computedBytes are the caller's: neither written nor copied.
TEST_P(SkinnedMesh, ComputedBytesBeyondThePositionAreLeftAlone) {
  const float weights[] = {1.0f, -1};
  UtMatrix identity;
  UtMatrixIdentity(&identity);
  SkinRun s({MakeVertex(1, 2, 3)});
  s.Run(&identity, nullptr, weights, 0, 16, TRUE);
  uint32_t pad;
  std::memcpy(&pad, &s.dst[0].pad, sizeof pad);
  EXPECT_EQ(pad, 0xCDCDCDCDu);
  EXPECT_EQ(s.dst[0].tail, 9.0f);
}

TEST_P(SkinnedMesh, ChannelPointersEndOneStridePastTheLastVertex) {
  UtMatrix identity;
  UtMatrixIdentity(&identity);
  const float weights[] = {1.0f, -1, 1.0f, -1, 1.0f, -1, 1.0f, -1};
  SkinRun s({MakeVertex(0, 0, 0), MakeVertex(1, 0, 0), MakeVertex(2, 0, 0), MakeVertex(3, 0, 0)});
  // Two channels: the normal and, pretending, the pad-and-position tail at offset 20.
  const UtVector3* srcNormals[2] = {s.srcNormal,
                                    reinterpret_cast<const UtVector3*>(&s.src[0].normal[1])};
  UtVector3* dstNormals[2] = {s.dstNormal, reinterpret_cast<UtVector3*>(&s.dst[0].normal[1])};
  g_skin(&identity, nullptr, s.src.data(), s.dst.data(), 4, sizeof(Vertex),
                        srcNormals, dstNormals, 2, 12, weights, TRUE);
  EXPECT_EQ(srcNormals[0], reinterpret_cast<const UtVector3*>(s.src[0].normal + 32));
  EXPECT_EQ(srcNormals[1], reinterpret_cast<const UtVector3*>(&s.src[0].normal[1] + 32));
  EXPECT_EQ(dstNormals[0], reinterpret_cast<UtVector3*>(s.dst[0].normal + 32));
  EXPECT_EQ(dstNormals[1], reinterpret_cast<UtVector3*>(&s.dst[0].normal[1] + 32));
  EXPECT_TRUE(Near3(PositionOf(s.dst[3]), UtVector3(3, 0, 0)));
}

// Skinning in place (the same buffer as source and destination) reads each vertex before it
// writes it.
TEST_P(SkinnedMesh, InPlace) {
  std::vector<Vertex> v = {MakeVertex(1, 2, 3), MakeVertex(4, 5, 6)};
  const UtVector3* srcNormal = reinterpret_cast<const UtVector3*>(v[0].normal);
  UtVector3* dstNormal = reinterpret_cast<UtVector3*>(v[0].normal);
  const UtMatrix bone = Translation(10, 0, 0);
  const float weights[] = {1.0f, -1, 1.0f, -1};
  g_skin(&bone, nullptr, v.data(), v.data(), 2, sizeof(Vertex), &srcNormal,
                        &dstNormal, 1, 12, weights, TRUE);
  EXPECT_TRUE(Near3(PositionOf(v[0]), UtVector3(11, 2, 3)));
  EXPECT_TRUE(Near3(PositionOf(v[1]), UtVector3(14, 5, 6)));
  EXPECT_EQ(v[1].normal[1], 1.0f);
  EXPECT_EQ(v[1].tail, 9.0f);
}

// Beyond the kernel's limits nothing is read or written and the pointers stay where they were,
// rather than a channel array overrun or a copy of stride - computedBytes wrapped to ~4 GB.
TEST_P(SkinnedMesh, RefusesArgumentsBeyondItsLimits) {
  struct Case {
    const char* what;
    unsigned channels;
    unsigned computedBytes;
  };
  const Case cases[] = {
      {"66 normal channels", 66, 12},
      {"computed bytes beyond the stride", 1, sizeof(Vertex) + 4},
  };
  const float weights[] = {1.0f, -1};
  std::vector<const UtVector3*> srcNormals(70);
  std::vector<UtVector3*> dstNormals(70);
  for (const Case& c : cases) {
    SkinRun s({MakeVertex(1, 2, 3)});
    for (auto& p : srcNormals) p = s.srcNormal;
    for (auto& p : dstNormals) p = s.dstNormal;
    g_skin(kBones, nullptr, s.src.data(), s.dst.data(), 1, sizeof(Vertex),
                          srcNormals.data(), dstNormals.data(), c.channels, c.computedBytes,
                          weights, TRUE);
    std::vector<unsigned char> untouched(sizeof(Vertex), 0xCD);
    EXPECT_EQ(std::memcmp(s.dst.data(), untouched.data(), sizeof(Vertex)), 0) << c.what;
    EXPECT_EQ(srcNormals[0], s.srcNormal) << c.what;
    EXPECT_EQ(dstNormals[0], s.dstNormal) << c.what;
  }
  // 65 channels and computedBytes equal to the stride are within the limits.
  SkinRun s({MakeVertex(1, 2, 3)});
  for (auto& p : srcNormals) p = s.srcNormal;
  for (auto& p : dstNormals) p = s.dstNormal;
  g_skin(kBones, nullptr, s.src.data(), s.dst.data(), 1, sizeof(Vertex),
                        srcNormals.data(), dstNormals.data(), 65, sizeof(Vertex), weights, TRUE);
  EXPECT_TRUE(Near3(PositionOf(s.dst[0]), UtVector3(2, 2, 3)));
  EXPECT_EQ(dstNormals[64], reinterpret_cast<UtVector3*>(s.dst[0].normal + 8));
}

// ----- N-patch -----------------------------------------------------------------------------------

// Vertices of five words: the position and two extra words.
struct PatchVertex {
  float words[5];
};

TEST_P(NPatch, CornersAreTheVerticesPositionsAndExtraWordsAlike) {
  const PatchVertex a{{1, 2, 3, 10, 20}}, b{{-4, 0, 1, 30, 40}}, c{{0, 5, -2, 50, 60}};
  const UtVector3 normals[3] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, -0.8f, 0.6f}};
  const float params[] = {0, 1, 0, 0, 1, 0};  // A, B, C
  float out[15];
  ASSERT_EQ(g_npatch(normals, params, 3, out, a.words, b.words, c.words, 5), 3u);
  const PatchVertex* want[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 5; ++k)
      EXPECT_NEAR(out[5 * i + k], want[i]->words[k], 1e-5f) << "corner " << i << " word " << k;
}

TEST_P(NPatch, AFlatTriangleWithPerpendicularNormalsStaysFlat) {
  // The plane z = 2 with every normal (0, 0, 1).
  const PatchVertex a{{0, 0, 2, 0, 0}}, b{{6, 0, 2, 0, 0}}, c{{0, 9, 2, 0, 0}};
  const UtVector3 normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  const float params[] = {0.25f, 0.5f, 0.1f, 0.1f, 0.6f, 0.3f, 1.0f / 3, 1.0f / 3};
  float out[20];
  ASSERT_EQ(g_npatch(normals, params, 4, out, a.words, b.words, c.words, 5), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[5 * i + 2], 2.0f, 1e-5f) << "point " << i;
  // The centre is the centroid (2, 3) up to the 0.166666 of the centre point's lift.
  EXPECT_NEAR(out[15], 2.0f, 1e-4f);
  EXPECT_NEAR(out[16], 3.0f, 1e-4f);
  // Off the centre the patch is not the linear interpolation of a flat triangle, but points
  // still map inside: (u, v) = (0.25, 0.5) lies between the corners.
  EXPECT_GT(out[0], 0.0f);
  EXPECT_LT(out[0], 6.0f);
}

// The edge A-B (u = 0) is the cubic through A, e1, e3, B. With A = 0, B = (1, 0, 0) and normals
// tilted 45 degrees outwards the edge control points are (1/6, 0, 1/6) and (5/6, 0, 1/6), so the
// edge's midpoint rises to z = 3/8 * 1/3 = 0.125 while its extra words stay linear.
TEST_P(NPatch, EdgesBulgeAlongTheNormals) {
  const float s = 0.70710678f;
  const PatchVertex a{{0, 0, 0, 0, 8}}, b{{1, 0, 0, 4, 0}}, c{{0.5f, 1, 0, 100, 100}};
  const UtVector3 normals[3] = {{-s, 0, s}, {s, 0, s}, {0, 0, 1}};
  const float params[] = {0, 0.5f};
  float out[5];
  ASSERT_EQ(g_npatch(normals, params, 1, out, a.words, b.words, c.words, 5), 1u);
  EXPECT_NEAR(out[0], 0.5f, 1e-6f);
  EXPECT_NEAR(out[1], 0.0f, 1e-6f);
  EXPECT_NEAR(out[2], 0.125f, 1e-6f);
  EXPECT_EQ(out[3], 2.0f);
  EXPECT_EQ(out[4], 4.0f);
}

TEST_P(NPatch, CountZeroAndVerticesOutsideTheLimitsWriteNothing) {
  std::vector<float> a(70, 1.0f), b(70, 2.0f), c(70, 3.0f);
  const UtVector3 normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  const float params[] = {0.25f, 0.25f};
  struct Case {
    const char* what;
    unsigned count;
    unsigned dwords;
  };
  const Case refused[] = {{"count 0", 0, 5}, {"69 words", 1, 69}, {"2 words", 1, 2}};
  for (const Case& k : refused) {
    std::vector<float> out(80, -7.0f);
    EXPECT_EQ(g_npatch(normals, params, k.count, out.data(), a.data(), b.data(),
                                   c.data(), k.dwords),
              0u)
        << k.what;
    for (float f : out) ASSERT_EQ(f, -7.0f) << k.what;
  }
  // 68 words are within the limit: every word is written, the one after is not.
  std::vector<float> out(80, -7.0f);
  EXPECT_EQ(g_npatch(normals, params, 1, out.data(), a.data(), b.data(), c.data(), 68),
            1u);
  EXPECT_NEAR(out[67], 0.25f * 3 + 0.25f * 1 + 0.5f * 2, 1e-6f);
  EXPECT_EQ(out[68], -7.0f);
}


// ----- the SSE forms against the generic ones ----------------------------------------------------

#if defined(__SSE2__)

// got within 1e-5 of want relative to want's size (at least 1): the refined reciprocal's error
// (about 2.5e-6) and the reordered sums, never a wrong bone, lane or channel.
::testing::AssertionResult CloseTo(const float* got, const float* want, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const double bound = 1e-5 * std::max(1.0, std::fabs(double(want[i])));
    if (!(std::fabs(double(got[i]) - want[i]) <= bound))
      return ::testing::AssertionFailure() << "float " << i << ": got " << got[i] << ", want "
                                           << want[i];
  }
  return ::testing::AssertionSuccess();
}

// Vertices of 11 words (44 bytes, so every second vertex sits off a 16-byte boundary): position,
// a normal at word 3, a tangent at word 6, two words of rest. Both forms skin the same input.
TEST(SkinnedMeshSse, AgreesWithTheGenericForm) {
  constexpr unsigned kWords = 11, kVertices = 5;
  std::vector<float> src(kWords * kVertices);
  for (size_t i = 0; i < src.size(); ++i) src[i] = std::sin(float(i) * 0.7f) * 3.0f;
  UtMatrix bones[3];
  UtMatrixRotationY(&bones[0], 0.4f);
  bones[0]._41 = 5;
  bones[1] = UtMatrix(2, -1, 0.5f, 0.01f, 0.3f, 1.5f, 0, -0.02f, 0, 0.25f, 3, 0.03f, 1, 2, 3, 1.3f);
  UtMatrixScaling(&bones[2], -1, 2, 0.5f);
  UtMatrix normalBones[3];
  for (int i = 0; i < 3; ++i) UtMatrixTranspose(&normalBones[i], &bones[i]);
  // Runs: two bones, one bone, none, three bones with weights not adding to 1, a NaN end.
  const float weights[] = {0.25f, 2.75f, -1, 3.0f, -1, -1, 0.5f, 2.5f, 4.25f, -1, 5.0f, kNaN};
  const UtMatrix* const matrixChoices[2] = {nullptr, normalBones};
  for (const UtMatrix* normalMatrices : matrixChoices) {
    for (const BOOL copyFirst : {TRUE, FALSE}) {
      std::vector<float> want(src.size(), -9.0f), got(src.size(), -9.0f);
      auto run = [&](auto kernel, std::vector<float>& dst) {
        const UtVector3* srcNormals[2] = {reinterpret_cast<const UtVector3*>(&src[3]),
                                          reinterpret_cast<const UtVector3*>(&src[6])};
        UtVector3* dstNormals[2] = {reinterpret_cast<UtVector3*>(&dst[3]),
                                    reinterpret_cast<UtVector3*>(&dst[6])};
        kernel(bones, normalMatrices, src.data(), dst.data(), kVertices, kWords * 4, srcNormals,
               dstNormals, 2, 36, weights, copyFirst);
      };
      run(GenericPsgpUpdateSkinnedMesh, want);
      run(SsePsgpUpdateSkinnedMesh, got);
      EXPECT_TRUE(CloseTo(got.data(), want.data(), got.size()))
          << (normalMatrices ? "normal matrices" : "bone matrices") << ", copyFirst " << copyFirst;
    }
  }
}

// Vertex sizes around the four-word groups of the extra words, at edge and interior points.
TEST(NPatchSse, AgreesWithTheGenericForm) {
  std::vector<float> a(68), b(68), c(68);
  for (int k = 0; k < 68; ++k) {
    a[k] = std::cos(float(k)) * 2;
    b[k] = float(k) * 0.25f - 3;
    c[k] = std::sin(float(k) * 1.3f) + 1;
  }
  const UtVector3 normals[3] = {{0.6f, 0, 0.8f}, {0, 1, 0}, {-0.48f, 0.6f, 0.64f}};
  const float params[] = {0,    1,    0,        0,        1,     0,    0.2f,
                          0.3f, 1.0f / 3, 1.0f / 3, 0.05f, 0.9f, 0.5f, 0.5f};
  const unsigned count = sizeof params / sizeof params[0] / 2;
  for (const unsigned words : {3u, 4u, 6u, 7u, 8u, 11u, 68u}) {
    std::vector<float> want(count * words + 4, -9.0f), got(count * words + 4, -9.0f);
    EXPECT_EQ(GenericPsgpTessellateNPatch(normals, params, count, want.data(), a.data(),
                                          b.data(), c.data(), words),
              count);
    EXPECT_EQ(SsePsgpTessellateNPatch(normals, params, count, got.data(), a.data(), b.data(),
                                      c.data(), words),
              count);
    EXPECT_TRUE(CloseTo(got.data(), want.data(), got.size())) << words << " words";
  }
  float out[4] = {-9, -9, -9, -9};
  EXPECT_EQ(SsePsgpTessellateNPatch(normals, params, 1, out, a.data(), b.data(), c.data(), 69),
            0u);
  EXPECT_EQ(out[0], -9.0f);
}
#endif

}  // namespace
