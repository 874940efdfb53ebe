// The single-precision constants, weights and index maps of the DXT block functions, shared by
// the scalar block functions and their vector forms so that both compute the same bits.
#pragma once

#include <cstdint>

#include "ut/pixel/pixel_quantizer.h"

namespace dxt {

// The nearest single-precision values of the reciprocals.
inline constexpr float kOneOver31 = 0.032258064f;
inline constexpr float kOneOver63 = 0.015873017f;
inline constexpr float kOneOver255 = 0.003921569f;
inline constexpr float kOneOver15 = 0.06666667f;
inline constexpr float kOneOver7 = 0.14285715f;
inline constexpr float kOneThird = 0.33333334f;
inline constexpr float kTwoThirds = 0.6666667f;

// Distances are measured with green counting most, red next and blue least.
inline constexpr float kWeightR = 0.29703665f;
inline constexpr float kWeightG = 1.0f;
inline constexpr float kWeightB = 0.10078278f;
inline constexpr float kInverseWeightR = 3.3665881f;
inline constexpr float kInverseWeightG = 1.0f;
inline constexpr float kInverseWeightB = 9.9223299f;

inline constexpr float kSmallestNormal = 1.1754944e-38f;
inline constexpr float kColorFitMinLength = 1.0f / 4096.0f;
inline constexpr float kColorFitConverged = 1.0f / 65536.0f;
inline constexpr float kColorSumWeight = 0.125f;
inline constexpr float kAlphaFitMinRange = 1.0f / 256.0f;
inline constexpr float kAlphaFitConverged = 1.0f / 64.0f;
inline constexpr int kMaxFitSteps = 8;

// Weights of the first (A) and second (B) endpoint for linear step k of 3, 4, 6 and 8 steps.
inline constexpr float kColor3A[3] = {1.0f, 0.5f, 0.0f};
inline constexpr float kColor3B[3] = {0.0f, 0.5f, 1.0f};
inline constexpr float kColor4A[4] = {1.0f, kTwoThirds, kOneThird, 0.0f};
inline constexpr float kColor4B[4] = {0.0f, kOneThird, kTwoThirds, 1.0f};
inline constexpr float kAlpha6A[6] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
inline constexpr float kAlpha6B[6] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
inline constexpr float kAlpha8A[8] = {1.0f, 6.0f / 7.0f, 5.0f / 7.0f, 4.0f / 7.0f,
                                      3.0f / 7.0f, 2.0f / 7.0f, 1.0f / 7.0f, 0.0f};
inline constexpr float kAlpha8B[8] = {0.0f, 1.0f / 7.0f, 2.0f / 7.0f, 3.0f / 7.0f,
                                      4.0f / 7.0f, 5.0f / 7.0f, 6.0f / 7.0f, 1.0f};

// The block's index of linear step k, from the first stored endpoint to the second.
inline constexpr uint8_t kColor4Index[4] = {0, 2, 3, 1};
inline constexpr uint8_t kColor3Index[3] = {0, 2, 1};
inline constexpr uint8_t kAlpha8Index[8] = {0, 2, 3, 4, 5, 6, 7, 1};
inline constexpr uint8_t kAlpha6Index[6] = {0, 2, 3, 4, 5, 1};

// Floyd-Steinberg shares inside a block.
inline constexpr float kRight = 7.0f / 16.0f;
inline constexpr float kBelowLeft = 3.0f / 16.0f;
inline constexpr float kBelow = 5.0f / 16.0f;
inline constexpr float kBelowRight = 1.0f / 16.0f;

// x + 0.5 rounded to single precision, then truncated toward zero.
inline int32_t RoundHalf(float x) { return TruncateTowardZero(x + 0.5f); }

}  // namespace dxt
