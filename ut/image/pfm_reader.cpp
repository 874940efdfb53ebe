// ReadPfm: portable float maps, colour ("PF") and grey ("Pf"), into D3DFMT_A32B32G32R32F.
//
//   PF\n or Pf\n
//   <width> <height>\n
//   <scale>\n          negative: little-endian samples; zero, positive or not a number: big
//   <samples>          width x height x channels 32-bit floats, rows bottom first
//
// The magnitude of the scale is not applied. Grey samples become (v, v, v, 1).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ut/image/decoded_image.h"
#include "ut/image/header_fields.h"
#include "ut/image/reader_sizes.h"

namespace {

// Header lines are scanned from at most this many bytes, line feed included.
constexpr size_t kMaxHeaderLine = 256;

// The next line of at least one character within kMaxHeaderLine bytes; consumes it and its
// line feed. False when there is none.
bool TakeLine(const BYTE*& at, const BYTE* end, std::string_view* line) {
  const size_t window = std::min<size_t>(static_cast<size_t>(end - at), kMaxHeaderLine);
  const void* lineFeed = std::memchr(at, '\n', window);
  if (!lineFeed || lineFeed == at) return false;
  const size_t length = static_cast<size_t>(static_cast<const BYTE*>(lineFeed) - at);
  *line = std::string_view(reinterpret_cast<const char*>(at), length);
  at += length + 1;
  return true;
}

float LoadFloat(const BYTE* p, bool bigEndian) {
  uint32_t bits;
  std::memcpy(&bits, p, 4);
  if (bigEndian) bits = __builtin_bswap32(bits);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

}  // namespace

HRESULT DecodedImage::ReadPfm(const void* data, UINT size) {
  if (!data || size <= 3) return E_FAIL;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if (bytes[0] != 'P' || (bytes[1] != 'F' && bytes[1] != 'f') || bytes[2] != '\n') return E_FAIL;
  const uint32_t channels = bytes[1] == 'F' ? 3 : 1;
  const BYTE* at = bytes + 3;
  const BYTE* const end = bytes + size;

  std::string_view line;
  uint32_t width, height;
  if (!TakeLine(at, end, &line) || !ScanTwoUnsigned(line, &width, &height)) return E_FAIL;
  float scale;
  if (!TakeLine(at, end, &line) || !ScanOneFloat(line, &scale)) return E_FAIL;
  const bool bigEndian = !(scale < 0.0f);

  if (!CheckedByteCount({width, height, 16})) return E_FAIL;
  const uint64_t rowSamples = uint64_t{width} * channels;
  if (!BytesCanDescribe(static_cast<UINT>(end - at), rowSamples * height * 4)) return E_FAIL;

  format = D3DFMT_A32B32G32R32F;
  this->width = width;
  this->height = height;
  depth = 1;
  rowPitch = width * 16;
  slicePitch = 0;
  BYTE* pixelBytes = AllocatePixels(rowPitch, height);
  if (!pixelBytes) return E_OUTOFMEMORY;

  // The file's first row is the image's last.
  for (uint32_t r = 0; r < height; ++r) {
    const BYTE* src = at + static_cast<size_t>(r) * rowSamples * 4;
    float* dst = reinterpret_cast<float*>(pixelBytes + static_cast<size_t>(height - 1 - r) * rowPitch);
    if (channels == 3) {
      if (!bigEndian) {
        for (uint32_t x = 0; x < width; ++x, src += 12, dst += 4) {
          std::memcpy(dst, src, 12);
          dst[3] = 1.0f;
        }
      } else {
        for (uint32_t x = 0; x < width; ++x, src += 12, dst += 4) {
          dst[0] = LoadFloat(src, true);
          dst[1] = LoadFloat(src + 4, true);
          dst[2] = LoadFloat(src + 8, true);
          dst[3] = 1.0f;
        }
      }
    } else {
      for (uint32_t x = 0; x < width; ++x, src += 4, dst += 4) {
        const float v = LoadFloat(src, bigEndian);
        dst[0] = dst[1] = dst[2] = v;
        dst[3] = 1.0f;
      }
    }
  }
  return S_OK;
}
