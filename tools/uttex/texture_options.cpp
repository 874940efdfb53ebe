/*
 * Reads the options of the texture-making commands into ConvertOptions and FilterOptions, and
 * parses the numbers, sizes, colour keys and level counts they take. It also reads back the top
 * level's format and size from a texture. ParseTextureOption reads one option per call. Apply then
 * turns the collected filters into the ConvertOptions fields, and it needs every option read first
 * because the flags go into both filters.
 */
#include "texture_options.h"

#include <charconv>

#include "names.h"

namespace uttex {

void FilterOptions::Apply(ConvertOptions* o) const {
  // With nothing given, o keeps whatever filter values it already holds.
  if (!filter && !mip_filter && flags == 0) return;  // the library's defaults
  // Once any filter option is given, a missing one takes the default named here. For example,
  // --dither alone gives TRIANGLE|DITHER and BOX|DITHER.
  o->filter = filter.value_or(UT_FILTER_TRIANGLE) | flags;
  o->mip_filter = mip_filter.value_or(UT_FILTER_BOX) | flags;
}

bool ParseUnsigned(const std::string& text, UINT* value, int base) {
  unsigned parsed = 0;
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, parsed, base);
  // A sign, a 0x prefix, trailing text such as "12a", and values too large for unsigned all fail
  // here.
  if (error != std::errc() || last != end || text.empty()) return false;
  *value = parsed;
  return true;
}

namespace {

// WxH, each side from 1 to 16384.
bool ParseSize(const std::string& text, UINT* width, UINT* height) {
  // Only a lowercase x separates the sides. In "64x64x2" the height text is "64x2", which fails.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  UINT w = 0, h = 0;
  if (!ParseUnsigned(text.substr(0, x), &w) || !ParseUnsigned(text.substr(x + 1), &h)) return false;
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
  *width = w, *height = h;
  return true;
}

// Eight hex digits, AARRGGBB, with or without 0x.
bool ParseColorKey(std::string text, D3DCOLOR* key) {
  // The prefix is stripped only from exactly ten characters, so "0xFF" keeps four characters and
  // fails the length check.
  if (text.size() == 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
  UINT value = 0;
  if (text.size() != 8 || !ParseUnsigned(text, &value, 16)) return false;
  *key = value;
  return true;
}

bool ParseMips(const std::string& text, UINT* mips) {
  UINT value = 0;
  // 0 is accepted as a count.
  if (!ParseUnsigned(text, &value) || value > kMaxMips) return false;
  *mips = value;
  return true;
}

}  // namespace

// The options of every command that makes a texture: --format, --mips, --filter, --mip-filter,
// --dither, --diffusion, --mirror, --size and --color-key, and those of the image kind
// (image_kinds.h). False when the next argument is none.
bool ParseTextureOption(CommandLine& args, ConvertOptions* options, FilterOptions* filters) {
  ConvertOptions& o = *options;
  std::string value;
  // A bad value is reported through BadValue, yet the option still counts as read and the function
  // returns true.
  if (args.Option("--format", &value)) {
    if (auto format = ParsePixelFormat(value))
      o.format = *format;
    else
      args.BadValue("--format", value, "a pixel format such as A8R8G8B8 or BC3; see --help");
  } else if (args.Option("--mips", &value)) {
    if (!ParseMips(value, &o.mips)) args.BadValue("--mips", value, "a count from 0 to 32");
  } else if (args.Option("--filter", &value)) {
    if (auto filter = ParseFilter(value))
      filters->filter = *filter;
    else
      args.BadValue("--filter", value, "none, point, linear, triangle or box");
  } else if (args.Option("--mip-filter", &value)) {
    if (auto filter = ParseFilter(value))
      filters->mip_filter = *filter;
    else
      args.BadValue("--mip-filter", value, "none, point, linear, triangle or box");
  } else if (args.Flag("--dither")) {
    filters->flags |= UT_FILTER_DITHER;
  } else if (args.Flag("--diffusion")) {
    filters->flags |= UT_FILTER_DITHER_DIFFUSION;
  } else if (args.Flag("--mirror")) {
    filters->flags |= UT_FILTER_MIRROR;
  } else if (args.Option("--size", &value)) {
    if (!ParseSize(value, &o.width, &o.height))
      args.BadValue("--size", value, "WIDTHxHEIGHT, each from 1 to 16384");
  } else if (args.Option("--color-key", &value)) {
    if (!ParseColorKey(value, &o.color_key))
      args.BadValue("--color-key", value, "AARRGGBB in hex, such as FFFF00FF");
  } else if (ParseImageKindOption(args, &o.kinds)) {
  } else {
    return false;
  }
  return true;
}

void TopLevel(IDirect3DBaseTexture9* texture, D3DFORMAT* format, UINT* width, UINT* height) {
  // Any type that is neither cube nor volume is read as a 2D texture.
  switch (texture->GetType()) {
    case D3DRTYPE_CUBETEXTURE: {
      D3DSURFACE_DESC desc = {};
      static_cast<IDirect3DCubeTexture9*>(texture)->GetLevelDesc(0, &desc);
      *format = desc.Format, *width = desc.Width, *height = desc.Height;
      break;
    }
    case D3DRTYPE_VOLUMETEXTURE: {
      D3DVOLUME_DESC desc = {};
      static_cast<IDirect3DVolumeTexture9*>(texture)->GetLevelDesc(0, &desc);
      *format = desc.Format, *width = desc.Width, *height = desc.Height;
      break;
    }
    default: {
      D3DSURFACE_DESC desc = {};
      static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(0, &desc);
      *format = desc.Format, *width = desc.Width, *height = desc.Height;
      break;
    }
  }
}

}  // namespace uttex
