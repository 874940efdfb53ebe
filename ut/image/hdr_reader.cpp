// ReadHdr: Radiance RGBE pictures into D3DFMT_A32B32G32R32F.
//
//   #?RADIANCE (or #?RGBE)     signature line
//   FORMAT=32-bit_rle_rgbe     required (xyze is read the same way)
//   EXPOSURE=<number>          optional, any number of them; the pixels are divided by their product
//   <other lines>              skipped
//   <empty line>               ends the header
//   -Y <height> +X <width>     resolution line: scanline order and direction (eight orientations)
//   <scanlines>                flat, old-style run-length or new-style per-component run-length
//
// A pixel is three mantissas and a shared exponent e; a channel m becomes
// (m + 0.5) x 2^(e - 136) / exposure, the half step putting the value in the middle of its bucket.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "ut/image/decoded_image.h"
#include "ut/image/header_fields.h"
#include "ut/image/reader_sizes.h"

namespace {

constexpr size_t kMaxHeaderLine = 256;

bool StartsWith(const BYTE* at, const BYTE* end, std::string_view text) {
  return static_cast<size_t>(end - at) >= text.size() && std::memcmp(at, text.data(), text.size()) == 0;
}

// The text before the first line feed within kMaxHeaderLine bytes; false when there is no line
// feed there. `at` moves past the line feed.
bool TakeLine(const BYTE*& at, const BYTE* end, std::string_view* line) {
  const size_t window = std::min<size_t>(static_cast<size_t>(end - at), kMaxHeaderLine);
  const void* lineFeed = std::memchr(at, '\n', window);
  if (!lineFeed) return false;
  const size_t length = static_cast<size_t>(static_cast<const BYTE*>(lineFeed) - at);
  *line = std::string_view(reinterpret_cast<const char*>(at), length);
  at += length + 1;
  return true;
}

struct Header {
  float exposure = 1.0f;
  bool haveFormat = false;
};

HRESULT ReadHeaderLines(const BYTE*& at, const BYTE* end, Header* header) {
  while (at < end) {
    if (*at == '\n') {
      ++at;
      return header->haveFormat ? S_OK : E_FAIL;
    }
    const size_t remaining = static_cast<size_t>(end - at);
    if (remaining > 7 && StartsWith(at, end, "FORMAT=")) {
      at += 7;
      while (at < end && (*at == ' ' || *at == '\t')) ++at;
      if (static_cast<size_t>(end - at) < 16) return E_FAIL;
      if (!StartsWith(at, end, "32-bit_rle_rgbe") && !StartsWith(at, end, "32-bit_rle_xyze")) {
        return E_FAIL;
      }
      at += 16;  // the value and the byte after it
      header->haveFormat = true;
    } else if (remaining > 9 && StartsWith(at, end, "EXPOSURE=")) {
      at += 9;
      std::string_view line;
      float value;
      if (!TakeLine(at, end, &line) || line.empty() || !ScanOneFloat(line, &value)) return E_FAIL;
      // Zero, negative or non-finite exposures (and products that leave the float range)
      // would turn every pixel into infinity, NaN or a negative colour.
      const float product = header->exposure * value;
      if (!(value > 0.0f) || !(product > 0.0f) || !(product < __builtin_inff()) ||
          !(1.0f / product < __builtin_inff())) {
        return E_FAIL;
      }
      header->exposure = product;
    } else {
      const void* lineFeed = std::memchr(at, '\n', remaining);
      at = lineFeed ? static_cast<const BYTE*>(lineFeed) + 1 : at + 1;
    }
  }
  return E_FAIL;  // no empty line
}

// Where scanline k and its pixel i land, from the resolution line.
struct Orientation {
  uint32_t width = 0, height = 0;
  bool columns = false;    // X first: scanlines are columns
  bool scanlineDown = true;  // scanlines in increasing row (or column) order
  bool pixelsDown = true;    // pixels in increasing column (or row) order
  uint32_t Scanlines() const { return columns ? width : height; }
  uint32_t Length() const { return columns ? height : width; }
};

bool TakeAxis(std::string_view& text, char* sign, char* axis) {
  SkipHeaderSpace(text);
  if (text.size() < 2 || (text[0] != '-' && text[0] != '+') || (text[1] != 'X' && text[1] != 'Y')) return false;
  *sign = text[0];
  *axis = text[1];
  text.remove_prefix(2);
  SkipHeaderSpace(text);
  return true;
}

bool ParseResolution(std::string_view line, Orientation* o) {
  char sign0, axis0, sign1, axis1;
  uint32_t count0, count1;
  if (!TakeAxis(line, &sign0, &axis0) || !TakeUnsigned(line, &count0)) return false;
  if (!TakeAxis(line, &sign1, &axis1) || !TakeUnsigned(line, &count1)) return false;
  // The second letter is not compared with the first: "-Y 4 +Y 8" reads as "-Y 4 +X 8".
  o->columns = axis0 == 'X';
  if (o->columns) {
    o->width = count0;
    o->height = count1;
    o->scanlineDown = sign0 == '+';  // +X: column 0 first
    o->pixelsDown = sign1 == '-';    // -Y: row 0 first
  } else {
    o->height = count0;
    o->width = count1;
    o->scanlineDown = sign0 == '-';  // -Y: row 0 first
    o->pixelsDown = sign1 == '+';    // +X: column 0 first
  }
  return true;
}

// The fewest input bytes a scanline of `length` pixels can take: its first pixel, then old-style
// repeat records of up to 255, 255 << 8, 255 << 16 and 255 << 24 more copies.
uint64_t MinScanlineBytes(uint32_t length) {
  uint64_t bytes = 4, covered = 1;
  for (int shift = 0; covered < length && shift < 32; shift += 8) {
    bytes += 4;
    covered += uint64_t{255} << shift;
  }
  return bytes;
}

class ScanlineReader {
 public:
  ScanlineReader(const BYTE* at, const BYTE* end, uint32_t length, BYTE* rgbe)
      : at_(at), end_(end), length_(length), rgbe_(rgbe) {}

