// ReadPng: PNG files of every colour type, bit depth and interlace through libpng. libpng expands
// low bit depths, swaps 16-bit samples to little-endian, turns tRNS into alpha, orders colour as
// BGR and adds the X byte in the same pass that writes the record's rows. 16-bit grey with alpha
// and 16-bit RGB have no D3DFORMAT and use the private formats.

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ut/image/decoded_image.h"
#include "ut/image/reader_sizes.h"
#include "ut/image/xrgb_row.h"
#include "ut/pixel/private_formats.h"

namespace {

// Deflate's best case: one input byte stands for at most 1032 output bytes.
constexpr uint32_t kDeflateBestRatio = 1032;
constexpr double kScreenGamma = 2.2;

// The formats the reader produces and the channels libpng must deliver for each.
struct PngOutput {
  D3DFORMAT format;
  int channels;
};

constexpr PngOutput kPngOutputs[] = {
    {D3DFMT_L8, 1},       {D3DFMT_A8L8, 2},     {D3DFMT_L16, 1},           {UT_FMT_A16L16, 2},
    {D3DFMT_X8R8G8B8, 4}, {D3DFMT_A8R8G8B8, 4}, {UT_FMT_R16G16B16, 3},     {D3DFMT_A16B16G16R16, 4},
    {D3DFMT_P8, 1},
};

int ExpectedChannels(D3DFORMAT format) {
  for (const PngOutput& o : kPngOutputs) {
    if (o.format == format) return o.channels;
  }
  return 0;
}

// Format changes: samples of 16 bits (other colour types have none), and tRNS turned into alpha.
struct FormatChange {
  D3DFORMAT from;
  D3DFORMAT to;
};

constexpr FormatChange kSixteenBit[] = {
    {D3DFMT_R8G8B8, UT_FMT_R16G16B16},
    {D3DFMT_A8R8G8B8, D3DFMT_A16B16G16R16},
    {D3DFMT_L8, D3DFMT_L16},
    {D3DFMT_A8L8, UT_FMT_A16L16},
};

constexpr FormatChange kWithTransparency[] = {
    {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8},
    {D3DFMT_L8, D3DFMT_A8L8},
    {D3DFMT_L16, UT_FMT_A16L16},
    {UT_FMT_R16G16B16, D3DFMT_A16B16G16R16},
};

// The format `format` becomes, or D3DFMT_UNKNOWN when the table does not change it.
template <size_t N>
D3DFORMAT Promoted(const FormatChange (&changes)[N], D3DFORMAT format) {
  for (const FormatChange& c : changes) {
    if (c.from == format) return c.to;
  }
  return D3DFMT_UNKNOWN;
}

// The bytes not yet handed to libpng.
struct PngCursor {
  const BYTE* next;
  uint32_t left;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromCursor(png_structp png, png_bytep out, size_t count) {
  PngCursor* cursor = static_cast<PngCursor*>(png_get_io_ptr(png));
  if (count > cursor->left) png_error(png, "read error");
  std::memcpy(out, cursor->next, count);
  cursor->next += count;
  cursor->left -= uint32_t(count);
}

// What DecodePng allocates outside the record; freed by ReadPng on every path, including a
// jump out of libpng, so it lives in ReadPng's frame, outside the one that holds the jump point.
struct PngScratch {
  png_bytep* rows = nullptr;   // the record's rows, for png_read_image
  png_bytep rgbRow = nullptr;  // one row as libpng gives it, before it is packed
};

// The 256-entry palette: PLTE colours through the gamma table, tRNS values as alpha, opaque white
// past the PLTE entries.
void BuildPalette(png_structp png, png_infop info, PALETTEENTRY* palette, bool gammaRequested, double fileGamma) {
  png_colorp colours = nullptr;
  int colourCount = 0;
  if (!png_get_valid(png, info, PNG_INFO_PLTE) || !png_get_PLTE(png, info, &colours, &colourCount) || !colours) {
    colourCount = 0;
  }
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  if (!png_get_valid(png, info, PNG_INFO_tRNS) || !png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) || !alpha) {
    alphaCount = 0;
  }

  BYTE table[256];
  if (gammaRequested && fileGamma > 1e-6) {
    const float exponent = 1.0f / (float(kScreenGamma) * float(fileGamma));
    for (int i = 0; i < 256; ++i) {
      table[i] = BYTE(std::floor(std::pow(float(i) * (1.0f / 255.0f), exponent) * 255.0f + 0.5f));
    }
  } else {
    for (int i = 0; i < 256; ++i) table[i] = BYTE(i);
  }
  for (int i = 0; i < 256; ++i) {
    if (i < colourCount) {
      const png_color& c = colours[i];
      palette[i] = {table[c.red], table[c.green], table[c.blue], BYTE(i < alphaCount ? alpha[i] : 255)};
    } else {
      palette[i] = {255, 255, 255, 255};
    }
  }
}

// Everything between the header and the last row. Runs under ReadPng's jump point, so it holds
// nothing that needs destruction: a libpng error leaves it by longjmp.
HRESULT DecodePng(png_structp png, png_infop info, UINT fileSize, DecodedImage& image, PngScratch& scratch) {
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

  D3DFORMAT format;
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: format = D3DFMT_L8; break;
    case PNG_COLOR_TYPE_RGB: format = D3DFMT_R8G8B8; break;
    case PNG_COLOR_TYPE_PALETTE: format = D3DFMT_P8; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: format = D3DFMT_A8L8; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: format = D3DFMT_A8R8G8B8; break;
    default: return E_FAIL;
  }

