#include "ut/fill/texel_positions.h"

// A face's direction in terms of the texel's place on the face: with u = (2x + 1) / s - 1
// running left to right and v = (2y + 1) / s - 1 running top to bottom, each coordinate is the
// face's own +1 or -1, or u or v with a sign. (1 - t equals -(t - 1) exactly in floating point,
// so the signs give the same values as the subtractions written out.)
struct CubeFaceAxes {
  enum Source { kPlusOne, kMinusOne, kU, kMinusU, kV, kMinusV };
  Source coordinate[3];
};

namespace {

using A = CubeFaceAxes;

// In D3DCUBEMAP_FACES order.
constexpr CubeFaceAxes kCubeFaces[6] = {
    {{A::kPlusOne, A::kMinusV, A::kMinusU}},   // +X: (1, -v, -u)
    {{A::kMinusOne, A::kMinusV, A::kU}},       // -X: (-1, -v, u)
    {{A::kU, A::kPlusOne, A::kV}},             // +Y: (u, 1, v)
    {{A::kU, A::kMinusOne, A::kMinusV}},       // -Y: (u, -1, -v)
    {{A::kU, A::kMinusV, A::kPlusOne}},        // +Z: (u, -v, 1)
    {{A::kMinusU, A::kMinusV, A::kMinusOne}},  // -Z: (-u, -v, -1)
};

float Coordinate(CubeFaceAxes::Source source, float u, float v) {
  switch (source) {
    case A::kPlusOne: return 1.0f;
    case A::kMinusOne: return -1.0f;
    case A::kU: return u;
    case A::kMinusU: return -u;
    case A::kV: return v;
    case A::kMinusV: return -v;
  }
  return 0.0f;
}

// The texel spans 2 / s along the face's two axes and nothing along its own.
float SizeAlong(CubeFaceAxes::Source source, float step) {
  return source == A::kPlusOne || source == A::kMinusOne ? 0.0f : step;
}

}  // namespace

PlaneTexels::PlaneTexels(UINT w, UINT h)
    : size(1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h)),
      width(static_cast<float>(w)),
      height(static_cast<float>(h)) {}

float PlaneTexels::Column(UINT x) const { return (static_cast<float>(x) + 0.5f) / width; }
float PlaneTexels::Row(UINT y) const { return (static_cast<float>(y) + 0.5f) / height; }

VolumeTexels::VolumeTexels(UINT w, UINT h, UINT d)
    : size(1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h), 1.0f / static_cast<float>(d)),
      width(static_cast<float>(w)),
      height(static_cast<float>(h)),
      depth(static_cast<float>(d)) {}

float VolumeTexels::Column(UINT x) const { return (static_cast<float>(x) + 0.5f) / width; }
float VolumeTexels::Row(UINT y) const { return (static_cast<float>(y) + 0.5f) / height; }
float VolumeTexels::Slice(UINT z) const { return (static_cast<float>(z) + 0.5f) / depth; }

CubeFaceTexels::CubeFaceTexels(D3DCUBEMAP_FACES face, UINT edge)
    : reciprocal(1.0f / static_cast<float>(edge)), axes(&kCubeFaces[face]) {
  const float step = 2.0f * reciprocal;
  size = UtVector3(SizeAlong(axes->coordinate[0], step), SizeAlong(axes->coordinate[1], step),
                   SizeAlong(axes->coordinate[2], step));
}

// 2x + 1 is exact in single precision for any edge a texture can have.
float CubeFaceTexels::Column(UINT x) const { return static_cast<float>(2 * x + 1) * reciprocal - 1.0f; }
float CubeFaceTexels::Row(UINT y) const { return static_cast<float>(2 * y + 1) * reciprocal - 1.0f; }

UtVector3 CubeFaceTexels::Direction(float u, float v) const {
  return UtVector3(Coordinate(axes->coordinate[0], u, v), Coordinate(axes->coordinate[1], u, v),
                   Coordinate(axes->coordinate[2], u, v));
}
