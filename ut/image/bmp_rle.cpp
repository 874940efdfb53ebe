#include "ut/image/bmp_rle.h"

#include <algorithm>

#include "ut/image/reader_sizes.h"

namespace {

// Where the `row`th coded row lies in the output.
BYTE* RowStart(const RleTarget& t, uint64_t row) {
  const uint64_t outputRow = t.bottomUp ? t.rows - 1 - row : row;
  return t.pixels + outputRow * t.rowPitch;
}

// Bytes of a run that still fit in the row from byte `x` on; the rest of the run is dropped, so
// a run never spills into a neighbouring row or out of the image.
uint64_t RoomInRow(const RleTarget& t, uint64_t x, uint64_t count) {
  return x >= t.rowBytes ? 0 : std::min<uint64_t>(count, t.rowBytes - x);
}

}  // namespace

HRESULT DecodeBitmapRle(const BYTE* codes, uint32_t size, const RleTarget& t) {
  uint64_t pos = 0;  // next code byte
  uint64_t row = 0;  // coded row being filled, counted in the order the codes fill them
  uint64_t x = 0;    // byte within that row
  while (row < t.rows) {
    if (!RangeInside(pos, 2, size)) return E_FAIL;  // the codes ran out before the rows did
    const BYTE count = codes[pos];
    const BYTE value = codes[pos + 1];
    pos += 2;
    BYTE* out = RowStart(t, row) + x;

    if (count != 0) {  // encoded run: `count` pixels of one byte, or of two alternating nibbles
      const uint64_t n = RoomInRow(t, x, count);
      if (t.fourBit) {
        const BYTE nibbles[2] = {BYTE(value >> 4), BYTE(value & 0xF)};
        for (uint64_t i = 0; i < n; ++i) out[i] = nibbles[i & 1];
      } else {
        std::fill_n(out, n, value);
      }
      x += count;
      continue;
    }

    switch (value) {
      case 0:  // end of line
        ++row;
        x = 0;
        break;
      case 1:  // end of bitmap
        return S_OK;
      case 2:  // delta: right and on by the next two bytes
        if (!RangeInside(pos, 2, size)) return E_FAIL;
        x += codes[pos];
        row += codes[pos + 1];
        pos += 2;
        break;
      default: {  // absolute run of `value` pixels, its bytes padded to an even count
        const uint64_t sourceBytes = t.fourBit ? (uint64_t{value} + 1) / 2 : value;
        if (!RangeInside(pos, sourceBytes, size)) return E_FAIL;
        const BYTE* source = codes + pos;
        const uint64_t n = RoomInRow(t, x, value);
        if (t.fourBit) {
          for (uint64_t i = 0; i < n; ++i) out[i] = (i & 1) ? source[i / 2] & 0xF : source[i / 2] >> 4;
        } else {
          std::copy_n(source, n, out);
        }
        x += value;
        pos += (sourceBytes + 1) & ~uint64_t{1};
        break;
      }
    }
  }
  return S_OK;
}
