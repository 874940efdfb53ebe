// Colour steps that particular encoders take before quantising.
#pragma once

#include "ut_math.h"

// Luminance formats: red := 0.0721 blue + 0.7154 green + 0.2125 red for every pixel, in single
// precision; red then stands for the luminance.
void ReplaceRedByLuminance(UtColor* row, unsigned n);

// D3DFMT_CxV8U8: red, green and blue become the unit vector in their direction, through
// UtVec3Normalize (so the processor's form of it, with its own thresholds, decides).
void NormalizeColorVector(UtColor& c);
