// The names uttex reads and prints: pixel formats, image file formats, filters and results.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ut.h"

namespace uttex {

// A pixel format by its Direct3D name without the D3DFMT_ prefix or by its block-compression
// name (BC1 = DXT1, BC2 = DXT3, BC3 = DXT5), in any case.
std::optional<D3DFORMAT> ParsePixelFormat(std::string_view name);
// The Direct3D name of a format without the prefix, or its number in hex for one not listed.
std::string PixelFormatName(D3DFORMAT format);
// Every accepted pixel format name, comma separated, for --help: lines of up to 90 columns,
// those after the first indented by `indent` spaces.
std::string PixelFormatNameList(size_t indent);

// The file format an output path's extension names (.bmp .dib .dds .hdr .jpg .jpeg .pfm .png).
std::optional<UtImageFileFormat> FileFormatFromPath(std::string_view path);
const char* FileFormatName(UtImageFileFormat format);

const char* ResourceTypeName(D3DRESOURCETYPE type);

// none, point, linear, triangle, box.
std::optional<DWORD> ParseFilter(std::string_view name);

// The symbolic name of a result ("D3DERR_INVALIDCALL"), or its value in hex.
std::string ResultName(HRESULT hr);

}  // namespace uttex
