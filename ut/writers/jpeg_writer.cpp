// JPEG files through libjpeg's compressor with its default settings, from X8R8G8B8 rows: given
// as they are where libjpeg takes blue, green, red and an unused byte (libjpeg-turbo's
// extended colour spaces, converted exactly as RGB is), else turned into red, green, blue bytes. The destination manager hands full 4096-byte buffers to the
// stream; a failed write ends the compression through the error manager.
#include <csetjmp>
#include <memory>
#include <new>

#include "ut/image/jpeg_errors.h"

#include <jerror.h>

#include "ut/writers/image_writers.h"

namespace {

constexpr size_t kDestinationBytes = 4096;

struct JpegMemoryDestination {
  jpeg_destination_mgr pub;
  ImageOutputStream* stream;
  JOCTET* buffer;
};

JpegMemoryDestination* DestinationOf(j_compress_ptr cinfo) {
  return reinterpret_cast<JpegMemoryDestination*>(cinfo->dest);
}

void InitDestination(j_compress_ptr cinfo) {
  JpegMemoryDestination* destination = DestinationOf(cinfo);
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = kDestinationBytes;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  JpegMemoryDestination* destination = DestinationOf(cinfo);
  if (FAILED(destination->stream->Write(destination->buffer, kDestinationBytes))) {
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = kDestinationBytes;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  JpegMemoryDestination* destination = DestinationOf(cinfo);
  const size_t used = kDestinationBytes - destination->pub.free_in_buffer;
  if (used > 0 && FAILED(destination->stream->Write(destination->buffer, used))) {
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
}

// The part of the work that may jump back: nothing here owns memory of its own (the row and
// the destination buffer belong to the caller).
HRESULT Compress(const DecodedImage& image, jpeg_compress_struct* cinfo, JpegErrorManager* errors,
                 JpegMemoryDestination* destination, JSAMPLE* row) {
  if (setjmp(errors->jump)) return E_FAIL;
  jpeg_create_compress(cinfo);
#ifdef JCS_EXTENSIONS
  constexpr bool kRowsAsStored = true;
  cinfo->in_color_space = JCS_EXT_BGRX;
#else
  constexpr bool kRowsAsStored = false;
  cinfo->in_color_space = JCS_RGB;
#endif
  jpeg_set_defaults(cinfo);
  cinfo->input_gamma = 2.2;
  cinfo->image_width = image.width;
  cinfo->image_height = image.height;
  cinfo->input_components = kRowsAsStored ? 4 : 3;
  destination->pub.init_destination = InitDestination;
  destination->pub.empty_output_buffer = EmptyOutputBuffer;
  destination->pub.term_destination = TermDestination;
  cinfo->dest = &destination->pub;
  jpeg_start_compress(cinfo, TRUE);
  for (UINT y = 0; y < image.height; ++y) {
    const BYTE* source = BoxRow(image, y, 4);
    if (kRowsAsStored) {
      JSAMPROW rows[1] = {const_cast<JSAMPROW>(source)};  // only read
      jpeg_write_scanlines(cinfo, rows, 1);
      continue;
    }
    for (UINT x = 0; x < image.width; ++x) {
      // X8R8G8B8 is stored blue, green, red, unused.
      row[x * 3 + 0] = source[x * 4 + 2];
      row[x * 3 + 1] = source[x * 4 + 1];
      row[x * 3 + 2] = source[x * 4 + 0];
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(cinfo, rows, 1);
  }
  jpeg_finish_compress(cinfo);
  return S_OK;
}

}  // namespace

HRESULT WriteJpeg(const DecodedImage& image, ImageOutputStream& stream) {
  if (image.format != D3DFMT_X8R8G8B8) return E_FAIL;
  std::unique_ptr<JSAMPLE[]> row(new (std::nothrow) JSAMPLE[size_t{image.width} * 3]);
  std::unique_ptr<JOCTET[]> buffer(new (std::nothrow) JOCTET[kDestinationBytes]);
  if (!row || !buffer) return E_OUTOFMEMORY;

  JpegErrorManager errors;
  jpeg_compress_struct cinfo = {};
  cinfo.err = InitJpegErrorManager(&errors);
  JpegMemoryDestination destination = {};
  destination.stream = &stream;
  destination.buffer = buffer.get();
  const HRESULT hr = Compress(image, &cinfo, &errors, &destination, row.get());
  jpeg_destroy_compress(&cinfo);
  // A failed write jumps out like any error of the library; the stream knows which it was.
  if (FAILED(stream.status())) return stream.status();
  return hr;
}
