/*
 * Builds TGA files as byte vectors for tests. BuildTga joins a header, a generated image ID,
 * colour-map bytes and pixel bytes. StoreInOrder reorders a top-first, left-to-right image into
 * the order a given descriptor stores it. RunLengthEncode then turns those stored pixels into run
 * and raw packets, which can be passed to BuildTga as its pixel data.
 */
#include "tga_test_files.h"

#include <cstring>

std::vector<uint8_t> BuildTga(const TgaLayout& s, const std::vector<uint8_t>& colourMap,
                              const std::vector<uint8_t>& pixelData) {
  // 16-bit fields are written low byte first and cut to 16 bits; the four zero bytes are the x and
  // y origins.
  std::vector<uint8_t> file = {s.idLength,
                               s.colourMapType,
                               s.imageType,
                               uint8_t(s.firstEntry),
                               uint8_t(s.firstEntry >> 8),
                               uint8_t(s.mapLength),
                               uint8_t(s.mapLength >> 8),
                               s.entryBits,
                               0,
                               0,
                               0,
                               0,
                               uint8_t(s.width),
                               uint8_t(s.width >> 8),
                               uint8_t(s.height),
                               uint8_t(s.height >> 8),
                               s.pixelBits,
                               s.descriptor};
  // ID bytes cycle through 'a' to 'z', so an idLength of 28 gives a…z, a, b.
  for (unsigned i = 0; i < s.idLength; ++i) file.push_back(uint8_t('a' + i % 26));
  file.insert(file.end(), colourMap.begin(), colourMap.end());
  file.insert(file.end(), pixelData.begin(), pixelData.end());
  return file;
}

std::vector<uint8_t> StoreInOrder(const std::vector<uint8_t>& image, unsigned width,
                                  unsigned height, unsigned bpp, uint8_t descriptor) {
  std::vector<uint8_t> stored(image.size());
  const bool topFirst = descriptor & 0x20, rightToLeft = descriptor & 0x10;
  size_t at = 0;
  for (unsigned r = 0; r < height; ++r) {
    // With bit 0x20 clear the bottom row is stored first: for height 3, r = 0 reads y = 2.
    const unsigned y = topFirst ? r : height - 1 - r;
    for (unsigned c = 0; c < width; ++c, at += bpp) {
      const unsigned x = rightToLeft ? width - 1 - c : c;
      std::memcpy(&stored[at], &image[(size_t(y) * width + x) * bpp], bpp);
    }
  }
  return stored;
}

std::vector<uint8_t> RunLengthEncode(const std::vector<uint8_t>& stored, unsigned width,
                                     unsigned bpp, bool acrossRows) {
  std::vector<uint8_t> out;
  const size_t count = stored.size() / bpp;
  auto same = [&](size_t a, size_t b) {
    return std::memcmp(&stored[a * bpp], &stored[b * bpp], bpp) == 0;
  };
  size_t i = 0;
  while (i < count) {
    // The packet may not pass the end of the row unless packets cross rows.
    const size_t limit = acrossRows ? count : (i / width + 1) * width;
    size_t n = 1;
    if (i + 1 < limit && same(i, i + 1)) {
      while (i + n < limit && n < 128 && same(i, i + n)) ++n;
      // A run of 3 gives the header 0x82, followed by one pixel.
      out.push_back(uint8_t(0x80 | (n - 1)));
      out.insert(out.end(), &stored[i * bpp], &stored[i * bpp] + bpp);
    } else {
      while (i + n < limit && n < 128 && !(i + n + 1 < limit && same(i + n, i + n + 1))) ++n;
      out.push_back(uint8_t(n - 1));
      out.insert(out.end(), &stored[i * bpp], &stored[(i + n) * bpp]);
    }
    i += n;
  }
  return out;
}
