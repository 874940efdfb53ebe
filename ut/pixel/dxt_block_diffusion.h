// Floyd-Steinberg error diffusion inside one 4x4 block: pixels are visited in block order and
// the error of pixel i goes 7/16 to its right, 3/16 below left, 5/16 below and 1/16 below
// right, as far as those pixels lie inside the block.
#pragma once

#include "ut/pixel/dxt_constants.h"

template <int Channels>
class BlockDiffusion {
 public:
  // The error carried to channel `ch` of pixel i so far.
  float Carried(int i, int ch) const { return errors_[i][ch]; }

  void Spread(int i, int ch, float e) {
    const int column = i & 3;
    const bool lastRow = i >= 12;
    if (column != 3) errors_[i + 1][ch] += e * dxt::kRight;
    if (column != 0 && !lastRow) errors_[i + 3][ch] += e * dxt::kBelowLeft;
    if (!lastRow) errors_[i + 4][ch] += e * dxt::kBelow;
    if (column != 3 && !lastRow) errors_[i + 5][ch] += e * dxt::kBelowRight;
  }

 private:
  float errors_[16][Channels] = {};
};
