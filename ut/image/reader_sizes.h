// Sizes taken from file headers are untrusted. Every reader computes them here: products in
// 64 bits that must fit the record's 32-bit fields, and the test that the bytes left in the
// file can describe what a header asks for before anything is allocated for it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "win32/win32_types.h"

// The product of `factors` when it fits in 32 bits; nothing when it overflows or is 0 (a
// record of no bytes describes no image).
inline std::optional<UINT> CheckedByteCount(std::initializer_list<uint64_t> factors) {
  uint64_t product = 1;
  for (const uint64_t factor : factors) {
    if (factor == 0) return std::nullopt;
    if (factor > UINT32_MAX || product * factor > UINT32_MAX) return std::nullopt;
    product *= factor;
  }
  return static_cast<UINT>(product);
}

// True when `available` bytes of a file can hold `needed` bytes of pixel data stored with at
// best `bestRatio` : 1 compression (1 for raw data; run-length or deflated data can shrink by
// more). A reader asks this before allocating, so a short file can't make it allocate much.
inline bool BytesCanDescribe(UINT available, uint64_t needed, uint32_t bestRatio = 1) {
  if (bestRatio == 0) bestRatio = 1;
  // available * bestRatio can't overflow: both are at most 32 bits.
  return needed <= uint64_t{available} * bestRatio;
}

// True when `length` bytes starting `offset` bytes into an input of `size` bytes lie inside it.
inline bool RangeInside(uint64_t offset, uint64_t length, UINT size) {
  return offset <= size && BytesCanDescribe(static_cast<UINT>(size - offset), length);
}
