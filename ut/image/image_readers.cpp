#include "ut/image/image_readers.h"

namespace {

// Load's order of trial, which is not the order of UtImageFileFormat: BMP, PPM, DDS, JPEG,
// PNG, PFM, HDR, TGA, DIB. A reader joins this table at its place in that order.
const ImageReader kImageReaders[] = {
    {UT_IFF_BMP, "BMP",
     [](DecodedImage& image, const void* data, UINT size) { return image.ReadBmp(data, size); }},
    {UT_IFF_PPM, "PPM",
     [](DecodedImage& image, const void* data, UINT size) { return image.ReadPpm(data, size); }},
    {UT_IFF_DDS, "DDS",
     [](DecodedImage& image, const void* data, UINT size) { return image.ReadDds(data, size); }},
    {UT_IFF_JPG, "JPEG",
     [](DecodedImage& image, const void* data, UINT size) { return image.ReadJpeg(data, size); }},
    {UT_IFF_PNG, "PNG",
     [](DecodedImage& image, const void* data, UINT size) { return image.ReadPng(data, size); }},
    {UT_IFF_PFM, "PFM",
     [](DecodedImage& image, const void* data, UINT size) { return image.ReadPfm(data, size); }},
    {UT_IFF_HDR, "HDR",
     [](DecodedImage& image, const void* data, UINT size) { return image.ReadHdr(data, size); }},
    {UT_IFF_TGA, "TGA",
     [](DecodedImage& image, const void* data, UINT size) { return image.ReadTga(data, size); }},
    {UT_IFF_DIB, "DIB",
     [](DecodedImage& image, const void* data, UINT size) { return image.ReadDib(data, size); }},
};

std::span<const ImageReader> g_testReaders;

}  // namespace

std::span<const ImageReader> GetImageReaders() {
  if (!g_testReaders.empty()) return g_testReaders;
  return kImageReaders;
}

std::span<const ImageReader> SetImageReadersForTest(std::span<const ImageReader> readers) {
  const std::span<const ImageReader> previous = GetImageReaders();
  g_testReaders = readers;
  return previous;
}
