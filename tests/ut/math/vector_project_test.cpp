// Projection of points to the screen and back, single and strided, and the combined matrix
// world * view * projection behind them.
#include <cmath>
#include <vector>

#include "math_test_util.h"

namespace {

const D3DVIEWPORT9 kScreen = {0, 0, 640, 480, 0, 1};
const D3DVIEWPORT9 kInset = {16, 8, 320, 200, 0.25f, 0.75f};

struct Scene {
  UtMatrix world, view, projection;
};

Scene MakeScene() {
  Scene s;
  const UtQuaternion q(0.1f, 0.3f, -0.2f, 0.927362f);
  const UtVector3 t(1, -2, 3);
  UtMatrixAffineTransformation(&s.world, 1.5f, nullptr, &q, &t);
  const UtVector3 eye(2, 3, -10), at(0, 0, 0), up(0, 1, 0);
  UtMatrixLookAtLH(&s.view, &eye, &at, &up);
  UtMatrixPerspectiveFovLH(&s.projection, 0.785398f, 4.0f / 3.0f, 0.1f, 100.0f);
  return s;
}

// The projections divide by w through UtVec3TransformCoord, whose processor-specific forms
// divide through a refined reciprocal estimate even when w is 1: allow that estimate's error
// (2.5e-6 relative) on the 640 x 480 viewport's coordinates and on unit-sized ones. A wrong
// matrix order or viewport mapping is off by whole units.
constexpr float kViewportDivision = 640 * 2.5e-6f;
constexpr float kUnitDivision = 8 * 2.5e-6f;

TEST(Vec3Project, WithoutMatricesMapsTheCubeOntoTheViewport) {
  struct Case {
    UtVector3 in, want;
  } const cases[] = {{{0, 0, 0.5f}, {320, 240, 0.5f}},
                     {{-1, 1, 0}, {0, 0, 0}},
                     {{1, -1, 1}, {640, 480, 1}}};
  for (const Case& c : cases) {
    UtVector3 out;
    EXPECT_EQ(UtVec3Project(&out, &c.in, &kScreen, nullptr, nullptr, nullptr), &out);
    EXPECT_TRUE(NearFloats(out, c.want, kViewportDivision));
    // And back.
    UtVector3 back;
    EXPECT_EQ(UtVec3Unproject(&back, &out, &kScreen, nullptr, nullptr, nullptr), &back);
    EXPECT_TRUE(NearFloats(back, c.in, kUnitDivision));
  }
  // Without a viewport either, the point is unchanged.
  const UtVector3 v(0.25f, -3, 7);
  UtVector3 out;
  EXPECT_TRUE(NearFloats(*UtVec3Project(&out, &v, nullptr, nullptr, nullptr, nullptr), v,
                         kUnitDivision));
  EXPECT_TRUE(NearFloats(*UtVec3Unproject(&out, &v, nullptr, nullptr, nullptr, nullptr), v,
                         kUnitDivision));
}

TEST(Vec3Project, CombinesWorldThenViewThenProjection) {
  // Scaling and translation do not commute, so the order shows.
  UtMatrix scale, move;
  UtMatrixScaling(&scale, 2, 3, 4);
  UtMatrixTranslation(&move, 1, 1, 1);
  const UtVector3 v(1, 1, 1);
  UtVector3 out;
  UtVec3Project(&out, &v, nullptr, nullptr, &scale, &move);  // world = move, view = scale
  EXPECT_TRUE(NearFloats(out, UtVector3(4, 6, 8), kUnitDivision));
  UtVec3Project(&out, &v, nullptr, &scale, nullptr, &move);  // world = move, projection = scale
  EXPECT_TRUE(NearFloats(out, UtVector3(4, 6, 8), kUnitDivision));
  UtVec3Project(&out, &v, nullptr, &move, &scale, nullptr);  // view = scale, projection = move
  EXPECT_TRUE(NearFloats(out, UtVector3(3, 4, 5), kUnitDivision));
  UtVec3Project(&out, &v, nullptr, nullptr, nullptr, &scale);  // one matrix alone
  EXPECT_TRUE(NearFloats(out, UtVector3(2, 3, 4), kUnitDivision));
}

TEST(Vec3Unproject, UndoesProjectForEveryChoiceOfMatrices) {
  const Scene s = MakeScene();
  // In front of the camera for every choice of matrices (the projection alone puts z = 0 at
  // infinity).
  const UtVector3 points[] = {{0.5f, -0.25f, 1}, {-2, 1, 4}, {0.1f, 0.2f, 2}};
  for (int mask = 1; mask < 8; ++mask) {
    const UtMatrix* w = mask & 1 ? &s.world : nullptr;
    const UtMatrix* v = mask & 2 ? &s.view : nullptr;
    const UtMatrix* p = mask & 4 ? &s.projection : nullptr;
    for (const D3DVIEWPORT9* vp : {&kScreen, &kInset, static_cast<const D3DVIEWPORT9*>(nullptr)})
      for (const UtVector3& point : points) {
        SCOPED_TRACE(::testing::Message() << "matrices " << mask << " point "
                                          << DescribeFloats(point));
        UtVector3 screen, back;
        UtVec3Project(&screen, &point, vp, p, v, w);
        UtVec3Unproject(&back, &screen, vp, p, v, w);
        // Perspective depth loses precision in the round trip: a bound relative to the point.
        const float tolerance = 1e-4f * (1 + std::fabs(point.x) + std::fabs(point.y) +
                                         std::fabs(point.z));
        EXPECT_TRUE(NearFloats(back, point, tolerance));

        // The array forms fold the viewport into the matrix: the same up to rounding.
        UtVector3 screenArr, backArr;
        UtVec3ProjectArray(&screenArr, sizeof(UtVector3), &point, sizeof(UtVector3), vp, p, v,
                           w, 1);
        const float screenTolerance =
            2e-6f * (1 + std::fabs(screen.x) + std::fabs(screen.y) + std::fabs(screen.z));
        EXPECT_TRUE(NearFloats(screenArr, screen, screenTolerance));
        UtVec3UnprojectArray(&backArr, sizeof(UtVector3), &screen, sizeof(UtVector3), vp, p, v,
                             w, 1);
        EXPECT_TRUE(NearFloats(backArr, point, tolerance));
      }
  }
}

TEST(Vec3Unproject, ASingularCombinedMatrixGivesNaNs) {
  // Flattening z makes the combined matrix singular; the unprojection has no answer, and it must
  // not depend on memory the routine never wrote.
  UtMatrix flat;
  UtMatrixScaling(&flat, 1, 1, 0);
  const Scene s = MakeScene();
  const UtVector3 v(100, 50, 0.5f);
  for (const D3DVIEWPORT9* vp : {&kScreen, static_cast<const D3DVIEWPORT9*>(nullptr)}) {
    UtVector3 out(1, 2, 3);
    EXPECT_EQ(UtVec3Unproject(&out, &v, vp, &s.projection, &flat, nullptr), &out);
    EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y) && std::isnan(out.z))
        << DescribeFloats(out);
    std::vector<UtVector3> many(3, UtVector3(1, 2, 3));
    const std::vector<UtVector3> in(3, v);
    UtVec3UnprojectArray(many.data(), sizeof(UtVector3), in.data(), sizeof(UtVector3), vp,
                         &s.projection, &flat, nullptr, 3);
    for (const UtVector3& o : many)
      EXPECT_TRUE(std::isnan(o.x) && std::isnan(o.y) && std::isnan(o.z)) << DescribeFloats(o);
  }
}

