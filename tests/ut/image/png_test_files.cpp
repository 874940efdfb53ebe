/*
 * Builds PNG files in memory for the reader's tests. PackRow packs each row of 16-bit samples as
 * the file stores them, and EncodePng passes those rows, with any PLTE, tRNS, gAMA and sRGB chunks
 * the layout asks for, to libpng's writer, whose output Append collects into a vector.
 * PngTestSamples supplies scattered samples within the range a bit depth or palette allows. An
 * sRGB chunk beside a gAMA chunk is spliced into the written bytes afterwards, which requires gAMA
 * to follow IHDR directly.
 */
#include "tests/ut/image/png_test_files.h"

#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>

// Palette and any unknown type fall to 1, since an index is one sample.
int PngChannels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

namespace {

// The libpng write callback: the io pointer is the output vector EncodePng registers, and each
// call appends its bytes to it.
void Append(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Nothing is buffered here, so there is nothing to flush.
void Flush(png_structp) {}

// One row of samples packed as the file stores them: big-endian 16-bit, or several samples a
// byte with the first in the most significant bits.
std::vector<uint8_t> PackRow(const uint16_t* samples, size_t count, int bitDepth) {
  std::vector<uint8_t> row;
  if (bitDepth == 16) {
    for (size_t i = 0; i < count; ++i) {
      row.push_back(uint8_t(samples[i] >> 8));
      row.push_back(uint8_t(samples[i]));
    }
  } else {
    row.assign((count * bitDepth + 7) / 8, 0);
    for (size_t i = 0; i < count; ++i) {
      const size_t bit = i * bitDepth;
      // Each sample must fit in bitDepth bits or it spills into the next one; at depth 2, sample 1
      // starts at bit 2 and is shifted by 8 - 2 - 2 = 4.
      row[bit / 8] |= uint8_t(samples[i] << (8 - bitDepth - bit % 8));
    }
  }
  return row;
}

}  // namespace

std::vector<uint8_t> EncodePng(const PngLayout& s) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const int channels = PngChannels(s.colourType);
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 0; y < s.height; ++y) {
    rows.push_back(PackRow(&s.samples[size_t(y) * s.width * channels], size_t(s.width) * channels, s.bitDepth));
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  // libpng errors jump back here; the structs are freed and the failure becomes an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the test file");
  }
  png_set_write_fn(png, &out, Append, Flush);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colourType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
  if (!s.paletteAlpha.empty()) {
    png_set_tRNS(png, info, s.paletteAlpha.data(), int(s.paletteAlpha.size()), nullptr);
  } else if (s.transparent) {
    png_color_16 colour = *s.transparent;
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  if (s.gamma > 0) png_set_gAMA(png, info, s.gamma);
  // libpng writes sRGB itself only when there is no gAMA; the pair is handled after writing.
  if (s.srgb && s.gamma <= 0) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // libpng's writer refuses an sRGB chunk beside a gAMA that does not match it; such files
  // exist, so the chunk goes in by hand, right after gAMA (before PLTE, where it belongs).
  if (s.srgb && s.gamma > 0) {
    // IHDR takes 25 bytes (4 length, 4 type, 13 data, 4 CRC), so gAMA starts at 33 and the sRGB
    // chunk goes in 16 bytes later.
    const size_t gama = 8 + 25;  // signature, IHDR
    const size_t at = gama + 4 + 4 + 4 + 4;  // past gAMA's length, type, value and CRC
    // Length 1 as big-endian, then the type and one intent byte; the CRC covers type and data, 5
    // bytes.
    std::vector<uint8_t> chunk = {0, 0, 0, 1, 's', 'R', 'G', 'B', PNG_sRGB_INTENT_PERCEPTUAL};
    const uint32_t crc = uint32_t(crc32(0, &chunk[4], 5));
    for (int i = 0; i < 4; ++i) chunk.push_back(uint8_t(crc >> (24 - 8 * i)));
    if (std::memcmp(&out[gama + 4], "gAMA", 4) != 0) throw std::runtime_error("gAMA is not after IHDR");
    out.insert(out.begin() + at, chunk.begin(), chunk.end());
  }
  return out;
}

std::vector<uint16_t> PngTestSamples(const PngLayout& s, int paletteSize) {
  const int channels = PngChannels(s.colourType);
  const uint32_t range = paletteSize > 0 ? uint32_t(paletteSize) : 1u << s.bitDepth;
  std::vector<uint16_t> samples;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const uint32_t v = uint32_t(x) * 40503u + uint32_t(y) * 9973u + uint32_t(c) * 21011u + 7u;
        // The index mix is hashed and reduced into range: at (0, 0) channel 0, v is 7, 7 x
        // 2654435761 wraps to 1401181143, shifting right by 7 gives 10946727, and at depth 8 that
        // is 167.
        samples.push_back(uint16_t((v * 2654435761u >> 7) % range));
      }
    }
  }
  return samples;
}
