// What the fill functions are given: one call per texel of every level (and face), in row
// order, with the texel's centre and size.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/ut/fill/fill_test_support.h"

namespace fill_test {
namespace {

using Vec3 = std::array<float, 3>;

// Builds the text of a recorded call for failure messages. std::to_string prints six decimal
// places, so two values that differ only beyond that look the same in the message even though the
// exact comparison tells them apart.
std::string Describe(const FillCall& c) {
  return "position (" + std::to_string(c.position[0]) + ", " + std::to_string(c.position[1]) + ", " +
         std::to_string(c.position[2]) + ") size (" + std::to_string(c.size[0]) + ", " +
         std::to_string(c.size[1]) + ", " + std::to_string(c.size[2]) + ")";
}

// Exact comparison: the positions are defined to single precision.
void ExpectCall(const FillCall& got, const Vec3& position, const Vec3& size, const void* data,
                const std::string& where) {
  // All six floats are checked in one expectation, so a mismatch in any component prints the whole
  // call beside the whole expected call rather than one lone number.
  EXPECT_TRUE(got.position[0] == position[0] && got.position[1] == position[1] && got.position[2] == position[2] &&
              got.size[0] == size[0] && got.size[1] == size[1] && got.size[2] == size[2])
      << where << ": got " << Describe(got) << ", expected position (" << position[0] << ", " << position[1] << ", "
      << position[2] << ") size (" << size[0] << ", " << size[1] << ", " << size[2] << ")";
  // The data pointer must come back as the very pointer handed to the fill, showing that it is
  // passed through to every call unchanged.
  EXPECT_EQ(got.data, data) << where;
}

// (x + 0.5) / n, one correctly rounded division of exact values: the double quotient rounded to
// single precision is the same value.
float Centre(UINT x, UINT n) { return static_cast<float>((x + 0.5) / n); }
// 1 / n is computed in double, then rounded once to float. For n = 4 this is exactly 0.25; for n =
// 5 it is the float nearest 0.2.
float Reciprocal(UINT n) { return static_cast<float>(1.0 / n); }

// The side of the next mip level: halved and rounded down, never below 1. For example 5 becomes 2,
// then 1, then stays 1.
UINT Half(UINT n) { return n > 1 ? n / 2 : 1; }

// Walks levels, rows and columns in the order the fill is expected to call, and compares the i-th
// recorded call with the texel it should describe.
TEST_F(FillTest, TwoDimensionalTexturesCallOncePerTexelOfEveryLevelInRowOrder) {
  // Needed for the 5 x 3 case, whose sides are not powers of two.
  AllowAnyTextureSize();
  struct Case {
    UINT width, height, levels;
  };
  // 4 x 2 with 3 levels: 8 + 2 + 1 calls. 5 x 3: sides whose reciprocals are not exact.
  for (const Case c : {Case{4, 2, 3}, Case{5, 3, 3}, Case{1, 1, 1}}) {
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
    ComPtr<IDirect3DTexture9> texture = MakeTexture(c.width, c.height, c.levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture);
    Recorder recorder;
    ASSERT_EQ(UtFillTexture(texture.Get(), Record2D, &recorder), S_OK) << name;

    // i counts expected calls across all levels, so after the loops it holds the total the fill
    // should have made.
    size_t i = 0;
    UINT w = c.width, h = c.height;
    // For 5 x 3 with 3 levels the sides run 5 x 3, 2 x 1, 1 x 1, which is 15 + 2 + 1 = 18 calls.
    for (UINT level = 0; level < c.levels; ++level, w = Half(w), h = Half(h)) {
      for (UINT y = 0; y < h; ++y) {
        for (UINT x = 0; x < w; ++x, ++i) {
          // Checked before calls[i] is read, so a fill that made too few calls stops this case
          // instead of indexing past the end.
          ASSERT_LT(i, recorder.calls.size()) << name << ": too few calls";
          // For the 4 x 2 level, texel (1, 0) expects position (0.375, 0.25) and size (0.25, 0.5).
          // z is always 0 because Record2D stores 0 there.
          ExpectCall(recorder.calls[i], {Centre(x, w), Centre(y, h), 0.0f}, {Reciprocal(w), Reciprocal(h), 0.0f},
                     &recorder, name + " level " + std::to_string(level) + " texel " + std::to_string(x) + "," +
                                    std::to_string(y));
        }
      }
    }
    // Catches calls made beyond the last expected texel.
    EXPECT_EQ(recorder.calls.size(), i) << name;
  }
}

TEST_F(FillTest, TheFirstTexelsAndTheLastLevelGetTheDocumentedPositions) {
  ComPtr<IDirect3DTexture9> texture = MakeTexture(4, 2, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  ASSERT_TRUE(texture);
  Recorder recorder;
  ASSERT_EQ(UtFillTexture(texture.Get(), Record2D, &recorder), S_OK);
  ASSERT_EQ(recorder.calls.size(), 11u);
  ExpectCall(recorder.calls.front(), {0.125f, 0.25f, 0.0f}, {0.25f, 0.5f, 0.0f}, &recorder, "first texel");
  ExpectCall(recorder.calls.back(), {0.5f, 0.5f, 0.0f}, {1.0f, 1.0f, 0.0f}, &recorder, "1 x 1 level");
}

// Within a level, z is the outermost loop, so every row of one slice must be reported before the
// next slice begins.
TEST_F(FillTest, VolumeTexturesCallOncePerTexelSliceAfterSlice) {
  AllowAnyTextureSize();
  struct Case {
    UINT width, height, depth, levels;
  };
  // 4 x 2 x 2 runs 4x2x2, 2x1x1, 1x1x1 for 16 + 2 + 1 = 19 calls. 3 x 1 x 5 runs 3x1x5, 1x1x2,
  // 1x1x1 for 15 + 2 + 1 = 18 calls.
  for (const Case c : {Case{4, 2, 2, 3}, Case{3, 1, 5, 3}}) {
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.depth);
    ComPtr<IDirect3DVolumeTexture9> texture = MakeVolume(c.width, c.height, c.depth, c.levels, D3DFMT_A8R8G8B8);
    ASSERT_TRUE(texture);
    Recorder recorder;
    ASSERT_EQ(UtFillVolumeTexture(texture.Get(), Record3D, &recorder), S_OK) << name;

    size_t i = 0;
    UINT w = c.width, h = c.height, d = c.depth;
    for (UINT level = 0; level < c.levels; ++level, w = Half(w), h = Half(h), d = Half(d)) {
      for (UINT z = 0; z < d; ++z) {
        for (UINT y = 0; y < h; ++y) {
          for (UINT x = 0; x < w; ++x, ++i) {
            ASSERT_LT(i, recorder.calls.size()) << name << ": too few calls";
            ExpectCall(recorder.calls[i], {Centre(x, w), Centre(y, h), Centre(z, d)},
                       {Reciprocal(w), Reciprocal(h), Reciprocal(d)}, &recorder,
                       name + " level " + std::to_string(level) + " texel " + std::to_string(x) + "," +
                           std::to_string(y) + "," + std::to_string(z));
          }
        }
      }
    }
    EXPECT_EQ(recorder.calls.size(), i) << name;
  }
}

// The direction through texel (x, y) of a face of edge s, written out face by face as the
// directions from the cube's centre: with a = (2x + 1) / s and b = (2y + 1) / s, 1 / s taken
// once and multiplied.
Vec3 CubeDirection(UINT face, UINT x, UINT y, UINT s) {
  // The float reciprocal is taken once and multiplied. For s = 2 and texel (0, 0), a = b = 0.5, so
  // the +X face gives (1, 0.5, 0.5), the value the edge-two test lists first.
  const float r = 1.0f / static_cast<float>(s);
  const float a = static_cast<float>(2 * x + 1) * r;
  const float b = static_cast<float>(2 * y + 1) * r;
  switch (face) {
    case D3DCUBEMAP_FACE_POSITIVE_X: return {1.0f, 1.0f - b, 1.0f - a};
    case D3DCUBEMAP_FACE_NEGATIVE_X: return {-1.0f, 1.0f - b, a - 1.0f};
    case D3DCUBEMAP_FACE_POSITIVE_Y: return {a - 1.0f, 1.0f, b - 1.0f};
    case D3DCUBEMAP_FACE_NEGATIVE_Y: return {a - 1.0f, -1.0f, 1.0f - b};
    case D3DCUBEMAP_FACE_POSITIVE_Z: return {a - 1.0f, 1.0f - b, 1.0f};
    // Reached for face 5 (negative Z) and for any face number above it.
    default: return {1.0f - a, 1.0f - b, -1.0f};
  }
}

// A face spans -1 to 1, so each texel steps 2 / s along the face's two axes and 0 along the axis
// the face is perpendicular to. Faces 0 and 1 lie across x, 2 and 3 across y, 4 and 5 across z.
// For s = 4 the step is 0.5.
Vec3 CubeTexelSize(UINT face, UINT s) {
  const float step = 2.0f * (1.0f / static_cast<float>(s));
  if (face <= D3DCUBEMAP_FACE_NEGATIVE_X) return {0.0f, step, step};
  if (face <= D3DCUBEMAP_FACE_NEGATIVE_Y) return {step, 0.0f, step};
  return {step, step, 0.0f};
}

TEST_F(FillTest, CubeTexturesCallForEveryFaceOfEveryLevelWithDirectionsThroughTheTexelCentres) {
  AllowAnyTextureSize();
  struct Case {
    UINT edge, levels;
  };
  // Edge 3: 1 / s is not exact, and is multiplied rather than divided by.
  for (const Case c : {Case{4, 3}, Case{3, 2}}) {
    const std::string name = "edge " + std::to_string(c.edge);
    ComPtr<IDirect3DCubeTexture9> texture = MakeCube(c.edge, c.levels, D3DFMT_A8R8G8B8);
    ASSERT_TRUE(texture);
    Recorder recorder;
    ASSERT_EQ(UtFillCubeTexture(texture.Get(), Record3D, &recorder), S_OK) << name;

    size_t i = 0;
    UINT s = c.edge;
    // Edge 4 with 3 levels gives 6 × (16 + 4 + 1) = 126 calls. Edge 3 with 2 levels gives 6 × (9 +
    // 1) = 60 calls.
    for (UINT level = 0; level < c.levels; ++level, s = Half(s)) {
      for (UINT face = 0; face < 6; ++face) {
        for (UINT y = 0; y < s; ++y) {
          for (UINT x = 0; x < s; ++x, ++i) {
            ASSERT_LT(i, recorder.calls.size()) << name << ": too few calls";
            ExpectCall(recorder.calls[i], CubeDirection(face, x, y, s), CubeTexelSize(face, s), &recorder,
                       name + " level " + std::to_string(level) + " face " + std::to_string(face) + " texel " +
                           std::to_string(x) + "," + std::to_string(y));
          }
        }
      }
    }
    EXPECT_EQ(recorder.calls.size(), i) << name;
  }
}

// Edge 2 with one level gives 6 faces of 4 texels, 24 calls in all. Face f's first texel is call
// 4f, and +X's last texel is call 3.
TEST_F(FillTest, CubeFacesOfEdgeTwoStartAtTheirDocumentedCorners) {
  ComPtr<IDirect3DCubeTexture9> texture = MakeCube(2, 1, D3DFMT_A8R8G8B8);
  ASSERT_TRUE(texture);
  Recorder recorder;
  ASSERT_EQ(UtFillCubeTexture(texture.Get(), Record3D, &recorder), S_OK);
  ASSERT_EQ(recorder.calls.size(), 24u);
  // The first texel of each face, faces in D3DCUBEMAP_FACES order.
  const Vec3 first[6] = {{1, 0.5f, 0.5f}, {-1, 0.5f, -0.5f}, {-0.5f, 1, -0.5f},
                         {-0.5f, -1, 0.5f}, {-0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}};
  // With s = 2 the step 2 / s is 1.
  const Vec3 size[6] = {{0, 1, 1}, {0, 1, 1}, {1, 0, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 0}};
  for (UINT face = 0; face < 6; ++face) {
    ExpectCall(recorder.calls[face * 4], first[face], size[face], &recorder, "face " + std::to_string(face));
  }
  // The last texel of +X lies at the other corner of the face.
  ExpectCall(recorder.calls[3], {1, -0.5f, -0.5f}, {0, 1, 1}, &recorder, "+X texel 1,1");
}

}  // namespace
}  // namespace fill_test
