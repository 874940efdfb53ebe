// stb_image, the independent decoder the readers' pixels are compared with (its writer is
// compiled in stb_image_write_impl.cpp).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_HDR
#define STBI_ONLY_PNM
#include <stb/stb_image.h>
