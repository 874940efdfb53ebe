/*
 * Builds bitmap test data byte by byte, little-endian. MakeDib writes an info header followed by
 * the colour table and pixel bits, and MakeBmp puts a 14-byte file header in front of it.
 * StoreRows, PackIndices and ColourTable produce the bytes that go into a DibLayout.
 */
#include "tests/ut/image/bmp_test_files.h"

#include <algorithm>

namespace {

// Low byte first; only the low 16 bits of v are kept.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> MakeDib(const DibLayout& s) {
  std::vector<uint8_t> out;
  Put32(out, s.headerSize);
  if (s.headerSize == 12) {
    Put16(out, uint16_t(s.width));
    Put16(out, uint16_t(s.height));
    Put16(out, s.planes);
    Put16(out, s.bitCount);
  } else {
    Put32(out, uint32_t(s.width));
    Put32(out, uint32_t(s.height));
    Put16(out, s.planes);
    Put16(out, s.bitCount);
    Put32(out, s.compression);
    Put32(out, uint32_t(s.bits.size()));  // image size
    Put32(out, 2835);                     // 72 dpi, both ways
    Put32(out, 2835);
    Put32(out, s.coloursUsed);
    Put32(out, 0);  // colours important
    // Masks go only where the header has room: after the 40 fixed bytes, a 52-byte header takes
    // three masks, and 56 or more takes all four.
    for (size_t i = 0; i < s.masks.size() && out.size() + 4 <= s.headerSize; ++i) Put32(out, s.masks[i]);
    // Pads 108- and 124-byte headers with zeros up to their size.
    out.resize(s.headerSize, 0);
  }
  out.insert(out.end(), s.colourTable.begin(), s.colourTable.end());
  out.insert(out.end(), s.bits.begin(), s.bits.end());
  return out;
}

std::vector<uint8_t> MakeBmp(const DibLayout& layout) {
  const std::vector<uint8_t> dib = MakeDib(layout);
  std::vector<uint8_t> out = {'B', 'M'};
  Put32(out, uint32_t(14 + dib.size()));
  Put32(out, 0);
  // The pixel offset skips the file header, info header and colour table, so it points at the
  // first byte of bits.
  Put32(out, uint32_t(14 + layout.headerSize + layout.colourTable.size()));
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

std::vector<uint8_t> StoreRows(const std::vector<std::vector<uint8_t>>& rows, bool topDown) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::vector<uint8_t>& row = rows[topDown ? i : rows.size() - 1 - i];
    out.insert(out.end(), row.begin(), row.end());
    // Pads each row to a multiple of 4 bytes, so a 9-byte row is stored as 12.
    out.resize((out.size() + 3) & ~size_t{3}, 0);
  }
  return out;
}

std::vector<uint8_t> PackIndices(const std::vector<uint8_t>& indices, int bits) {
  std::vector<uint8_t> out((indices.size() * bits + 7) / 8, 0);
  for (size_t i = 0; i < indices.size(); ++i) {
    const size_t bit = i * bits;
    // With 4 bits, index 0 shifts by 4 into the high nibble and index 1 shifts by 0 into the low
    // nibble.
    out[bit / 8] |= uint8_t(indices[i] << (8 - bits - bit % 8));
  }
  return out;
}

std::vector<uint8_t> ColourTable(int count, int entrySize) {
  std::vector<uint8_t> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(uint8_t(i * 7 + 1));    // blue
    out.push_back(uint8_t(i * 13 + 2));   // green
    out.push_back(uint8_t(255 - i * 3));  // red
    if (entrySize == 4) out.push_back(uint8_t(i));  // reserved: must not become alpha
  }
  return out;
}
