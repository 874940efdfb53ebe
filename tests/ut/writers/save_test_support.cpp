/*
 * Fills every face and level of a texture with seeded patterns through locks, and turns saved
 * buffers and files into byte vectors for comparison. FillTexture uses StoredRowBytes and
 * StoredRows to write only the bytes a format stores per row, skipping any pitch padding. It
 * returns the packed bytes of each level, ordered face by face and then level by level.
 * SmoothPicture builds a gradient BGRA image with no dependence on a texture.
 */
#include "save_test_support.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/ut/writers/writer_test_support.h"

namespace save_test {

namespace {

bool IsDxt(D3DFORMAT f) {
  return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

// Copies row by row because the locked pitch may be wider than rowBytes, while the source rows are
// packed with no gap.
void FillLocked(void* bits, INT pitch, UINT rowBytes, UINT rows, const std::vector<uint8_t>& bytes) {
  for (UINT y = 0; y < rows; ++y) {
    std::memcpy(static_cast<uint8_t*>(bits) + size_t(y) * pitch, bytes.data() + size_t(y) * rowBytes, rowBytes);
  }
}

}  // namespace

uint32_t StoredRowBytes(D3DFORMAT format, UINT width) {
  // DXT formats store 4x4 blocks of 8 bytes for DXT1 and 16 for the others. For example, width 10
  // in DXT5 gives (10+3)/4 = 3 blocks, which is 48 bytes.
  if (IsDxt(format)) return (width + 3) / 4 * (format == D3DFMT_DXT1 ? 8 : 16);
  return width * GetPixelFormatInfo(format)->bitsPerPixel / 8;
}

// DXT rows are block rows, so a height of 6 gives (6+3)/4 = 2.
UINT StoredRows(D3DFORMAT format, UINT height) { return IsDxt(format) ? (height + 3) / 4 : height; }

std::vector<std::vector<uint8_t>> FillTexture(IDirect3DBaseTexture9* texture) {
  std::vector<std::vector<uint8_t>> levels;
  const D3DRESOURCETYPE type = texture->GetType();
  const UINT faces = type == D3DRTYPE_CUBETEXTURE ? 6 : 1;
  for (UINT face = 0; face < faces; ++face) {
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
      // Gives each face and level its own seed, for example face 2 at level 1 gives 202.
      const uint32_t seed = face * 100 + level + 1;
      if (type == D3DRTYPE_VOLUMETEXTURE) {
        auto* volumeTexture = static_cast<IDirect3DVolumeTexture9*>(texture);
        D3DVOLUME_DESC desc{};
        volumeTexture->GetLevelDesc(level, &desc);
        const UINT rowBytes = StoredRowBytes(desc.Format, desc.Width);
        const UINT rows = StoredRows(desc.Format, desc.Height);
        std::vector<uint8_t> bytes = writer_test::Pattern(size_t(rowBytes) * rows * desc.Depth, seed);
        D3DLOCKED_BOX box{};
        EXPECT_EQ(volumeTexture->LockBox(level, &box, nullptr, 0), D3D_OK);
        for (UINT z = 0; z < desc.Depth; ++z) {
          // Each depth slice takes rowBytes*rows bytes of the packed pattern and is written at its
          // own SlicePitch offset in the box.
          std::vector<uint8_t> slice(bytes.begin() + size_t(z) * rowBytes * rows,
                                     bytes.begin() + size_t(z + 1) * rowBytes * rows);
          FillLocked(static_cast<uint8_t*>(box.pBits) + size_t(z) * box.SlicePitch, box.RowPitch, rowBytes, rows,
                     slice);
        }
        volumeTexture->UnlockBox(level);
        levels.push_back(std::move(bytes));
        continue;
      }
      D3DSURFACE_DESC desc{};
      ComPtr<IDirect3DSurface9> surface;
      if (type == D3DRTYPE_CUBETEXTURE) {
        static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level,
                                                                        surface.GetAddressOf());
      } else {
        static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(level, surface.GetAddressOf());
      }
      surface->GetDesc(&desc);
      const UINT rowBytes = StoredRowBytes(desc.Format, desc.Width);
      const UINT rows = StoredRows(desc.Format, desc.Height);
      std::vector<uint8_t> bytes = writer_test::Pattern(size_t(rowBytes) * rows, seed);
      D3DLOCKED_RECT locked{};
      EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
      FillLocked(locked.pBits, locked.Pitch, rowBytes, rows, bytes);
      surface->UnlockRect();
      levels.push_back(std::move(bytes));
    }
  }
  return levels;
}

// A null buffer gives an empty vector. Otherwise the bytes are copied and the buffer is released,
// so the caller must not use it again.
std::vector<uint8_t> TakeBuffer(UtBuffer* buffer) {
  std::vector<uint8_t> bytes;
  if (!buffer) return bytes;
  const auto* data = static_cast<const uint8_t*>(buffer->GetData());
  bytes.assign(data, data + buffer->GetSize());
  buffer->Release();
  return bytes;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unopenable file leaves the stream failed, so the result is empty.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> SmoothPicture(UINT width, UINT height) {
  std::vector<uint8_t> bgra(size_t(width) * height * 4);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x) {
      // u and v lie in [0,1), so every channel stays within 0..255, and the cos and sin terms stay
      // within 127.5±127.5.
      const double u = double(x) / width, v = double(y) / height;
      uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
      p[0] = uint8_t(127.5 + 127.5 * std::cos(5.0 * u * v));
      p[1] = uint8_t(255.0 * v);
      p[2] = uint8_t(127.5 + 127.5 * std::sin(4.0 * u + 2.0 * v));
      p[3] = uint8_t(255.0 * u);
    }
  return bgra;
}

}  // namespace save_test
