// stb_image_write, an independent TGA encoder whose files the reader is checked against.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
