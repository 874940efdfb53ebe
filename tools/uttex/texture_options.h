// What the commands that make a texture share: the options of its format, size, levels,
// filters and colour key, how they are read, and the checks of what was made.
#pragma once

#include <optional>
#include <string>

#include "command_line.h"
#include "device.h"
#include "image_kinds.h"

namespace uttex {

struct ConvertOptions {
  std::string input;
  UtImageFileFormat file_format = UT_IFF_DDS;
  D3DFORMAT format = D3DFMT_UNKNOWN;  // the file's
  UINT mips = 0;                      // the full chain
  DWORD filter = UT_DEFAULT;
  DWORD mip_filter = UT_DEFAULT;
  UINT width = UT_DEFAULT_NONPOW2;  // the file's
  UINT height = UT_DEFAULT_NONPOW2;
  D3DCOLOR color_key = 0;
  enum class Pow2 { kKeep, kUp, kDown, kNearest } pow2 = Pow2::kKeep;
  UINT max_size = 0;          // 0: no limit
  std::optional<UINT> level;  // what a file format of one image stores
  std::optional<D3DCUBEMAP_FACES> face;
  ImageKindOptions kinds;  // --type, --premultiply, --alpha-coverage, --exact
};

// The filters as the options name them: --filter and --mip-filter, with --dither or
// --diffusion and --mirror added to both.
struct FilterOptions {
  std::optional<DWORD> filter;
  std::optional<DWORD> mip_filter;
  DWORD flags = 0;

  void Apply(ConvertOptions* o) const;
};

struct FaceName {
  const char* name;
  D3DCUBEMAP_FACES face;
};

inline constexpr FaceName kFaces[] = {
    {"+x", D3DCUBEMAP_FACE_POSITIVE_X}, {"-x", D3DCUBEMAP_FACE_NEGATIVE_X},
    {"+y", D3DCUBEMAP_FACE_POSITIVE_Y}, {"-y", D3DCUBEMAP_FACE_NEGATIVE_Y},
    {"+z", D3DCUBEMAP_FACE_POSITIVE_Z}, {"-z", D3DCUBEMAP_FACE_NEGATIVE_Z},
};

inline constexpr UINT kMaxMips = 32;

bool ParseUnsigned(const std::string& text, UINT* value, int base = 10);
bool ParseTextureOption(CommandLine& args, ConvertOptions* options, FilterOptions* filters);

// The format and size of the top level the texture was made with.
void TopLevel(IDirect3DBaseTexture9* texture, D3DFORMAT* format, UINT* width, UINT* height);

}  // namespace uttex