  // The deflated rows (a filter byte each) must be able to come from the file's bytes.
  if (!BytesCanDescribe(fileSize, (uint64_t{png_get_rowbytes(png, info)} + 1) * height, kDeflateBestRatio)) {
    return E_FAIL;
  }

  if (bitDepth == 16) {
    png_set_swap(png);
    format = Promoted(kSixteenBit, format);
    if (format == D3DFMT_UNKNOWN) return E_FAIL;
  } else if (bitDepth < 8) {
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
  }

  bool gammaRequested = false;
  double fileGamma = 0.0;
  int intent = 0;
  if (png_get_sRGB(png, info, &intent)) {
    png_set_sRGB(png, info, intent);
  } else if (png_get_gAMA(png, info, &fileGamma)) {
    png_set_gamma(png, kScreenGamma, fileGamma);
    gammaRequested = true;
  }

  if (format != D3DFMT_P8 && png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
    if (const D3DFORMAT withAlpha = Promoted(kWithTransparency, format); withAlpha != D3DFMT_UNKNOWN) {
      format = withAlpha;
    }
  }
  // Rows of 8-bit RGB that come in one pass are packed into X8R8G8B8 by one shuffle of ours;
  // libpng's BGR and filler transformations would take two passes over each row.
  const bool packRgb = format == D3DFMT_R8G8B8 && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
  if (!packRgb && (format == D3DFMT_R8G8B8 || format == UT_FMT_R16G16B16 || format == D3DFMT_A8R8G8B8)) {
    png_set_bgr(png);
  }
  if (format == D3DFMT_R8G8B8) {
    if (!packRgb) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    format = D3DFMT_X8R8G8B8;
  }
  // Adam7 files are decoded whole by png_read_image.
  png_set_interlace_handling(png);

  png_read_update_info(png, info);
  if (png_get_channels(png, info) != (packRgb ? 3 : ExpectedChannels(format))) return E_FAIL;
  const size_t rowBytes = packRgb ? size_t{width} * 4 : png_get_rowbytes(png, info);
  if (!CheckedByteCount({rowBytes, height})) return E_FAIL;

  image.format = format;
  image.width = width;
  image.height = height;
  image.depth = 1;
  image.rowPitch = UINT(rowBytes);
  image.slicePitch = 0;
  if (!image.decodePixels) return S_OK;

  BYTE* pixels = image.AllocatePixels(image.rowPitch, height);
  if (!pixels) return E_OUTOFMEMORY;
  if (packRgb) {
    png_bytep rgb = static_cast<png_bytep>(std::malloc(png_get_rowbytes(png, info)));
    if (!rgb) return E_OUTOFMEMORY;
    scratch.rgbRow = rgb;
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, rgb, nullptr);
      PackXrgbRow(rgb, reinterpret_cast<uint32_t*>(pixels + size_t{y} * rowBytes), width, 0xFF);
    }
  } else {
    png_bytep* rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!rows) return E_OUTOFMEMORY;
    scratch.rows = rows;
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + size_t{y} * rowBytes;
    png_read_image(png, rows);
  }

  if (format == D3DFMT_P8) {
    PALETTEENTRY* entries = image.AllocatePalette();
    if (!entries) return E_OUTOFMEMORY;
    BuildPalette(png, info, entries, gammaRequested, fileGamma);
  }
  return S_OK;
}

// The jump point for libpng's errors, in a frame of its own that changes nothing after setjmp.
HRESULT ReadUnderJumpPoint(png_structp png, png_infop info, PngCursor& cursor, UINT fileSize, DecodedImage& image,
                           PngScratch& scratch) {
  if (setjmp(png_jmpbuf(png))) {
    // A libpng error. Pixels already allocated stay in the record; Load frees them.
    return E_FAIL;
  }
  png_set_read_fn(png, &cursor, ReadFromCursor);
  // The chunk CRCs already guard the compressed bytes; zlib's second checksum over the inflated
  // rows would only cost time.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  return DecodePng(png, info, fileSize, image, scratch);
}

}  // namespace

HRESULT DecodedImage::ReadPng(const void* data, UINT size) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if (!bytes || png_sig_cmp(bytes, 0, size) != 0) return E_FAIL;

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!png) return E_OUTOFMEMORY;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return E_OUTOFMEMORY;
  }
  PngCursor cursor = {bytes, size};
  PngScratch scratch;
  const HRESULT result = ReadUnderJumpPoint(png, info, cursor, size, *this, scratch);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(scratch.rows);
  std::free(scratch.rgbRow);
  return result;
}
