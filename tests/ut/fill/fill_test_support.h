// The fill tests' tools: fill functions that record what they are given, and a device of the
// software runtime that accepts textures of any size.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/runtime/runtime_config.h"
#include "tests/d3d9/runtime/runtime_fixture.h"
#include "ut.h"
#include "win32/com_ptr.h"

namespace fill_test {

// One call of a fill function: position, texel size (z 0 for 2D) and the data pointer.
struct FillCall {
  float position[3];
  float size[3];
  const void* data;
};

// The data pointer of the recording functions: the calls so far, and the colour to write.
struct Recorder {
  std::vector<FillCall> calls;
  UtVector4 color{0.0f, 0.0f, 0.0f, 1.0f};
};

inline VOID WINAPI Record2D(UtVector4* out, const UtVector2* position, const UtVector2* size, LPVOID data) {
  auto* recorder = static_cast<Recorder*>(data);
  recorder->calls.push_back({{position->x, position->y, 0.0f}, {size->x, size->y, 0.0f}, data});
  *out = recorder->color;
}

inline VOID WINAPI Record3D(UtVector4* out, const UtVector3* position, const UtVector3* size, LPVOID data) {
  auto* recorder = static_cast<Recorder*>(data);
  recorder->calls.push_back({{position->x, position->y, position->z}, {size->x, size->y, size->z}, data});
  *out = recorder->color;
}

class FillTest : public d3d9rt_test::RuntimeTest {
 protected:
  // Lifts the default adapter's power-of-two rule, for levels of any size.
  static void AllowAnyTextureSize() {
    D3DCAPS9 caps = d3d9rt::DefaultCaps();
    caps.TextureCaps &= ~(D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL |
                          D3DPTEXTURECAPS_CUBEMAP_POW2 | D3DPTEXTURECAPS_VOLUMEMAP_POW2);
    d3d9rt::SetCaps(caps);
  }

  ComPtr<IDirect3DCubeTexture9> MakeCube(UINT edge, UINT levels, D3DFORMAT format) {
    ComPtr<IDirect3DCubeTexture9> t;
    EXPECT_EQ(device_->CreateCubeTexture(edge, levels, 0, format, D3DPOOL_MANAGED, t.GetAddressOf(), nullptr), D3D_OK);
    return t;
  }
  ComPtr<IDirect3DVolumeTexture9> MakeVolume(UINT w, UINT h, UINT d, UINT levels, D3DFORMAT format) {
    ComPtr<IDirect3DVolumeTexture9> t;
    EXPECT_EQ(device_->CreateVolumeTexture(w, h, d, levels, 0, format, D3DPOOL_MANAGED, t.GetAddressOf(), nullptr),
              D3D_OK);
    return t;
  }
};

// The stored bytes of a lockable surface, rows joined without pitch padding (rows of blocks for
// the block-compressed formats: `rowBytes` per row of blocks, `rows` of them).
inline std::vector<uint8_t> StoredBytes(IDirect3DSurface9* surface, UINT rowBytes, UINT rows) {
  std::vector<uint8_t> out;
  D3DLOCKED_RECT r{};
  EXPECT_EQ(surface->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK);
  if (!r.pBits) return out;
  for (UINT y = 0; y < rows; ++y) {
    const auto* row = static_cast<const uint8_t*>(r.pBits) + size_t(y) * r.Pitch;
    out.insert(out.end(), row, row + rowBytes);
  }
  surface->UnlockRect();
  return out;
}

inline std::vector<uint8_t> StoredBytes(IDirect3DVolume9* volume, UINT rowBytes) {
  D3DVOLUME_DESC desc{};
  volume->GetDesc(&desc);
  std::vector<uint8_t> out;
  D3DLOCKED_BOX b{};
  EXPECT_EQ(volume->LockBox(&b, nullptr, D3DLOCK_READONLY), D3D_OK);
  if (!b.pBits) return out;
  for (UINT z = 0; z < desc.Depth; ++z) {
    for (UINT y = 0; y < desc.Height; ++y) {
      const auto* row = static_cast<const uint8_t*>(b.pBits) + size_t(z) * b.SlicePitch + size_t(y) * b.RowPitch;
      out.insert(out.end(), row, row + rowBytes);
    }
  }
  volume->UnlockBox();
  return out;
}

}  // namespace fill_test
