// Radiance HDR files: the text header, then RGBE scanlines top to bottom. Scanlines of a width
// that run-length coding can describe (8 to 32767) are coded plane by plane; others are
// written flat, four bytes per pixel, since readers take the coded form only for those widths.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>

#include "ut/writers/image_writers.h"

namespace {

constexpr UINT kMaxSide = 32767;  // of the height; wider scanlines are written flat
constexpr UINT kMinCodedWidth = 8;
constexpr UINT kMaxCodedWidth = 32767;
constexpr UINT kMaxRun = 127;

// The largest float below 2^127: above it the exponent byte would pass 255. Infinities and
// huge values are clamped to it so that every pixel stays a valid quadruple.
constexpr float kLargestStorable = 0x1.fffffep126f;

float Storable(float v) {
  if (!(v > 0.0f)) return 0.0f;  // negative values and NaN
  return v < kLargestStorable ? v : kLargestStorable;
}

void ToRgbe(const float* pixel, BYTE* out) {
  const float r = Storable(pixel[0]);
  const float g = Storable(pixel[1]);
  const float b = Storable(pixel[2]);
  float m = r > g ? r : g;
  if (b > m) m = b;
  if (!(m > 1e-32f)) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  int e = 0;
  const float f = std::frexp(m, &e);
  const float s = f / m * 256.0f;
  out[0] = static_cast<BYTE>(s * r);
  out[1] = static_cast<BYTE>(s * g);
  out[2] = static_cast<BYTE>(s * b);
  out[3] = static_cast<BYTE>(e + 128);
}

// One plane of a scanline (every fourth byte from `plane`): runs of 2 to 127 equal bytes as
// 128 + n and the byte, everything else as literal packets of 1 to 127 bytes.
HRESULT WritePlane(const BYTE* plane, UINT width, ImageOutputStream& stream, BYTE* packet) {
  UINT x = 0;
  while (x < width) {
    UINT run = 1;
    if (x + 1 < width) {
      while (run < kMaxRun && x + run < width && plane[(x + run) * 4] == plane[x * 4]) ++run;
    }
    if (run >= 2) {
      const BYTE code[2] = {static_cast<BYTE>(128 + run), plane[x * 4]};
      if (FAILED(stream.Write(code, 2))) return stream.status();
      x += run;
      continue;
    }
    UINT count = 0;
    packet[1 + count++] = plane[x * 4];
    while (count < kMaxRun && x + count < width && plane[(x + count) * 4] != plane[(x + count - 1) * 4]) {
      packet[1 + count] = plane[(x + count) * 4];
      ++count;
    }
    packet[0] = static_cast<BYTE>(count);
    if (FAILED(stream.Write(packet, count + 1))) return stream.status();
    x += count;
  }
  return S_OK;
}

}  // namespace

HRESULT WriteHdr(const DecodedImage& image, ImageOutputStream& stream) {
  if (image.format != D3DFMT_A32B32G32R32F) return E_FAIL;
  if (image.height > kMaxSide) return E_FAIL;
  std::unique_ptr<BYTE[]> rgbe(new (std::nothrow) BYTE[size_t{image.width} * image.height * 4]);
  std::unique_ptr<BYTE[]> packet(new (std::nothrow) BYTE[kMaxRun + 1]);
  if (!rgbe || !packet) return E_OUTOFMEMORY;

  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  char header[256];
  const int length = std::snprintf(header, sizeof header,
                                   "#?RADIANCE\n#File created by Duvodovid (R) D3IZ library\n"
                                   "FORMAT=32-bit_rle_rgbe\n#Timestamp: %02d:%02d:%02d %02d/%02d/%02d\n\n"
                                   "-Y %u +X %u\n",
                                   local.tm_hour, local.tm_min, local.tm_sec, local.tm_mon + 1, local.tm_mday,
                                   local.tm_year % 100, image.height, image.width);
  if (FAILED(stream.Write(header, static_cast<size_t>(length)))) return stream.status();

  for (UINT y = 0; y < image.height; ++y) {
    const float* source = reinterpret_cast<const float*>(BoxRow(image, y, 16));
    BYTE* out = rgbe.get() + size_t{y} * image.width * 4;
    for (UINT x = 0; x < image.width; ++x) ToRgbe(source + size_t{x} * 4, out + size_t{x} * 4);
  }

  const bool coded = image.width >= kMinCodedWidth && image.width <= kMaxCodedWidth;
  for (UINT y = 0; y < image.height; ++y) {
    const BYTE* line = rgbe.get() + size_t{y} * image.width * 4;
    if (!coded) {
      if (FAILED(stream.Write(line, size_t{image.width} * 4))) return stream.status();
      continue;
    }
    const BYTE start[4] = {2, 2, static_cast<BYTE>(image.width >> 8), static_cast<BYTE>(image.width & 0xFF)};
    if (FAILED(stream.Write(start, 4))) return stream.status();
    for (UINT component = 0; component < 4; ++component) {
      const HRESULT hr = WritePlane(line + component, image.width, stream, packet.get());
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}