  // Decodes the next scanline into rgbe_ (4 bytes a pixel). False on damaged data.
  bool Next() {
    if (Remaining() < 4) return false;
    const BYTE* b = at_;
    at_ += 4;
    if (b[0] == 2 && b[1] == 2 && b[2] < 128) return NewStyle((uint32_t{b[2]} << 8) | b[3]);
    return OldStyle(b);
  }

 private:
  size_t Remaining() const { return static_cast<size_t>(end_ - at_); }

  // Each component in turn as runs: a count above 128 repeats the next byte count - 128 times,
  // any other count is followed by that many literal bytes.
  bool NewStyle(uint32_t declared) {
    if (declared != length_) return false;
    for (int component = 0; component < 4; ++component) {
      BYTE* out = rgbe_ + component;
      uint32_t x = 0;
      while (x < length_) {
        if (Remaining() < 2) return false;
        uint32_t n = *at_++;
        if (n > 128) {
          n -= 128;
          if (n > length_ - x) return false;
          const BYTE v = *at_++;
          for (uint32_t i = 0; i < n; ++i) out[4 * (x + i)] = v;
        } else {
          if (Remaining() < n || n > length_ - x) return false;
          for (uint32_t i = 0; i < n; ++i) out[4 * (x + i)] = at_[i];
          at_ += n;
        }
        x += n;
      }
    }
    return true;
  }

  // Flat pixels, where (1, 1, 1, n) repeats the previous pixel n << shift more times, the shift
  // growing by 8 with each repeat record in a row.
  bool OldStyle(const BYTE* first) {
    std::memcpy(rgbe_, first, 4);
    const BYTE* previous = rgbe_;
    uint32_t x = 1;
    unsigned shift = 0;
    while (x < length_) {
      if (Remaining() < 4) return false;
      const BYTE* p = at_;
      at_ += 4;
      if (p[0] == 1 && p[1] == 1 && p[2] == 1) {
        // A fifth repeat in a row would shift by 32: no count that large fits a scanline.
        if (shift >= 32) return false;
        const uint64_t n = uint64_t{p[3]} << shift;
        if (n > length_ - x) return false;
        for (uint64_t i = 0; i < n; ++i) std::memcpy(rgbe_ + 4 * (x + i), previous, 4);
        x += static_cast<uint32_t>(n);
        shift += 8;
      } else {
        BYTE* out = rgbe_ + 4 * size_t{x};
        std::memcpy(out, p, 4);
        previous = out;
        ++x;
        shift = 0;
      }
    }
    return true;
  }

