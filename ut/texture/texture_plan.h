// What one texture-from-file call settles before it fills any level: the caller's settings
// read against the decoded file (sizes, filters, working palette, format), then negotiated
// with the device, and the texture (with its system-memory stand-in) created from the result.
#pragma once

#include "d3d9/d3d9.h"
#include "ut/texture/working_palette.h"
#include "win32/com_ptr.h"

struct DecodedImage;

// The caller's settings, as they reach the core.
struct TextureSettings {
  IDirect3DDevice9* device;
  UINT width, height, depth, mipLevels;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
  DWORD filter, mipFilter;
  D3DCOLOR colorKey;
  PALETTEENTRY* palette;  // the caller's palette output, or null
  D3DRESOURCETYPE type;
};

// The texture asked of the device: settled first from the file, then as negotiated.
struct TextureRequest {
  D3DRESOURCETYPE type;
  UINT width, height, depth, mipLevels;
  D3DFORMAT format;
};

struct TexturePlan {
  UINT fileLevels;
  UINT faces;  // 6 for a cube texture, else 1
  TextureRequest request;
  DWORD filter, mipFilter;
  D3DCOLOR colorKey;  // cleared when keying goes through the file's palette
  bool buildByMipFilter;  // levels below the file's are built by UtFilterTexture
  bool stage;             // filled in a system-memory texture, then UpdateTexture
  bool filePalettized;
  // The format every P8 record of the file is read as (D3DFMT_L8 or D3DFMT_R3G3B2 for the
  // ramps), or D3DFMT_UNKNOWN to keep P8.
  D3DFORMAT relabel;
  WorkingPalette working;
};

// Settles the request from the settings and the file's decoded top record (its header fields
// and palette are enough). E_FAIL for a cube texture from a file without six faces. Changes
// nothing outside `plan`.
HRESULT PlanTexture(const TextureSettings& settings, const DecodedImage& image, TexturePlan& plan);

// The plan's palette output: the working palette into the caller's array, when given.
void WritePaletteOutput(const TextureSettings& settings, const TexturePlan& plan);

// The texture and, for a pool that can't be locked, the system-memory texture filled instead.
struct CreatedTextures {
  ComPtr<IDirect3DBaseTexture9> texture;
  ComPtr<IDirect3DBaseTexture9> staging;
  IDirect3DBaseTexture9* Target() const { return staging ? staging.Get() : texture.Get(); }
};

// Negotiates the plan's request with the device (which may change it) and creates the textures.
HRESULT NegotiateAndCreate(const TextureSettings& settings, TexturePlan& plan,
                           CreatedTextures& textures);
// The two halves of NegotiateAndCreate.
HRESULT NegotiateRequest(const TextureSettings& settings, TexturePlan& plan);
HRESULT CreateTextures(const TextureSettings& settings, const TexturePlan& plan,
                       CreatedTextures& textures);
