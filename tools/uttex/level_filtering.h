// Making a texture's levels the way its image kind asks (see image_kinds.h): through a working
// texture of 32-bit floats of the same kind, size and level count (or, when only the levels
// below a kept top level are made, from level 1 down), filled from the source in linear light
// for colours; there alpha is premultiplied while the chain is filtered, normal vectors are
// renormalised and alpha-test coverage is kept, and then each level is converted into the
// texture's own format.
#pragma once

#include <functional>

#include "texture_options.h"

namespace uttex {

struct LevelSource {
  D3DFORMAT format = D3DFMT_UNKNOWN;  // the source's pixels: decides the type and vector encoding
  UINT levels = 1;                    // levels that come from the source; the others are built
  bool resized = false;               // the top level is resampled, not taken as it is
  // The mip filter that UT_DEFAULT stands for in this command; UT_DEFAULT again leaves the
  // choice to the library's mip filtering (box for sides that are powers of two).
  DWORD default_mip_filter = UT_DEFAULT;
  // Whether the texture's levels below the source's already hold what the library's own mip
  // filtering makes; if not, they are filled even when the image kind asks for nothing more.
  bool lower_levels_made = true;
};

// Fills `*working`, a texture of D3DFMT_A32B32G32R32F of `texture`'s kind, size and level
// count, with the source's levels, converted with `filter`.
using LoadWorkingTexture =
    std::function<HRESULT(DWORD filter, IDirect3DBaseTexture9** working)>;

// For a source of one image per face (or slice): loads it into the top level of `working`,
// resampled to that level's size with `filter`. With it, the levels may be built without a
// float copy of the top level when only the levels below it are made in floats.
using LoadWorkingTop = std::function<HRESULT(DWORD filter, IDirect3DBaseTexture9* working)>;

// Remakes the levels of `texture`, which holds the source converted as stored, when the image
// kind asks for more than that: the levels built below the source's (and the source's own when
// resized, renormalised or given another alpha coverage); otherwise fills the levels below the
// source's by the library's mip filtering unless they are made already. The working texture
// comes from `load_top` when given, else from `load`. False after a message on stderr.
bool MakeKindLevels(const char* command, const ConvertOptions& o, const LevelSource& source,
                    IDirect3DBaseTexture9* texture, const LoadWorkingTexture& load,
                    const LoadWorkingTop& load_top = nullptr);

// What MakeKindLevels will do with a texture of `format` and `levels` levels made from
// `source`: whether it builds levels in floats, and if so from which level on it replaces
// the texture's levels (those above stay as the library converted the source).
struct KindLevelPlan {
  bool in_floats = false;
  UINT first_replaced = 0;
};
KindLevelPlan PlanKindLevels(const ConvertOptions& o, const LevelSource& source,
                             D3DFORMAT format, UINT levels);

// An empty working texture for `texture` from its level `first` down: its kind, the size of
// that level and the levels below it, in 32-bit floats.
HRESULT CreateWorkingTexture(IDirect3DBaseTexture9* texture, IDirect3DBaseTexture9** working,
                             UINT first = 0);

}  // namespace uttex
