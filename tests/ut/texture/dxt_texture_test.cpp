// The texture-from-file pipeline into DXT textures: the image and the mip chain are encoded
// into blocks, every level down to 1x1, and read back close to the same file in 32 bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../image/jpeg_test_files.h"
#include "runtime_device.h"
#include "ut.h"
#include "ut/pixel/create_pixel_codec.h"

namespace {

class DxtTextureFromFile : public RuntimeDeviceTest {};

// Level `level` of a texture as colours: DXT levels through the library's decoder, A8R8G8B8
// levels byte by byte.
std::vector<UtColor> LevelColors(IDirect3DTexture9* texture, UINT level) {
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  PixelBlockDesc block{};
  block.bits = locked.pBits;
  block.format = desc.Format;
  block.rowPitch = static_cast<UINT>(locked.Pitch);
  block.extent = D3DBOX{0, 0, desc.Width, desc.Height, 0, 1};
  block.region = block.extent;
  std::unique_ptr<PixelCodec> codec = CreatePixelCodec(block);
  std::vector<UtColor> out(size_t{desc.Width} * desc.Height);
  for (UINT y = 0; y < desc.Height; ++y) codec->DecodeRow(y, 0, &out[size_t{y} * desc.Width]);
  texture->UnlockRect(level);
  return out;
}

TEST_F(DxtTextureFromFile, ImagesAndTheirMipChainsBecomeBlocks) {
  const std::vector<uint8_t> file = EncodeJpeg({"dxt", 64, 48, 3, 1, 1, false, 0});
  ComPtr<IDirect3DTexture9> reference;
  ASSERT_EQ(UtCreateTextureFromFileInMemoryEx(device(), file.data(), UINT(file.size()), UT_DEFAULT, UT_DEFAULT,
                                              UT_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, UT_DEFAULT,
                                              UT_DEFAULT, 0, nullptr, nullptr, reference.GetAddressOf()),
            S_OK);
  for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
    SCOPED_TRACE(format);
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(UtCreateTextureFromFileInMemoryEx(device(), file.data(), UINT(file.size()), UT_DEFAULT, UT_DEFAULT,
                                                UT_DEFAULT, 0, format, D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0,
                                                nullptr, nullptr, texture.GetAddressOf()),
              S_OK);
    ASSERT_EQ(texture->GetLevelCount(), 7u);  // 64 x 64 down to 1 x 1
    for (UINT level = 0; level < 7; ++level) {
      D3DSURFACE_DESC desc{};
      texture->GetLevelDesc(level, &desc);
      EXPECT_EQ(desc.Format, format);
      const std::vector<UtColor> got = LevelColors(texture.Get(), level);
      const std::vector<UtColor> want = LevelColors(reference.Get(), level);
      ASSERT_EQ(got.size(), want.size());
      // Green counts most in the encoders' fit: it stays close at every level. The noisy
      // picture's red and blue vary independently inside small blocks, which no block's line
      // of colours follows, so only their means over the level are compared.
      double green = 0;
      double mean[3] = {0, 0, 0};
      for (size_t i = 0; i < got.size(); ++i) {
        green += std::fabs(got[i].g - want[i].g);
        mean[0] += got[i].r - want[i].r;
        mean[1] += got[i].g - want[i].g;
        mean[2] += got[i].b - want[i].b;
        EXPECT_EQ(got[i].a, 1.0f) << "level " << level << " pixel " << i;
      }
      const double n = static_cast<double>(got.size());
      EXPECT_LT(green / n, 6.0 / 255) << "level " << level;
      for (int ch = 0; ch < 3; ++ch) EXPECT_LT(std::fabs(mean[ch] / n), 6.0 / 255) << "level " << level << " channel " << ch;
    }
  }
}

}  // namespace
