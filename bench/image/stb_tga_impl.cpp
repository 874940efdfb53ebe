// stb_image (its TGA decoder only) and stb_image_write, compiled once for the TGA benchmark's
// baseline and for writing its files.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
