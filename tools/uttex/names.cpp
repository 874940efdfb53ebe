/*
 * Maps between command-line text and the library's enumerations: pixel format names
 * (case-insensitive, with an optional D3DFMT_ prefix and BC aliases), output file extensions and
 * filter names. In the other direction it gives display names for pixel formats, file formats,
 * resource types and result codes. Every lookup is a linear scan of a constant table, and the
 * first match wins. The display functions fall back to hex or "?" for values not in their tables.
 * The same tables also feed the wrapped format list in the usage text.
 */
#include "names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace uttex {
namespace {

struct FormatName {
  const char* name;
  D3DFORMAT format;
};

// The formats a texture can have; the depth, index and vertex formats are left out.
constexpr FormatName kFormats[] = {
    {"R8G8B8", D3DFMT_R8G8B8},
    {"A8R8G8B8", D3DFMT_A8R8G8B8},
    {"X8R8G8B8", D3DFMT_X8R8G8B8},
    {"R5G6B5", D3DFMT_R5G6B5},
    {"X1R5G5B5", D3DFMT_X1R5G5B5},
    {"A1R5G5B5", D3DFMT_A1R5G5B5},
    {"A4R4G4B4", D3DFMT_A4R4G4B4},
    {"R3G3B2", D3DFMT_R3G3B2},
    {"A8", D3DFMT_A8},
    {"A8R3G3B2", D3DFMT_A8R3G3B2},
    {"X4R4G4B4", D3DFMT_X4R4G4B4},
    {"A2B10G10R10", D3DFMT_A2B10G10R10},
    {"A8B8G8R8", D3DFMT_A8B8G8R8},
    {"X8B8G8R8", D3DFMT_X8B8G8R8},
    {"G16R16", D3DFMT_G16R16},
    {"A2R10G10B10", D3DFMT_A2R10G10B10},
    {"A16B16G16R16", D3DFMT_A16B16G16R16},
    {"A8P8", D3DFMT_A8P8},
    {"P8", D3DFMT_P8},
    {"L8", D3DFMT_L8},
    {"A8L8", D3DFMT_A8L8},
    {"A4L4", D3DFMT_A4L4},
    {"L16", D3DFMT_L16},
    {"V8U8", D3DFMT_V8U8},
    {"L6V5U5", D3DFMT_L6V5U5},
    {"X8L8V8U8", D3DFMT_X8L8V8U8},
    {"Q8W8V8U8", D3DFMT_Q8W8V8U8},
    {"V16U16", D3DFMT_V16U16},
    {"A2W10V10U10", D3DFMT_A2W10V10U10},
    {"Q16W16V16U16", D3DFMT_Q16W16V16U16},
    {"CxV8U8", D3DFMT_CxV8U8},
    {"UYVY", D3DFMT_UYVY},
    {"YUY2", D3DFMT_YUY2},
    {"R8G8_B8G8", D3DFMT_R8G8_B8G8},
    {"G8R8_G8B8", D3DFMT_G8R8_G8B8},
    {"DXT1", D3DFMT_DXT1},
    {"DXT2", D3DFMT_DXT2},
    {"DXT3", D3DFMT_DXT3},
    {"DXT4", D3DFMT_DXT4},
    {"DXT5", D3DFMT_DXT5},
    {"R16F", D3DFMT_R16F},
    {"G16R16F", D3DFMT_G16R16F},
    {"A16B16G16R16F", D3DFMT_A16B16G16R16F},
    {"R32F", D3DFMT_R32F},
    {"G32R32F", D3DFMT_G32R32F},
    {"A32B32G32R32F", D3DFMT_A32B32G32R32F},
};

// The block-compression names of the other family of tools.
constexpr FormatName kFormatAliases[] = {
    {"BC1", D3DFMT_DXT1},
    {"BC2", D3DFMT_DXT3},
    {"BC3", D3DFMT_DXT5},
};

struct FileFormatExtension {
  const char* extension;
  UtImageFileFormat format;
};

// Extensions include the dot because FileFormatFromPath compares the whole suffix from the last
// dot. ".jpg" and ".jpeg" both give UT_IFF_JPG. TGA and PPM are absent, so paths ending in those
// extensions are not recognised here, even though FileFormatName can name both formats.
constexpr FileFormatExtension kFileFormats[] = {
    {".bmp", UT_IFF_BMP}, {".dib", UT_IFF_DIB}, {".dds", UT_IFF_DDS},  {".hdr", UT_IFF_HDR},
    {".jpg", UT_IFF_JPG}, {".jpeg", UT_IFF_JPG}, {".pfm", UT_IFF_PFM}, {".png", UT_IFF_PNG},
};

struct FilterName {
  const char* name;
  DWORD filter;
};

// Unlike pixel format names, filter names are matched case-sensitively by ParseFilter, so "Box" is
// rejected and only "box" is accepted.
constexpr FilterName kFilters[] = {
    {"none", UT_FILTER_NONE},         {"point", UT_FILTER_POINT}, {"linear", UT_FILTER_LINEAR},
    {"triangle", UT_FILTER_TRIANGLE}, {"box", UT_FILTER_BOX},
};

struct ResultNameEntry {
  HRESULT hr;
  const char* name;
};

// Codes not listed here, including success codes such as S_OK, are printed by ResultName as hex,
// e.g. 0x00000000.
constexpr ResultNameEntry kResults[] = {
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
    {UTERR_INVALIDDATA, "UTERR_INVALIDDATA"},
    {E_FAIL, "E_FAIL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_INVALIDARG, "E_INVALIDARG"},
};

// The sizes are compared first, so std::equal never reads past the end of b. Each char is passed
// to tolower as unsigned char, because a negative char value is undefined input for it.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

std::optional<D3DFORMAT> ParsePixelFormat(std::string_view name) {
  // The size > 7 test stops a bare "D3DFMT_" from being stripped to an empty name. For example,
  // "d3dfmt_dxt5" becomes "dxt5" and matches DXT5.
  if (name.size() > 7 && EqualIgnoringCase(name.substr(0, 7), "D3DFMT_")) name.remove_prefix(7);
  for (const FormatName& entry : kFormats)
    if (EqualIgnoringCase(name, entry.name)) return entry.format;
  for (const FormatName& entry : kFormatAliases)
    if (EqualIgnoringCase(name, entry.name)) return entry.format;
  return std::nullopt;
}

// The reverse lookup uses only kFormats, so D3DFMT_DXT1 is shown as "DXT1", never as "BC1".
// Formats missing from the table are shown as 0x plus eight hex digits.
std::string PixelFormatName(D3DFORMAT format) {
  for (const FormatName& entry : kFormats)
    if (entry.format == format) return entry.name;
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(format));
  return text;
}

// Builds a comma-separated list of all format and alias names. A line is broken before any item
// that would push it past 90 columns, counting the indent the caller's text already puts before
// the list. Each break adds a newline and then indent spaces. The first line gets no indent from
// here, because it continues after the caller's own text.
std::string PixelFormatNameList(size_t indent) {
  constexpr size_t kLineLength = 90;
  std::string list, line;
  auto add = [&](const char* name) {
    const std::string item = std::string(name) + ",";
    // Worked example: with indent 25, a current line of 60 characters and the item "A8R8G8B8," (9
    // characters), 25 + 60 + 1 + 9 = 95 > 90, so the line is broken. The !line.empty() test keeps
    // an item too long for any line from leaving an empty line behind.
    if (!line.empty() && indent + line.size() + 1 + item.size() > kLineLength) {
      list += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  };
  for (const FormatName& entry : kFormats) add(entry.name);
  for (const FormatName& entry : kFormatAliases) add(entry.name);
  // Both tables are non-empty, so line holds at least the last item here, and pop_back removes
  // that item's trailing comma.
  line.pop_back();  // the last comma
  return list + line;
}

std::optional<UtImageFileFormat> FileFormatFromPath(std::string_view path) {
  // Only '/' counts as a directory separator. A last dot before the last slash, as in "out.d/tex",
  // belongs to a directory name, so the path has no extension.
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return std::nullopt;
  // The whole suffix from the last dot must match, ignoring case: "OUT.PNG" gives PNG, but
  // "a.png.bak" gives ".bak" and no format.
  for (const FileFormatExtension& entry : kFileFormats)
    if (EqualIgnoringCase(path.substr(dot), entry.extension)) return entry.format;
  return std::nullopt;
}

// Names every file format this tool may report, including TGA and PPM, which are only read; any
// other value gives "?".
const char* FileFormatName(UtImageFileFormat format) {
  switch (format) {
    case UT_IFF_BMP: return "BMP";
    case UT_IFF_JPG: return "JPG";
    case UT_IFF_TGA: return "TGA";
    case UT_IFF_PNG: return "PNG";
    case UT_IFF_DDS: return "DDS";
    case UT_IFF_PPM: return "PPM";
    case UT_IFF_DIB: return "DIB";
    case UT_IFF_HDR: return "HDR";
    case UT_IFF_PFM: return "PFM";
    default: return "?";
  }
}

// Only the three texture kinds have names; any other resource type gives "?".
const char* ResourceTypeName(D3DRESOURCETYPE type) {
  switch (type) {
    case D3DRTYPE_TEXTURE: return "texture";
    case D3DRTYPE_CUBETEXTURE: return "cube";
    case D3DRTYPE_VOLUMETEXTURE: return "volume";
    default: return "?";
  }
}

std::optional<DWORD> ParseFilter(std::string_view name) {
  for (const FilterName& entry : kFilters)
    if (name == entry.name) return entry.filter;
  return std::nullopt;
}

std::string ResultName(HRESULT hr) {
  for (const ResultNameEntry& entry : kResults)
    if (entry.hr == hr) return entry.name;
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace uttex
