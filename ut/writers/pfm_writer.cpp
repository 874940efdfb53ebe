// PFM files: "PF" (colour) or "Pf" (grey), the size, a negative scale for little-endian
// floats, then the rows bottom-up.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "ut/writers/image_writers.h"

HRESULT WritePfm(const DecodedImage& image, ImageOutputStream& stream) {
  const bool colour = image.format == D3DFMT_A32B32G32R32F;
  if (!colour && image.format != D3DFMT_R32F) return E_FAIL;
  // Sized for three floats per pixel. Only colour rows use it; grey rows go to the stream straight
  // from the image.
  std::unique_ptr<float[]> row(new (std::nothrow) float[size_t{image.width} * 3]);
  if (!row) return E_OUTOFMEMORY;

  char header[64];
  // The -1.000000 scale marks the floats as little-endian.
  const int length = std::snprintf(header, sizeof header, "%s\n%u %u\n-1.000000\n", colour ? "PF" : "Pf",
                                   image.width, image.height);
  if (FAILED(stream.Write(header, static_cast<size_t>(length)))) return stream.status();

  // Counts down from height - 1 to 0, so the bottom row is written first. With a height of 0, no
  // row is written.
  for (UINT y = image.height; y-- > 0;) {
    if (colour) {
      const BYTE* source = BoxRow(image, y, 16);
      for (UINT x = 0; x < image.width; ++x) {
        // Each 16-byte pixel keeps its first three floats; the fourth is dropped.
        std::memcpy(&row[size_t{x} * 3], source + size_t{x} * 16, 12);  // red, green, blue
      }
      if (FAILED(stream.Write(row.get(), size_t{image.width} * 12))) return stream.status();
    } else if (FAILED(stream.Write(BoxRow(image, y, 4), size_t{image.width} * 4))) {
      return stream.status();
    }
  }
  return S_OK;
}
