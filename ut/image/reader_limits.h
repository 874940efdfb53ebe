// The size checks every image reader applies to numbers taken from a file before it reads,
// multiplies or allocates with them. Sizes from headers are untrusted: every product is formed
// in 64 bits with an overflow test, every read range is tested against the input, and no buffer
// is asked for that the remaining bytes could not describe.
#pragma once

#include <cstdint>
#include <optional>

// Whether `length` bytes starting `offset` bytes into an input of `size` bytes lie inside it.
constexpr bool RangeInside(uint64_t offset, uint64_t length, uint64_t size) {
  return offset <= size && length <= size - offset;
}

// a x b x c, or nothing when the product does not fit in 32 bits (every size a DecodedImage
// records is 32-bit, so a larger buffer could never be described).
constexpr std::optional<uint32_t> Product32(uint64_t a, uint64_t b, uint64_t c = 1) {
  uint64_t ab = 0;
  uint64_t abc = 0;
  if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc)) return std::nullopt;
  if (abc > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(abc);
}

// Whether `inputBytes` of encoded data can produce `outputBytes` when one input byte yields at
// most `bestRatio` output bytes (1 for raw rows; the format's best case for run-length or deflated
// data). A header that declares more is refused before anything is allocated for it.
constexpr bool InputCanFill(uint64_t outputBytes, uint64_t inputBytes, uint64_t bestRatio) {
  uint64_t reach = 0;
  if (__builtin_mul_overflow(inputBytes, bestRatio, &reach)) return true;
  return outputBytes <= reach;
}
