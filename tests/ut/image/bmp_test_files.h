// Windows bitmaps built byte by byte for the reader's tests: any header size, depth, compression,
// colour table and pixel bits, with or without the 14-byte file header.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct DibLayout {
  uint32_t headerSize = 40;  // 12 core header; 40, 52, 56, 108, 124 info headers
  int32_t width = 0;
  int32_t height = 0;  // negative: top-down rows
  uint16_t planes = 1;
  uint16_t bitCount = 24;
  uint32_t compression = 0;  // 0 BI_RGB, 1 BI_RLE8, 2 BI_RLE4, 3 BI_BITFIELDS
  uint32_t coloursUsed = 0;
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha, written where the header has room
  std::vector<uint8_t> colourTable;  // as stored: 3 (core) or 4 bytes an entry
  std::vector<uint8_t> bits;         // the pixel data as stored
};

// Info header, colour table and bits: a bare DIB as a bitmap resource holds it.
std::vector<uint8_t> MakeDib(const DibLayout& layout);
// The same behind a "BM" file header whose size and offset fields are right.
std::vector<uint8_t> MakeBmp(const DibLayout& layout);

// Rows given top row first, each padded to a multiple of 4 bytes and stored bottom row first
// unless `topDown`.
std::vector<uint8_t> StoreRows(const std::vector<std::vector<uint8_t>>& rows, bool topDown);

// Indices of `bits` (1, 4 or 8) packed into one row, most significant bits first.
std::vector<uint8_t> PackIndices(const std::vector<uint8_t>& indices, int bits);

// A colour table of `count` distinct entries of 3 or 4 bytes (B, G, R[, reserved]).
std::vector<uint8_t> ColourTable(int count, int entrySize);
