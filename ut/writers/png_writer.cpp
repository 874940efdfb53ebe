// PNG files through libpng: 8-bit RGB rows from X8R8G8B8 (handed over as they are stored:
// libpng swaps blue and red and drops the unused byte itself), no interlace, default compression
// and filters, and a gAMA chunk of 1/2.2 (the gamma of ordinary display-referred pixels, which
// readers leave uncorrected). A failed write ends the writer through libpng's error path.
#include <png.h>

#include <csetjmp>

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
HRESULT Compress(const DecodedImage& image, png_structp png, png_infop info, ImageOutputStream& stream) {
  if (setjmp(png_jmpbuf(png))) return E_FAIL;
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_gAMA(png, info, 1.0 / 2.2);
  png_set_write_fn(png, &stream, PngWrite, PngFlush);
  png_write_info(png, info);
  // X8R8G8B8 is stored blue, green, red, unused.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (UINT y = 0; y < image.height; ++y) {
    png_bytep source = const_cast<png_bytep>(BoxRow(image, y, 4));  // only read
    png_write_rows(png, &source, 1);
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
  HRESULT hr = E_OUTOFMEMORY;
  if (info) hr = Compress(image, png, info, stream);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // A failed write jumps out like any error of the library; the stream knows which it was.
  if (FAILED(stream.status())) return stream.status();
  return hr;
}