  const BYTE* at_;
  const BYTE* end_;
  uint32_t length_;
  BYTE* rgbe_;
};

// 2^(e - 136) for every exponent byte: the scale of a mantissa already offset by its half step.
struct ExponentTable {
  float scale[256];
  ExponentTable() {
    for (int e = 0; e < 256; ++e) scale[e] = __builtin_ldexpf(1.0f, e - 136);
  }
};

}  // namespace

HRESULT DecodedImage::ReadHdr(const void* data, UINT size) {
  if (!data || size <= 10) return E_FAIL;
  const BYTE* at = static_cast<const BYTE*>(data);
  const BYTE* const end = at + size;
  // Other writers than Radiance's own sign their files "#?RGBE".
  if (!StartsWith(at, end, "#?RADIANCE") && !StartsWith(at, end, "#?RGBE")) return E_FAIL;

  Header header;
  if (FAILED(ReadHeaderLines(at, end, &header))) return E_FAIL;
  std::string_view line;
  Orientation o;
  if (!TakeLine(at, end, &line) || line.size() <= 2 || !ParseResolution(line, &o)) return E_FAIL;

  const uint32_t scanlines = o.Scanlines(), length = o.Length();
  if (!CheckedByteCount({o.width, o.height, 16})) return E_FAIL;
  // Every scanline needs at least its first pixel and the repeats that cover the rest.
  if (!BytesCanDescribe(static_cast<UINT>(end - at), uint64_t{scanlines} * MinScanlineBytes(length))) {
    return E_FAIL;
  }

  format = D3DFMT_A32B32G32R32F;
  width = o.width;
  height = o.height;
  depth = 1;
  rowPitch = width * 16;
  slicePitch = 0;
  BYTE* pixelBytes = AllocatePixels(rowPitch, height);
  std::unique_ptr<BYTE[]> rgbe(new (std::nothrow) BYTE[size_t{length} * 4]);
  if (!pixelBytes || !rgbe) return E_OUTOFMEMORY;

  static const ExponentTable kExponents;
  const float reciprocal = 1.0f / header.exposure;
  float* const out = reinterpret_cast<float*>(pixelBytes);
  // Steps through the image, in floats, from one pixel of a scanline to the next and from one
  // scanline's first pixel to the next one's.
  const ptrdiff_t alongRow = 4, alongColumn = ptrdiff_t{4} * width;
  const ptrdiff_t pixelStep = (o.columns ? alongColumn : alongRow) * (o.pixelsDown ? 1 : -1);
  const ptrdiff_t scanlineStep = (o.columns ? alongRow : alongColumn) * (o.scanlineDown ? 1 : -1);
  const ptrdiff_t firstScanline = o.scanlineDown ? 0 : (o.columns ? alongRow : alongColumn) * (scanlines - ptrdiff_t{1});
  const ptrdiff_t firstPixel = o.pixelsDown ? 0 : (o.columns ? alongColumn : alongRow) * (length - ptrdiff_t{1});

  ScanlineReader reader(at, end, length, rgbe.get());
  for (uint32_t k = 0; k < scanlines; ++k) {
    if (!reader.Next()) {
      ReleaseContents();
      return E_FAIL;
    }
    float* dst = out + firstScanline + scanlineStep * ptrdiff_t{k} + firstPixel;
    const BYTE* p = rgbe.get();
    for (uint32_t i = 0; i < length; ++i, p += 4, dst += pixelStep) {
      const float scale = kExponents.scale[p[3]];
      dst[0] = (static_cast<float>(p[0]) + 0.5f) * scale * reciprocal;
      dst[1] = (static_cast<float>(p[1]) + 0.5f) * scale * reciprocal;
      dst[2] = (static_cast<float>(p[2]) + 0.5f) * scale * reciprocal;
      dst[3] = 1.0f;
    }
  }
  return S_OK;
}
