// What the pixels of an image mean, and so how its levels are filtered: colours (filtered in
// linear light), data (filtered as stored) or normal vectors (renormalised on every level);
// with alpha premultiplied while filtering, and alpha-test coverage kept level by level. Also
// --exact, which keeps the file's own size.
#pragma once

#include <optional>

#include "command_line.h"
#include "ut.h"

namespace uttex {

enum class ImageType { kAuto, kColor, kLinear, kNormal };

struct ImageKindOptions {
  ImageType type = ImageType::kAuto;  // colour for colour images, linear for the rest
  bool premultiply = false;
  std::optional<float> alpha_reference;  // --alpha-coverage, as a fraction of full alpha
  bool exact = false;                    // --exact: the file's own size, nothing may change it
};

// --type, --premultiply, --alpha-coverage and --exact. False when the next argument is none.
bool ParseImageKindOption(CommandLine& args, ImageKindOptions* options);

// Refuses what contradicts itself: --exact beside an option that sets the size (`size_options`
// names those the command has, such as "--size, --pow2 or --max-size", and `size_set` says
// whether one was given), --premultiply with --type normal.
void CheckImageKindOptions(CommandLine& args, const ImageKindOptions& options, bool size_set,
                           const char* size_options);

// The type for pixels of `format`: --type as given, else colour for colour images (unsigned
// formats with colour or grey channels) and linear for the rest (signed, floating-point,
// alpha-only and two-channel data formats).
ImageType ResolveImageType(ImageType type, D3DFORMAT format);

// How a format's values read, as the library's conversions see them: unsigned from 0 to 1;
// red, green and blue signed (-1 to 1) and alpha unsigned; all four signed; floating point,
// which converts to and from the others unchanged.
enum class ValueKind { kUnsigned, kSignedRgb, kSigned, kFloat };
ValueKind ValueKindOf(D3DFORMAT format);

// Formats without a blue channel hold a normal vector's x and y only.
bool StoresBlue(D3DFORMAT format);

// Whether the levels need the float working texture, or the library's own conversion and mip
// filtering (values as stored) already make them.
bool NeedsWorkingTexture(ImageType resolved, const ImageKindOptions& options);

}  // namespace uttex
