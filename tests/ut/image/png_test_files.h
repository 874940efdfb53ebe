// PNG files made on the spot with libpng's writer for the reader's tests: any colour type, bit
// depth and interlace, with PLTE, tRNS, gAMA and sRGB chunks as asked.
#pragma once

#include <png.h>

#include <cstdint>
#include <optional>
#include <vector>

struct PngLayout {
  int width = 0;
  int height = 0;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<uint16_t> samples;  // width x height x channels samples, top row first
  std::vector<png_color> palette;
  std::vector<uint8_t> paletteAlpha;        // tRNS of a palette image
  std::optional<png_color_16> transparent;  // tRNS of a grey or RGB image
  double gamma = 0.0;                       // a gAMA chunk when above 0
  bool srgb = false;                        // an sRGB chunk, written after any gAMA as it stands
};

// Samples per pixel of a colour type (1 for palette indices).
int PngChannels(int colourType);

std::vector<uint8_t> EncodePng(const PngLayout& layout);

// Samples of a test picture: every sample different from its neighbours, spanning the range of
// `bitDepth` (indices below `paletteSize` for palette images).
std::vector<uint16_t> PngTestSamples(const PngLayout& layout, int paletteSize = 0);
