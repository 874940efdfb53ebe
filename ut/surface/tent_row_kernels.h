// The inner loop of the tent filter, one decoded source row at a time. The filter's x table
// lists, per source pixel, the destination pixels it reaches; the kernels want the reverse: per
// destination pixel u, the (source pixel, weight) pairs that reach it, in the order of the
// source pixel and then of its record. Walking that list for one accumulator row adds the
// contributions of u in exactly the order in which the source row spreads them, so the sums
// (one multiply by wx x wy and one add per channel, each rounded to single precision) are the
// same bits, while u's running sum stays in a register.
//
// The portable routine is the reference; the SSE2 routine keeps a colour's four channels in one
// register, the AVX2 and AVX-512 routines add into two and four accumulator rows at once (one
// row per 128-bit lane). All give the same bits (tests compare them over random sizes).
#pragma once

#include <memory>
#include <span>

#include "ut/surface/triangle_weights.h"
#include "ut_math.h"
#include "win32/win32_types.h"

// Per destination pixel, the source pixels that reach it and their x weights, every pixel's
// list padded to the same length (the longest) so that the kernels' inner loop always runs the
// same number of times. A pad names source pixel Padding(), one past the row, which the caller
// holds as (-0, -0, -0, -0), with weight 1: it adds -0 x wy = -0 (wy is positive), and x + -0
// is x for every x, NaN, infinities and both zeros included, so the pads change no bit.
class TentColumns {
 public:
  UINT Width() const { return width_; }
  UINT Length() const { return length_; }  // entries per destination pixel
  UINT Padding() const { return padding_; }
  const UINT* Sources() const { return sources_.get(); }  // Width() x Length()
  const float* Weights() const { return weights_.get(); }

 private:
  friend bool BuildTentColumns(const TriangleWeights& xs, UINT destination, TentColumns* columns);
  UINT width_ = 0;
  UINT length_ = 0;
  UINT padding_ = 0;
  std::unique_ptr<UINT[]> sources_;
  std::unique_ptr<float[]> weights_;
};

// The colour of the pad source pixel.
inline UtColor TentPaddingColor() { return UtColor(-0.0f, -0.0f, -0.0f, -0.0f); }

// One accumulator row that a source row reaches with weight wy (positive). The sums start from
// `from` (the row itself, or a row of zeros for a row opened by this source row) and go to `to`.
struct TentRowTarget {
  const UtColor* from;
  UtColor* to;
  float weight;
};

// Adds the source row `colors` (with the pad colour at index columns.Padding()) into each target
// row: to[u] = from[u] + the contributions of u, in column order. The targets must name
// different rows.
using TentRowFn = void (*)(const TentColumns& columns, const UtColor* colors, const TentRowTarget* targets,
                           unsigned count);

struct TentRowKernel {
  const char* name;  // "portable" or the instruction set
  TentRowFn accumulate;
  bool (*available)();
};

// Every routine, the portable one first.
std::span<const TentRowKernel> TentRowKernels();

// The routine the filter uses: the widest this processor has, chosen once per process.
const TentRowKernel& ChosenTentRowKernel();

// For tests and benchmarks: false makes ChosenTentRowKernel give the portable routine.
void SetTentRowSimdEnabled(bool enabled);

// The instruction-set routines, each defined in its own file.
void AccumulateTentRowSse2(const TentColumns& columns, const UtColor* colors, const TentRowTarget* targets,
                           unsigned count);
void AccumulateTentRowAvx2(const TentColumns& columns, const UtColor* colors, const TentRowTarget* targets,
                           unsigned count);
void AccumulateTentRowAvx512(const TentColumns& columns, const UtColor* colors, const TentRowTarget* targets,
                             unsigned count);
