// Where the texels of a level lie, as the fill functions are told: the texel's centre and the
// size of one texel, in single precision. A position is made of a column coordinate, a row
// coordinate (and a slice coordinate), each a function of its own index alone, so that a fill
// computes each once per level, row or slice rather than once per texel.
#pragma once

#include "d3d9/d3d9.h"
#include "ut_math.h"

// 2D levels: ((x + 0.5) / w, (y + 0.5) / h) and (1 / w, 1 / h).
struct PlaneTexels {
  PlaneTexels(UINT width, UINT height);
  float Column(UINT x) const;
  float Row(UINT y) const;
  UtVector2 size;
  float width, height;
};

// Volume levels: the same with (z + 0.5) / d and 1 / d.
struct VolumeTexels {
  VolumeTexels(UINT width, UINT height, UINT depth);
  float Column(UINT x) const;
  float Row(UINT y) const;
  float Slice(UINT z) const;
  UtVector3 size;
  float width, height, depth;
};

// Cube faces of edge s: the unnormalised direction from the cube's centre through the texel's
// centre, and a texel size of 2 / s along the face's two axes, 0 along its own.
struct CubeFaceTexels {
  CubeFaceTexels(D3DCUBEMAP_FACES face, UINT edge);
  // u = (2x + 1) / s - 1 and v = (2y + 1) / s - 1, with 1 / s multiplied.
  float Column(UINT x) const;
  float Row(UINT y) const;
  // The direction through the texel at (u, v) of the face.
  UtVector3 Direction(float u, float v) const;
  UtVector3 size;
  float reciprocal;  // 1 / s
  const struct CubeFaceAxes* axes;
};