TEST(Vec3ProjectArray, ProjectsEveryElementAndHonoursCountsAndStrides) {
  const Scene s = MakeScene();
  const UtVector3 points[] = {{0.5f, -0.25f, 1}, {-2, 1, 4}, {0, 0, 0}, {3, 3, -1}};
  // Interleaved input: a position after a 4-byte tag in a 20-byte record.
  std::vector<unsigned char> records(4 * 20, 0);
  for (int i = 0; i < 4; ++i) std::memcpy(&records[i * 20 + 4], &points[i], sizeof(UtVector3));
  UtVector3 out[4];
  UtVec3ProjectArray(out, sizeof(UtVector3), reinterpret_cast<UtVector3*>(&records[4]), 20,
                     &kScreen, &s.projection, &s.view, &s.world, 4);
  for (int i = 0; i < 4; ++i) {
    UtVector3 one;
    UtVec3Project(&one, &points[i], &kScreen, &s.projection, &s.view, &s.world);
    EXPECT_TRUE(NearFloats(out[i], one, 1e-3f)) << i;
  }
  // Count 0 writes nothing; output stride 0 leaves the last result.
  UtVector3 sentinel(7, 7, 7);
  UtVec3ProjectArray(&sentinel, 0, points, sizeof(UtVector3), &kScreen, &s.projection, &s.view,
                     &s.world, 0);
  EXPECT_TRUE(SameFloats(sentinel, UtVector3(7, 7, 7)));
  UtVec3UnprojectArray(&sentinel, 0, points, sizeof(UtVector3), &kScreen, &s.projection, &s.view,
                       &s.world, 0);
  EXPECT_TRUE(SameFloats(sentinel, UtVector3(7, 7, 7)));
  UtVec3ProjectArray(&sentinel, 0, points, sizeof(UtVector3), &kScreen, &s.projection, &s.view,
                     &s.world, 4);
  EXPECT_TRUE(SameFloats(sentinel, out[3]));
}

}  // namespace
