// ReadJpeg: baseline and progressive JPEG through libjpeg's decompression API. One-component
// files become D3DFMT_L8, three-component files D3DFMT_X8R8G8B8; others (CMYK, YCCK) are refused.

#include <bit>
#include <cstdint>

#include "ut/image/decoded_image.h"
#include "ut/image/jpeg_errors.h"
#include "ut/image/jpeg_source.h"
#include "ut/image/pixel_destination.h"
#include "ut/image/reader_sizes.h"
#include "ut/image/xrgb_row.h"
#include "ut/math/mmx_test.h"

namespace {

// Everything between the header and the last row. Runs under ReadJpeg's jump point, so it
// holds nothing that needs destruction: a libjpeg error leaves it by longjmp.
HRESULT Decompress(j_decompress_ptr cinfo, DecodedImage& image) {
  jpeg_read_header(cinfo, TRUE);
  // The accurate inverse DCT is slow without MMX; the fast integer one is good enough there.
  if (!IsMmxAvailable()) cinfo->dct_method = JDCT_IFAST;

  // libjpeg-turbo can write colour rows four bytes a pixel in B, G, R, X order, which in memory
  // is an X8R8G8B8 pixel apart from the X byte, whose value the library leaves open: one pass
  // that sets it to 0 takes the place of the packing of R, G, B rows. A library without the
  // extended colour spaces gives R, G, B rows, packed on the way.
  bool xrgbFromLibjpeg = false;
#if defined(JCS_EXTENSIONS)
  static_assert(std::endian::native == std::endian::little);
  if (cinfo->out_color_space == JCS_RGB) {
    cinfo->out_color_space = JCS_EXT_BGRX;
    xrgbFromLibjpeg = true;
  }
#endif

  // The output size is known before jpeg_start_decompress, which may allocate a whole-image
  // coefficient buffer for progressive files: refuse what could never be stored first.
  jpeg_calc_output_dimensions(cinfo);
  D3DFORMAT format;
  UINT bytesPerPixel;
  switch (cinfo->output_components) {
    case 1: format = D3DFMT_L8; bytesPerPixel = 1; break;
    case 3: format = D3DFMT_X8R8G8B8; bytesPerPixel = 4; break;
    case 4:
      if (!xrgbFromLibjpeg) return E_FAIL;
      format = D3DFMT_X8R8G8B8;
      bytesPerPixel = 4;
      break;
    default: return E_FAIL;
  }
  const UINT width = cinfo->output_width;
  const UINT height = cinfo->output_height;
  if (!CheckedByteCount({width, bytesPerPixel, height})) return E_FAIL;

  jpeg_start_decompress(cinfo);
  image.format = format;
  image.width = cinfo->output_width;
  image.height = cinfo->output_height;
  image.depth = 1;
  image.rowPitch = image.width * bytesPerPixel;
  image.slicePitch = 0;
  if (!image.decodePixels) return S_OK;

  // The caller's memory when it offers some (the level of a texture of this very format and
  // size, say); otherwise pixels of the record's own.
  UINT rowPitch = image.rowPitch;
  BYTE* pixels = image.destination ? image.destination->Offer(image, &rowPitch) : nullptr;
  const bool offered = pixels != nullptr;
  if (offered) {
    image.pixels = pixels;
    image.ownsPixels = FALSE;
    image.rowPitch = rowPitch;
  } else {
    pixels = image.AllocatePixels(image.rowPitch, image.height);
    if (!pixels) return E_OUTOFMEMORY;
  }

  // Colour rows come through a row of the decoder's own that stays in the cache. Its start is
  // kept off 16-byte alignment on purpose: libjpeg-turbo writes aligned rows with stores that
  // bypass the cache, which would send the row to memory only to read it back at once.
  const UINT sampleBytes = image.width * UINT(cinfo->output_components);
  BYTE* sampleRow = nullptr;
  if (format == D3DFMT_X8R8G8B8) {
    BYTE* block = static_cast<BYTE*>((*cinfo->mem->alloc_large)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, size_t{sampleBytes} + 32));
    if (!block) return E_OUTOFMEMORY;
    sampleRow = block + (16 - reinterpret_cast<uintptr_t>(block) % 16) + 4;
  }
  // Rows of the record's own are streamed to memory: that measured faster both for Load alone
  // and for a texture resampled from the record. A destination level is read again at once
  // (for the level below it) and keeps its rows in the cache, which measured faster there.
  const auto storeXrgb = offered ? CopyXrgbZeroX : StreamXrgbZeroX;
  while (cinfo->output_scanline < cinfo->output_height) {
    BYTE* row = pixels + size_t{cinfo->output_scanline} * rowPitch;
    // Grey rows are already in their final layout and go straight to the image.
    JSAMPROW target = sampleRow ? sampleRow : row;
    // A source in memory never suspends; no row at all would mean no progress.
    if (jpeg_read_scanlines(cinfo, &target, 1) != 1) return E_FAIL;
    if (sampleRow) {
      uint32_t* xrgb = reinterpret_cast<uint32_t*>(row);
      if (xrgbFromLibjpeg)
        storeXrgb(reinterpret_cast<const uint32_t*>(sampleRow), xrgb, image.width);
      else
        PackXrgbRow(sampleRow, xrgb, image.width, 0);
    }
    if (offered) image.destination->RowsDecoded(cinfo->output_scanline);
  }
  jpeg_finish_decompress(cinfo);
  return S_OK;
}

}  // namespace

HRESULT DecodedImage::ReadJpeg(const void* data, UINT size) {
  if (!data || size == 0) return E_FAIL;
  JpegErrorManager errors;
  jpeg_decompress_struct cinfo = {};
  cinfo.err = InitJpegErrorManager(&errors);
  if (setjmp(errors.jump)) {
    // A libjpeg error. Pixels already allocated stay in the record; Load frees them.
    jpeg_destroy_decompress(&cinfo);
    return E_FAIL;
  }
  jpeg_create_decompress(&cinfo);
  InstallJpegMemorySource(&cinfo, data, size);
  const HRESULT result = Decompress(&cinfo, *this);
  jpeg_destroy_decompress(&cinfo);
  return result;
}
