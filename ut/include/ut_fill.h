// Procedural texture fill: every texel of every level (and face) of a texture is produced by a
// caller's function of the texel's position and size, and encoded into the texture's format.
#pragma once

#include "d3d9/d3d9.h"
#include "ut_math.h"

// Called once per texel, left to right, row after row, level after level. `pOut` receives the
// colour (red, green, blue, alpha in x, y, z, w) as floating-point values, which are clamped to
// the format's range where it has one; the function should write all four channels. A channel
// it leaves unset keeps what the same element held before: 0 until something is written there.
// `pTexCoord` is the centre of the texel in texture coordinates (0..1 across the level),
// `pTexelSize` the size of one texel in the same terms; `pData` is the caller's pointer.
typedef VOID(WINAPI* UtFill2DCallback)(UtVector4* pOut, const UtVector2* pTexCoord,
                                       const UtVector2* pTexelSize, LPVOID pData);

// The same for cube and volume textures. For a cube face the position is the direction from the
// cube's centre through the texel's centre, not normalised (one coordinate is +1 or -1, the
// others run over -1..1), and the texel size is 0 along the face's axis. For a volume the
// position is the texel's centre in texture coordinates (0..1 along each axis).
typedef VOID(WINAPI* UtFill3DCallback)(UtVector4* pOut, const UtVector3* pTexCoord,
                                       const UtVector3* pTexelSize, LPVOID pData);

// Fill every level of a texture (cube textures: level after level, each level's faces in
// D3DCUBEMAP_FACES order, positive x first). Returns S_OK; D3DERR_INVALIDCALL for a null
// texture or function, or a format the library can't encode (depth formats, for instance)
// before anything is written; E_OUTOFMEMORY; or the error of the Direct3D call that failed, in
// which case the levels filled before it keep their new contents.
HRESULT WINAPI UtFillTexture(IDirect3DTexture9* pTexture, UtFill2DCallback pFunction, LPVOID pData);
HRESULT WINAPI UtFillCubeTexture(IDirect3DCubeTexture9* pCubeTexture, UtFill3DCallback pFunction,
                                 LPVOID pData);
HRESULT WINAPI UtFillVolumeTexture(IDirect3DVolumeTexture9* pVolumeTexture,
                                   UtFill3DCallback pFunction, LPVOID pData);
