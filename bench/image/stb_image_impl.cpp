// stb_image and stb_image_write, compiled once for the loading benchmarks: the second opinion
// on BMP, PNG, PPM and Radiance files, and the writer of the Radiance file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_HDR
#define STBI_ONLY_PNM
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
