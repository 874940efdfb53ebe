// TGA files built on the spot for the tests, the fuzzer's seeds and the benchmarks.
#pragma once

#include <cstdint>
#include <vector>

struct TgaLayout {
  uint8_t imageType = 2;  // bits 0-1 the kind (1 colour-mapped, 2 true-colour, 3 grey), 8 RLE
  uint8_t pixelBits = 24;
  unsigned width = 2;
  unsigned height = 2;
  uint8_t descriptor = 0x20;  // 0x20 top row first, 0x10 right to left
  uint8_t colourMapType = 0;
  unsigned firstEntry = 0;
  unsigned mapLength = 0;
  uint8_t entryBits = 0;
  uint8_t idLength = 0;  // that many bytes of image ID are stored
};

// The 18 header bytes, the image ID, the colour map's bytes and the pixel data, as given.
std::vector<uint8_t> BuildTga(const TgaLayout& layout, const std::vector<uint8_t>& colourMap,
                              const std::vector<uint8_t>& pixelData);

// The pixels of an image (top row first, left to right, `bpp` bytes each) in the order a file
// with `descriptor` stores them.
std::vector<uint8_t> StoreInOrder(const std::vector<uint8_t>& image, unsigned width,
                                  unsigned height, unsigned bpp, uint8_t descriptor);

// Run-length packets for stored pixels: runs of equal pixels (two or more) become run packets,
// the rest raw packets, none longer than 128 pixels. Packets end at row ends unless
// `acrossRows`, as some older encoders write them.
std::vector<uint8_t> RunLengthEncode(const std::vector<uint8_t>& stored, unsigned width,
                                     unsigned bpp, bool acrossRows = false);
