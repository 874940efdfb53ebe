// The file writers. Each takes the top record of a chain already in a format it stores and
// emits the file through the stream; only WriteDds writes more than the top record. Rows are
// taken from the record's box. S_OK; E_FAIL for a format the writer doesn't store, a failed
// write to a file or an error of libjpeg or libpng; E_OUTOFMEMORY when memory (a buffer that
// must grow included) runs out.
#pragma once

#include "ut/image/decoded_image.h"
#include "ut/writers/image_output_stream.h"

// BMP with its 14-byte file header when `fileHeader`, else a bare DIB.
HRESULT WriteBmp(const DecodedImage& image, ImageOutputStream& stream, bool fileHeader);
HRESULT WriteJpeg(const DecodedImage& image, ImageOutputStream& stream);
HRESULT WritePng(const DecodedImage& image, ImageOutputStream& stream);
HRESULT WriteDds(const DecodedImage& image, ImageOutputStream& stream);
HRESULT WritePfm(const DecodedImage& image, ImageOutputStream& stream);
HRESULT WriteHdr(const DecodedImage& image, ImageOutputStream& stream);

// The first byte of `row` of the box's front slice, for formats of whole bytes per pixel.
inline const BYTE* BoxRow(const DecodedImage& image, UINT row, UINT bytesPerPixel) {
  return static_cast<const BYTE*>(image.pixels) + size_t{image.box.Front} * image.slicePitch +
         size_t{image.box.Top + row} * image.rowPitch + size_t{image.box.Left} * bytesPerPixel;
}

// Little-endian stores into a header being built.
inline void PutLe16(BYTE* at, uint32_t value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}
inline void PutLe32(BYTE* at, uint32_t value) {
  PutLe16(at, value);
  PutLe16(at + 2, value >> 16);
}
