// Helpers of the writer tests: records over pixels in memory, saves into bytes, and reading
// little-endian fields back.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ut/image/decoded_image.h"
#include "ut/writers/save_decoded_image.h"

namespace writer_test {

// A record of `width` x `height` x `depth` pixels of `format` stored at `pixels` with the given
// pitches, the box the whole image; it owns nothing.
inline void Describe(DecodedImage& record, D3DFORMAT format, const void* pixels, UINT width, UINT height,
                     UINT rowPitch, UINT depth = 1, UINT slicePitch = 0) {
  record.format = format;
  record.pixels = pixels;
  record.width = width;
  record.height = height;
  record.depth = depth;
  record.rowPitch = rowPitch;
  record.slicePitch = slicePitch;
  record.box = D3DBOX{0, 0, width, height, 0, depth};
}

// The file's bytes from saving the chain in memory; empty with *result set on failure.
inline std::vector<uint8_t> SaveToBytes(DecodedImage& top, UtImageFileFormat fileFormat,
                                        HRESULT* result = nullptr) {
  UtBuffer* buffer = nullptr;
  const HRESULT hr = SaveDecodedImage(&top, &buffer, fileFormat, SAVE_TO_MEMORY);
  if (result) *result = hr;
  std::vector<uint8_t> bytes;
  if (SUCCEEDED(hr) && buffer) {
    const auto* data = static_cast<const uint8_t*>(buffer->GetData());
    bytes.assign(data, data + buffer->GetSize());
  }
  if (buffer) buffer->Release();
  return bytes;
}

inline uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
inline uint16_t Le16(const std::vector<uint8_t>& bytes, size_t at) {
  uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

// Bytes that differ from pixel to pixel and row to row.
inline std::vector<uint8_t> Pattern(size_t count, uint32_t seed = 1) {
  std::vector<uint8_t> bytes(count);
  uint32_t state = seed * 2654435761u + 12345u;
  for (uint8_t& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

}  // namespace writer_test
