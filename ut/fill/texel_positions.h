// Where the texels of a level lie, as the fill functions are told: the texel's centre and the
// size of one texel, in single precision.
#pragma once

#include "d3d9/d3d9.h"
#include "ut_math.h"

// 2D levels: ((x + 0.5) / w, (y + 0.5) / h) and (1 / w, 1 / h).
struct PlaneTexels {
  PlaneTexels(UINT width, UINT height);
  UtVector2 Position(UINT x, UINT y) const;
  UtVector2 size;
  float width, height;
};

// Volume levels: the same with (z + 0.5) / d and 1 / d.
struct VolumeTexels {
  VolumeTexels(UINT width, UINT height, UINT depth);
  UtVector3 Position(UINT x, UINT y, UINT z) const;
  UtVector3 size;
  float width, height, depth;
};

// Cube faces of edge s: the unnormalised direction from the cube's centre through the texel's
// centre, and a texel size of 2 / s along the face's two axes, 0 along its own.
struct CubeFaceTexels {
  CubeFaceTexels(D3DCUBEMAP_FACES face, UINT edge);
  UtVector3 Position(UINT x, UINT y) const;
  UtVector3 size;
  float reciprocal;  // 1 / s, multiplied rather than divided by
  const struct CubeFaceAxes* axes;
};
