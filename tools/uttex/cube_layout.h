// Cube maps laid out in one image: a horizontal strip of the six faces, or a horizontal cross.
#pragma once

#include <string>

#include "device.h"

namespace uttex {

enum class CubeLayout { kFaces, kStrip, kCross };

// Reads the image at `path` and cuts out its six faces, in D3DCUBEMAP_FACES order, each into
// a scratch texture of the image's format: faces[i] receives one reference. A strip is six
// faces side by side, +x -x +y -y +z -z (width = 6 x height); the cross is four faces wide and
// three high (width x 3 = height x 4):
//          +y
//      -x  +z  +x  -z
//          -y
// False after a message on stderr (for `command`).
bool ReadCubeLayout(IDirect3DDevice9* device, const char* command, CubeLayout layout,
                    const std::string& path, IDirect3DTexture9* faces[6]);

}  // namespace uttex
