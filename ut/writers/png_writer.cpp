// PNG files through libpng: 8-bit RGB rows from X8R8G8B8, no interlace, default compression
// and filters, and a gAMA chunk of 1/2.2 (the gamma of ordinary display-referred pixels, which
// readers leave uncorrected). A failed write ends the writer through libpng's error path.
#include <png.h>

#include <csetjmp>
#include <memory>
#include <new>

#include "ut/writers/image_writers.h"

namespace {

[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* stream = static_cast<ImageOutputStream*>(png_get_io_ptr(png));
  if (FAILED(stream->Write(data, length))) png_error(png, "write failed");
}

void PngFlush(png_structp) {}

// The part of the work that may jump back; it owns nothing.
HRESULT Compress(const DecodedImage& image, png_structp png, png_infop info, ImageOutputStream& stream,
                 png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return E_FAIL;
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_gAMA(png, info, 1.0 / 2.2);
  png_set_write_fn(png, &stream, PngWrite, PngFlush);
  png_write_info(png, info);
  for (UINT y = 0; y < image.height; ++y) {
    const BYTE* source = BoxRow(image, y, 4);
    for (UINT x = 0; x < image.width; ++x) {
      // X8R8G8B8 is stored blue, green, red, unused.
      row[x * 3 + 0] = source[x * 4 + 2];
      row[x * 3 + 1] = source[x * 4 + 1];
      row[x * 3 + 2] = source[x * 4 + 0];
    }
    png_write_rows(png, &row, 1);
  }
  png_write_end(png, info);
  return S_OK;
}

}  // namespace

HRESULT WritePng(const DecodedImage& image, ImageOutputStream& stream) {
  if (image.format != D3DFMT_X8R8G8B8) return E_FAIL;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return E_OUTOFMEMORY;
  png_infop info = png_create_info_struct(png);
  std::unique_ptr<png_byte[]> row(new (std::nothrow) png_byte[size_t{image.width} * 3]);
  HRESULT hr = E_OUTOFMEMORY;
  if (info && row) hr = Compress(image, png, info, stream, row.get());
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // A failed write jumps out like any error of the library; the stream knows which it was.
  if (FAILED(stream.status())) return stream.status();
  return hr;
}
