/*
 * Cuts a cube map's six faces out of one image laid out as a horizontal strip or a horizontal
 * cross: the image is read once in its own format, its size checked against the layout, and each
 * face copied out of its cell into a one-level texture of its own. On success the caller owns the
 * six textures; on failure none are left.
 */
#include "cube_layout.h"

#include <cstdio>

#include "image_file.h"
#include "names.h"
#include "texture_options.h"

namespace uttex {
namespace {

struct FaceCell {
  UINT column, row;  // in faces from the top left
};

// Where each face lies, in D3DCUBEMAP_FACES order (+x -x +y -y +z -z).
constexpr FaceCell kStripCells[6] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
// Cross cells, with -y at the bottom and -z at the right: in a 1024 x 768 cross the side is 256,
// and +x, in column 2 of row 1, covers x 512 to 768 and y 256 to 512.
constexpr FaceCell kCrossCells[6] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};

}  // namespace

bool ReadCubeLayout(IDirect3DDevice9* device, const char* command, CubeLayout layout,
                    const std::string& path, IDirect3DTexture9* faces[6]) {
  const bool strip = layout == CubeLayout::kStrip;
  Ref<IDirect3DTexture9> image;
  UtImageInfo info = {};
  HRESULT hr = UtCreateTextureFromFileExA(device, path.c_str(), UT_DEFAULT_NONPOW2,
                                          UT_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN,
                                          D3DPOOL_SCRATCH, UT_FILTER_NONE, UT_FILTER_NONE, 0,
                                          &info, nullptr, image.out());
  if (FAILED(hr)) {
    std::fprintf(stderr, "uttex %s: %s\n", command, ReadFailure(path, hr).c_str());
    return false;
  }
  D3DSURFACE_DESC desc = {};
  image->GetLevelDesc(0, &desc);
  const UINT columns = strip ? 6 : 4, rows = strip ? 1 : 3;
  const UINT side = info.Width / columns;
  // The side comes from the width, so the height must match it exactly: 1000 x 750 as a cross
  // gives side 250 and passes, 1000 x 700 does not.
  if (side == 0 || info.Width != side * columns || info.Height != side * rows) {
    std::fprintf(stderr,
                 strip ? "uttex %s: '%s' is %u x %u: a strip of six square faces is six times "
                         "as wide as it is high\n"
                       : "uttex %s: '%s' is %u x %u: a horizontal cross of square faces is four "
                         "faces wide and three high (width x 3 = height x 4)\n",
                 command, path.c_str(), info.Width, info.Height);
    return false;
  }
  if (desc.Width != info.Width || desc.Height != info.Height) {
    // Such as a block-compressed image whose sides are not multiples of 4.
    std::fprintf(stderr, "uttex %s: '%s': no %s faces of %u x %u can be made\n", command,
                 path.c_str(), PixelFormatName(desc.Format).c_str(), side, side);
    return false;
  }
  Ref<IDirect3DSurface9> whole;
  image->GetSurfaceLevel(0, whole.out());
  const FaceCell* cells = strip ? kStripCells : kCrossCells;
  for (UINT face = 0; face < 6; ++face) {
    Ref<IDirect3DTexture9> texture;
    Ref<IDirect3DSurface9> surface;
    hr = UtCreateTexture(device, side, side, 1, 0, desc.Format, D3DPOOL_SCRATCH, texture.out());
    if (SUCCEEDED(hr)) hr = texture->GetSurfaceLevel(0, surface.out());
    D3DSURFACE_DESC made = {};
    if (SUCCEEDED(hr) && SUCCEEDED(surface->GetDesc(&made)) &&
        (made.Width != side || made.Height != side || made.Format != desc.Format)) {
      std::fprintf(stderr, "uttex %s: '%s': no %s faces of %u x %u can be made\n", command,
                   path.c_str(), PixelFormatName(desc.Format).c_str(), side, side);
      // S_FALSE skips the copy and a second message while still failing the face.
      hr = S_FALSE;
    }
    const RECT cell = {LONG(cells[face].column * side), LONG(cells[face].row * side),
                       LONG((cells[face].column + 1) * side), LONG((cells[face].row + 1) * side)};
    // Same size and format: the texels are copied as they are.
    if (hr == S_OK)
      hr = UtLoadSurfaceFromSurface(surface.get(), nullptr, nullptr, whole.get(), nullptr, &cell,
                                    UT_FILTER_NONE, 0);
    if (hr != S_OK) {
      if (FAILED(hr))
        std::fprintf(stderr, "uttex %s: can't cut face %s out of '%s' (%s)\n", command,
                     kFaces[face].name, path.c_str(), ResultName(hr).c_str());
      // Faces made so far are released and cleared, so nothing is left for the caller to free.
      for (UINT made = 0; made < face; ++made) faces[made]->Release(), faces[made] = nullptr;
      return false;
    }
    // The Ref releases its reference at the end of each pass; this extra one is kept for the
    // caller.
    texture->AddRef();
    faces[face] = texture.get();
  }
  return true;
}

}  // namespace uttex
