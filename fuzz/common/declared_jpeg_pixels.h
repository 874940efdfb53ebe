// The pixel count a JPEG header declares, read by bare libjpeg. The image fuzzers skip inputs
// that declare huge images: a few hundred bytes can declare a 65500 x 65500 progressive JPEG,
// for which libjpeg asks for gigabytes (its whole-image coefficient buffer, which it fills
// even for a description) before it reads a single coefficient.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace fuzz_jpeg {

struct Jump {
  jpeg_error_mgr pub;
  std::jmp_buf buffer;
};

[[noreturn]] inline void JumpOut(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Jump*>(cinfo->err)->buffer, 1); }
inline void Silent(j_common_ptr) {}

// The pixel count a JPEG header declares, read by bare libjpeg; 0 when it is not a JPEG header.
inline uint64_t DeclaredJpegPixels(const uint8_t* data, size_t size) {
  Jump errors;
  jpeg_decompress_struct cinfo = {};
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JumpOut;
  errors.pub.output_message = Silent;
  if (setjmp(errors.buffer)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  const uint64_t pixels = uint64_t{cinfo.image_width} * cinfo.image_height;
  jpeg_destroy_decompress(&cinfo);
  return pixels;
}

}  // namespace fuzz_jpeg
