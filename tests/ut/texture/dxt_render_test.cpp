// DXT textures drawn by the software runtime show what the library's own decoder reads from
// their blocks: level 0 texel for pixel, and level 1 under minification.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/d3d9/runtime/render_fixture.h"
#include "ut.h"
#include "ut/pixel/create_pixel_codec.h"

namespace {

using d3d9rt_test::PixelAt;
using d3d9rt_test::RenderTest;

// Level `level` of a texture as the library decodes it, 8-bit D3DCOLOR values. DXT2 and DXT4
// are read as the hardware reads them, premultiplied colours as stored: through the decoder of
// their straight twins DXT3 and DXT5, whose blocks have the same layout.
std::vector<uint32_t> LibraryTexels(IDirect3DTexture9* texture, UINT level) {
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(level, &desc);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  PixelBlockDesc block{};
  block.bits = locked.pBits;
  block.format = desc.Format == D3DFMT_DXT2 ? D3DFMT_DXT3 : desc.Format == D3DFMT_DXT4 ? D3DFMT_DXT5 : desc.Format;
  block.rowPitch = static_cast<UINT>(locked.Pitch);
  block.extent = D3DBOX{0, 0, desc.Width, desc.Height, 0, 1};
  block.region = block.extent;
  std::unique_ptr<PixelCodec> codec = CreatePixelCodec(block);
  std::vector<UtColor> row(desc.Width);
  std::vector<uint32_t> out;
  for (UINT y = 0; y < desc.Height; ++y) {
    codec->DecodeRow(y, 0, row.data());
    for (const UtColor& c : row) {
      auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255.0f)); };
      out.push_back(byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b));
    }
  }
  texture->UnlockRect(level);
  return out;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
  }
  return true;
}

class DxtRender : public RenderTest {};

TEST_F(DxtRender, DrawnTexelsAreTheLibrarysDecode) {
  std::mt19937 random(5);
  std::vector<uint32_t> image(16 * 16);
  for (uint32_t& p : image) p = random();
  for (size_t i = 0; i < image.size(); i += 7) image[i] &= 0x00FFFFFF;  // clear pixels too
  const RECT rect{0, 0, 16, 16};
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), D3D_OK);
  for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(device_->CreateTexture(16, 16, 2, 0, format, D3DPOOL_MANAGED, texture.GetAddressOf(), nullptr), D3D_OK);
    for (UINT level = 0; level < 2; ++level) {
      ComPtr<IDirect3DSurface9> surface;
      ASSERT_EQ(texture->GetSurfaceLevel(level, surface.GetAddressOf()), D3D_OK);
      ASSERT_EQ(UtLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, image.data(), D3DFMT_A8R8G8B8, 64, nullptr,
                                        &rect, UT_FILTER_BOX, 0),
                S_OK);
    }
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT), D3D_OK);
    Clear(0xff000000u);
    ASSERT_EQ(DrawRect(-0.5f, -0.5f, 15.5f, 15.5f), D3D_OK);  // level 0, texel for pixel
    ASSERT_EQ(DrawRect(31.5f, 31.5f, 39.5f, 39.5f), D3D_OK);  // level 1, texel for pixel
    const std::vector<uint32_t> pixels = Pixels();
    for (UINT level = 0; level < 2; ++level) {
      const std::vector<uint32_t> texels = LibraryTexels(texture.Get(), level);
      const UINT size = 16 >> level, origin = level == 0 ? 0 : 32;
      for (UINT y = 0; y < size; ++y) {
        for (UINT x = 0; x < size; ++x) {
          const uint32_t got = PixelAt(pixels, origin + x, origin + y), want = texels[y * size + x];
          EXPECT_TRUE(Near(got, want, 1)) << "format " << format << " level " << level << " texel " << x << ","
                                          << y << std::hex << ": drawn " << got << ", decoded " << want;
        }
      }
    }
  }
  ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
}

}  // namespace
