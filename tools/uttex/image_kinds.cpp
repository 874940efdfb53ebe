/*
 * Parses the image-kind options and classifies pixel formats through a small trait table. TraitsOf
 * looks a format up in kFormatTraits and gives 0 for any unlisted one. ResolveImageType,
 * ValueKindOf and StoresBlue all read those bits, so one table entry changes all three answers.
 * ParseImageKindOption takes one option per call and reports bad values through the CommandLine.
 * CheckImageKindOptions refuses contradictory combinations, so it needs the finished options.
 */
#include "image_kinds.h"

#include <charconv>
#include <string>

namespace uttex {
namespace {

// What sets a format apart from an unsigned colour format with red, green and blue: every
// format not listed is one of those.
enum FormatTrait : unsigned {
  kSignedRgb = 1,  // red, green and blue from -1 to 1
  kSigned = 2,     // all four from -1 to 1
  kFloat = 4,      // components as they are, unbounded
  kNoBlue = 8,     // x and y only: z = sqrt(1 - x^2 - y^2)
  kData = 16,      // unsigned, but not colour
};

struct FormatTraits {
  D3DFORMAT format;
  unsigned traits;
};

// Unlisted formats count as unsigned colour with blue. Every entry marked kNoBlue also carries
// another trait, so kNoBlue alone never decides the type.
constexpr FormatTraits kFormatTraits[] = {
    {D3DFMT_V8U8, kSignedRgb | kNoBlue},
    {D3DFMT_L6V5U5, kSignedRgb | kNoBlue},
    {D3DFMT_X8L8V8U8, kSignedRgb | kNoBlue},
    {D3DFMT_Q8W8V8U8, kSigned},
    {D3DFMT_V16U16, kSignedRgb | kNoBlue},
    {D3DFMT_A2W10V10U10, kSignedRgb},
    {D3DFMT_Q16W16V16U16, kSigned},
    {D3DFMT_CxV8U8, kSignedRgb | kNoBlue},
    {D3DFMT_R16F, kFloat | kNoBlue},
    {D3DFMT_G16R16F, kFloat | kNoBlue},
    {D3DFMT_A16B16G16R16F, kFloat},
    {D3DFMT_R32F, kFloat | kNoBlue},
    {D3DFMT_G32R32F, kFloat | kNoBlue},
    {D3DFMT_A32B32G32R32F, kFloat},
    {D3DFMT_A8, kData | kNoBlue},
    {D3DFMT_G16R16, kData | kNoBlue},
};

unsigned TraitsOf(D3DFORMAT format) {
  for (const FormatTraits& entry : kFormatTraits)
    if (entry.format == format) return entry.traits;
  return 0;
}

struct TypeName {
  const char* name;
  ImageType type;
};

// kAuto has no name here, so it can only be left as the default.
constexpr TypeName kTypes[] = {
    {"color", ImageType::kColor},
    {"linear", ImageType::kLinear},
    {"normal", ImageType::kNormal},
};

// REF as a fraction of full alpha: a number with a decimal point from 0 to 1 ("0.5"), or a
// whole number from 1 to 255 in stored 8-bit terms ("128").
bool ParseAlphaReference(const std::string& text, float* reference) {
  const char* end = text.data() + text.size();
  // A decimal point selects the fraction form. The whole text must parse, and the value must lie
  // in (0, 1], so "0.0" and "1.5" are refused.
  if (text.find('.') != std::string::npos) {
    float value = 0;
    auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end || !(value > 0.0f && value <= 1.0f)) return false;
    *reference = value;
    return true;
  }
  // The whole-number form is read as stored 8-bit alpha: "128" gives 128 / 255, about 0.502; 0 and
  // 256 are refused.
  unsigned value = 0;
  auto [last, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || last != end || text.empty() || value < 1 || value > 255)
    return false;
  *reference = static_cast<float>(value) / 255.0f;
  return true;
}

}  // namespace

bool ParseImageKindOption(CommandLine& args, ImageKindOptions* options) {
  std::string value;
  if (args.Option("--type", &value)) {
    bool known = false;
    for (const TypeName& type : kTypes) {
      // A repeated --type keeps the last known value.
      if (value == type.name) options->type = type.type, known = true;
    }
    // An unknown name leaves the type unchanged; the option still counts as consumed.
    if (!known) args.BadValue("--type", value, "color, linear or normal");
  } else if (args.Flag("--premultiply")) {
    options->premultiply = true;
  } else if (args.Option("--alpha-coverage", &value)) {
    float reference = 0;
    if (ParseAlphaReference(value, &reference))
      options->alpha_reference = reference;
    else
      args.BadValue("--alpha-coverage", value,
                    "a fraction above 0 up to 1.0 such as 0.5, or a whole number from 1 to 255");
  } else if (args.Flag("--exact")) {
    options->exact = true;
  } else {
    // False lets the caller hand the argument to other parsers.
    return false;
  }
  return true;
}

void CheckImageKindOptions(CommandLine& args, const ImageKindOptions& options, bool size_set,
                           const char* size_options) {
  // Both contradictions are checked independently, so both can be reported at once.
  if (options.exact && size_set)
    args.Error(std::string("--exact keeps the file's own size: it can't be used with ") +
               size_options);
  if (options.premultiply && options.type == ImageType::kNormal)
    args.Error("--premultiply can't be used with --type normal (a normal map's vectors are "
               "not colours to weigh by alpha)");
}

ImageType ResolveImageType(ImageType type, D3DFORMAT format) {
  if (type != ImageType::kAuto) return type;
  // Any signed, float or data trait means linear: D3DFMT_A8 resolves to linear, and an unlisted
  // format such as D3DFMT_A8R8G8B8 resolves to colour.
  return TraitsOf(format) & (kSignedRgb | kSigned | kFloat | kData) ? ImageType::kLinear
                                                                      : ImageType::kColor;
}

ValueKind ValueKindOf(D3DFORMAT format) {
  const unsigned traits = TraitsOf(format);
  // No table entry has both signed traits, so the order of these checks decides nothing for listed
  // formats.
  if (traits & kSignedRgb) return ValueKind::kSignedRgb;
  if (traits & kSigned) return ValueKind::kSigned;
  if (traits & kFloat) return ValueKind::kFloat;
  return ValueKind::kUnsigned;
}

bool StoresBlue(D3DFORMAT format) { return !(TraitsOf(format) & kNoBlue); }

// Only linear data with neither premultiplying nor alpha coverage can rely on the library's own
// conversion.
bool NeedsWorkingTexture(ImageType resolved, const ImageKindOptions& options) {
  return resolved != ImageType::kLinear || options.premultiply ||
         options.alpha_reference.has_value();
}

}  // namespace uttex
