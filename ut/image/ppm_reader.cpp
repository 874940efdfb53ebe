// ReadPpm: 8-bit colour pixmaps, ASCII ("P3") and binary ("P6"), into D3DFMT_X8R8G8B8.
//
// The header is three unsigned decimal fields (width, height, maximum value) separated by
// whitespace, with "#" comments running to the end of a line wherever a field could start.
// P3 samples follow as more such fields; in P6 the maximum value is followed by one whitespace
// byte (a carriage return and one more byte count as one) and 3 bytes per pixel, rows top first.
// Each channel becomes sample x 255 / maximum, truncated.

#include <cstdint>
#include <cstring>

#include "ut/image/decoded_image.h"
#include "ut/image/header_fields.h"
#include "ut/image/reader_sizes.h"
#include "ut/image/xrgb_row.h"

namespace {

// Every P3 sample takes at least a digit and the whitespace before it.
constexpr uint64_t kMinAsciiBytesPerPixel = 6;

struct PpmCursor {
  const BYTE* at;
  const BYTE* end;
  size_t Remaining() const { return static_cast<size_t>(end - at); }
};

// One field: bytes up to the next whitespace or the end. False for a non-digit inside it or a
// value beyond 32 bits.
bool ReadField(PpmCursor& c, uint32_t* value) {
  uint64_t v = 0;
  for (; c.at < c.end && !IsHeaderSpace(*c.at); ++c.at) {
    if (*c.at < '0' || *c.at > '9') return false;
    v = v * 10 + (*c.at - '0');
    if (v > UINT32_MAX) return false;
  }
  *value = static_cast<uint32_t>(v);
  return true;
}

// Skips whitespace and comments up to the start of the next field; false at the end.
bool SeekField(PpmCursor& c) {
  while (c.at < c.end) {
    if (IsHeaderSpace(*c.at)) {
      ++c.at;
    } else if (*c.at == '#') {
      const void* lineFeed = std::memchr(c.at, '\n', c.Remaining());
      c.at = lineFeed ? static_cast<const BYTE*>(lineFeed) + 1 : c.end;
    } else {
      return true;
    }
  }
  return false;
}

// sample x 255 / maximum for every sample a P6 file can hold. Samples above the maximum (which
// the format does not allow) saturate at 255 instead of spilling into the next channel.
void BuildScaleTable(uint32_t maximum, BYTE table[256]) {
  for (uint32_t s = 0; s < 256; ++s) {
    const uint64_t scaled = uint64_t{s} * 255 / maximum;
    table[s] = static_cast<BYTE>(scaled > 255 ? 255 : scaled);
  }
}

uint32_t ScaleSample(uint32_t sample, uint32_t maximum) {
  const uint64_t scaled = uint64_t{sample} * 255 / maximum;
  return scaled > 255 ? 255u : static_cast<uint32_t>(scaled);
}

HRESULT ReadBinarySamples(PpmCursor& c, uint32_t width, uint32_t height, uint32_t maximum,
                          uint32_t* out) {
  const BYTE* src = c.at;
  if (maximum == 255) {
    // The samples are the channels: the shared RGB row packing, with an opaque X byte.
    for (uint32_t y = 0; y < height; ++y, src += size_t{width} * 3, out += width) {
      PackXrgbRow(src, out, width, 0xFF);
    }
    return S_OK;
  }
  BYTE table[256];
  BuildScaleTable(maximum, table);
  const uint64_t pixels = uint64_t{width} * height;
  for (uint64_t i = 0; i < pixels; ++i, src += 3) {
    out[i] = 0xFF000000u | uint32_t{table[src[0]]} << 16 | uint32_t{table[src[1]]} << 8 |
             table[src[2]];
  }
  return S_OK;
}

HRESULT ReadAsciiSamples(PpmCursor& c, uint32_t maximum, uint32_t* out, uint64_t pixels) {
  uint64_t written = 0;
  uint32_t pixel = 0xFF000000u;
  int channel = 0;
  while (SeekField(c)) {
    uint32_t sample;
    if (!ReadField(c, &sample)) return E_FAIL;
    pixel |= ScaleSample(sample, maximum) << (16 - 8 * channel);
    if (++channel == 3) {
      out[written++] = pixel;
      // Samples after the last pixel are ignored.
      if (written == pixels) return S_OK;
      pixel = 0xFF000000u;
      channel = 0;
    }
  }
  return E_FAIL;
}

}  // namespace

HRESULT DecodedImage::ReadPpm(const void* data, UINT size) {
  if (!data || size < 2) return E_FAIL;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if (bytes[0] != 'P' || (bytes[1] != '3' && bytes[1] != '6')) return E_FAIL;
  const bool binary = bytes[1] == '6';

  PpmCursor c{bytes + 2, bytes + size};
  uint32_t fields[3];
  for (uint32_t& field : fields) {
    if (!SeekField(c) || !ReadField(c, &field) || field == 0) return E_FAIL;
  }
  const uint32_t width = fields[0], height = fields[1], maximum = fields[2];
  if (!CheckedByteCount({width, height, 4})) return E_FAIL;
  const uint64_t pixels = uint64_t{width} * height;

  if (binary) {
    if (maximum > 255) return E_FAIL;
    // The one whitespace byte after the maximum; a carriage return takes the next byte along.
    if (c.Remaining() == 0) return E_FAIL;
    if (*c.at == '\r' && c.Remaining() >= 2) ++c.at;
    ++c.at;
    if (!BytesCanDescribe(static_cast<UINT>(c.Remaining()), pixels * 3)) return E_FAIL;
  } else if (!BytesCanDescribe(static_cast<UINT>(c.Remaining()), pixels * kMinAsciiBytesPerPixel)) {
    return E_FAIL;
  }

  // Allocated only now that the header is complete and the bytes left can fill the image.
  format = D3DFMT_X8R8G8B8;
  this->width = width;
  this->height = height;
  depth = 1;
  rowPitch = width * 4;
  slicePitch = 0;
  BYTE* pixelBytes = AllocatePixels(rowPitch, height);
  if (!pixelBytes) return E_OUTOFMEMORY;
  uint32_t* out = reinterpret_cast<uint32_t*>(pixelBytes);
  return binary ? ReadBinarySamples(c, width, height, maximum, out)
                : ReadAsciiSamples(c, maximum, out, pixels);
}
