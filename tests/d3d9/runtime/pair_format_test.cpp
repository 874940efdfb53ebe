// The pair formats on the software runtime: RGBG and GRGB textures sampled by the rasteriser,
// YUY2 and UYVY video surfaces drawn into the back buffer by StretchRect with the BT.601
// conversion, and pair surfaces copied by UpdateSurface.
#include <algorithm>
#include <cmath>

#include "tests/d3d9/runtime/render_fixture.h"

namespace d3d9rt_test {
namespace {

// Returns an int, not a uint32_t, so EXPECT_NEAR can subtract two channels without unsigned
// wraparound.
int Channel(uint32_t color, int shift) { return int((color >> shift) & 0xffu); }

// BT.601 studio range to 0..255 in double precision.
uint32_t ReferenceYCbCr(int y, int cb, int cr) {
  // Luma 16..235 spans 219 steps and chroma 128 ± 112 spans 224, each stretched to 255. For
  // example, y = 16 with cb = cr = 128 gives black, and y = 235 gives l = 255, white.
  const double l = (y - 16) * 255.0 / 219, u = (cb - 128) * 255.0 / 224, v = (cr - 128) * 255.0 / 224;
  // Rounds to nearest, then clamps, so strong chroma that pushes a channel below 0 or above 255
  // saturates instead of wrapping.
  auto byte = [](double x) { return uint32_t(std::clamp(std::lround(x), 0L, 255L)); };
  return 0xff000000u | byte(l + 1.402 * v) << 16 | byte(l - 0.344136 * u - 0.714136 * v) << 8 | byte(l + 1.772 * u);
}

// Allows a difference of 1 per channel, alpha included, for rounding that differs between the
// runtime and the double-precision reference.
void ExpectNearColor(uint32_t got, uint32_t want, const std::string& where) {
  for (int shift : {0, 8, 16, 24}) {
    EXPECT_NEAR(Channel(got, shift), Channel(want, shift), 1) << where << std::hex << " got " << got << " want " << want;
  }
}

TEST_F(RenderTest, RgbPairTexturesAreSampledPerTexel) {
  struct Case {
    D3DFORMAT format;
    const char* name;
    int green[2], red, blue;  // byte positions in a pair
  } cases[] = {{D3DFMT_R8G8_B8G8, "RGBG", {0, 2}, 1, 3}, {D3DFMT_G8R8_G8B8, "GRGB", {1, 3}, 0, 2}};
  for (const Case& c : cases) {
    ComPtr<IDirect3DTexture9> t;
    ASSERT_EQ(device_->CreateTexture(4, 2, 1, 0, c.format, D3DPOOL_MANAGED, t.GetAddressOf(), nullptr), D3D_OK) << c.name;
    D3DLOCKED_RECT r;
    ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < 2; ++y)
      for (UINT p = 0; p < 2; ++p) {
        // Each 4-byte pair holds two texels, so pair p starts at byte 4 * p of the row.
        BYTE* pair = static_cast<BYTE*>(r.pBits) + y * r.Pitch + 4 * p;
        // The values make every texel distinct. The two greens of a pair differ by 20, and red and
        // blue are shared by the pair.
        pair[c.green[0]] = BYTE(10 + 40 * p + 100 * y);
        pair[c.green[1]] = BYTE(30 + 40 * p + 100 * y);
        pair[c.red] = BYTE(200 - 50 * p - y);
        pair[c.blue] = BYTE(7 + 60 * p + y);
      }
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, t.Get()), D3D_OK);
    Clear(0xff000000u);
    // The half-pixel offset puts texel centres on pixel centres, so the 4x2 texture lands on
    // pixels 0..3 of rows 0..1 texel for texel.
    ASSERT_EQ(DrawRect(-0.5f, -0.5f, 3.5f, 1.5f), D3D_OK) << c.name;
    const std::vector<uint32_t> pixels = Pixels();
    for (UINT y = 0; y < 2; ++y)
      for (UINT x = 0; x < 4; ++x) {
        // Texel x belongs to pair x / 2 and takes that pair's green[x % 2]. For example, x = 3, y
        // = 1 gives green 30 + 40 + 100 = 170, red 200 - 50 - 1 = 149, and blue 7 + 60 + 1 = 68.
        const UINT p = x / 2;
        const uint32_t want = 0xff000000u | (200 - 50 * p - y) << 16 | (10 + 20 * (x % 2) + 40 * p + 100 * y) << 8 |
                              (7 + 60 * p + y);
        EXPECT_EQ(PixelAt(pixels, x, y), want) << c.name << " texel " << x << "," << y;
      }
    // Unbinding keeps the next case's texture from being compared against this one.
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
  }
}

TEST_F(RenderTest, VideoSurfacesAreDrawnByStretchRectWithTheirConversion) {
  struct Case {
    D3DFORMAT format;
    const char* name;
    int luma[2], cb, cr;
  } cases[] = {{D3DFMT_YUY2, "YUY2", {0, 2}, 1, 3}, {D3DFMT_UYVY, "UYVY", {1, 3}, 0, 2}};
  ComPtr<IDirect3DSurface9> back;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf()), D3D_OK);
  for (const Case& c : cases) {
    ComPtr<IDirect3DSurface9> video;
    // An 8x4 surface holds four pairs per row.
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 4, c.format, D3DPOOL_DEFAULT, video.GetAddressOf(), nullptr),
              D3D_OK);
    // Each pair a different colour; the two pixels of a pair different luma.
    int y[4][8], cb[4][4], cr[4][4];
    D3DLOCKED_RECT r;
    ASSERT_EQ(video->LockRect(&r, nullptr, 0), D3D_OK);
    for (int row = 0; row < 4; ++row)
      for (int p = 0; p < 4; ++p) {
        BYTE* pair = static_cast<BYTE*>(r.pBits) + row * r.Pitch + 4 * p;
        // Luma stays between 16 and 175 and chroma between 40 and 220, so each pixel gets a
        // distinct colour without heavy clamping.
        y[row][2 * p] = 16 + 50 * p + 3 * row;
        y[row][2 * p + 1] = 60 + 40 * p + 5 * row;
        cb[row][p] = 40 + 50 * p;
        cr[row][p] = 220 - 45 * p - 10 * row;
        pair[c.luma[0]] = BYTE(y[row][2 * p]);
        pair[c.luma[1]] = BYTE(y[row][2 * p + 1]);
        pair[c.cb] = BYTE(cb[row][p]);
        pair[c.cr] = BYTE(cr[row][p]);
      }
    ASSERT_EQ(video->UnlockRect(), D3D_OK);
    Clear(0xff000000u);
    // An 8x4 destination at (3, 5) matches the source size, so the point filter copies pixel for
    // pixel.
    const RECT to = {3, 5, 11, 9};
    ASSERT_EQ(device_->StretchRect(video.Get(), nullptr, back.Get(), &to, D3DTEXF_POINT), D3D_OK) << c.name;
    const std::vector<uint32_t> pixels = Pixels();
    for (int row = 0; row < 4; ++row)
      for (int x = 0; x < 8; ++x) {
        // Pixel x shares the chroma of its pair x / 2, while its luma is its own.
        ExpectNearColor(PixelAt(pixels, 3 + x, 5 + row), ReferenceYCbCr(y[row][x], cb[row][x / 2], cr[row][x / 2]),
                        std::string(c.name) + " pixel " + std::to_string(x) + "," + std::to_string(row));
      }
    // The pixel just left of the rectangle keeps the clear colour.
    EXPECT_EQ(PixelAt(pixels, 2, 5), 0xff000000u) << c.name << ": outside the rectangle";
    // Twice the size, linear: the corner keeps the first pixel's colour (edges are clamped).
    const RECT twice = {0, 16, 16, 24};
    ASSERT_EQ(device_->StretchRect(video.Get(), nullptr, back.Get(), &twice, D3DTEXF_LINEAR), D3D_OK) << c.name;
    const std::vector<uint32_t> stretched = Pixels();
    ExpectNearColor(PixelAt(stretched, 0, 16), ReferenceYCbCr(y[0][0], cb[0][0], cr[0][0]), std::string(c.name) + " corner");
    // Video surfaces are not textures, and StretchRect converts into render targets only.
    ComPtr<IDirect3DTexture9> texture;
    // Creating a texture in a video format is refused.
    EXPECT_EQ(device_->CreateTexture(8, 4, 1, 0, c.format, D3DPOOL_MANAGED, texture.GetAddressOf(), nullptr),
              D3DERR_INVALIDCALL)
        << c.name;
    ComPtr<IDirect3DSurface9> plain;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, plain.GetAddressOf(), nullptr),
              D3D_OK);
    // A plain A8R8G8B8 surface is not a render target, so StretchRect will not convert into it.
    EXPECT_EQ(device_->StretchRect(video.Get(), nullptr, plain.Get(), nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL)
        << c.name;
  }
}

TEST_F(RenderTest, PairSurfacesCopyByUpdateSurface) {
  for (D3DFORMAT format : {D3DFMT_YUY2, D3DFMT_UYVY, D3DFMT_R8G8_B8G8, D3DFMT_G8R8_G8B8}) {
    ComPtr<IDirect3DSurface9> from, to;
    // The odd width of 7 still occupies four pairs, 16 bytes, per row.
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(7, 3, format, D3DPOOL_SYSTEMMEM, from.GetAddressOf(), nullptr), D3D_OK);
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(7, 3, format, D3DPOOL_DEFAULT, to.GetAddressOf(), nullptr), D3D_OK);
    D3DLOCKED_RECT r;
    ASSERT_EQ(from->LockRect(&r, nullptr, 0), D3D_OK);
    for (int row = 0; row < 3; ++row)
      for (int b = 0; b < 16; ++b) static_cast<BYTE*>(r.pBits)[row * r.Pitch + b] = BYTE(row * 16 + b + 1);
    ASSERT_EQ(from->UnlockRect(), D3D_OK);
    // Columns 2..5 are two whole pairs, source bytes 4..11, and rows 1..2 go to the destination's
    // rows 0..1.
    const RECT part = {2, 1, 6, 3};
    const POINT at = {0, 0};
    ASSERT_EQ(device_->UpdateSurface(from.Get(), &part, to.Get(), &at), D3D_OK) << format;
    ASSERT_EQ(to->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int row = 0; row < 2; ++row)
      for (int b = 0; b < 8; ++b) {
        // Destination row r, byte b comes from source row r + 1, byte 4 + b. For example, row 0,
        // byte 0 expects 16 + 4 + 0 + 1 = 21.
        EXPECT_EQ(static_cast<const BYTE*>(r.pBits)[row * r.Pitch + b], BYTE((row + 1) * 16 + 4 + b + 1))
            << format << " row " << row << " byte " << b;
      }
    ASSERT_EQ(to->UnlockRect(), D3D_OK);
  }
}

}  // namespace
}  // namespace d3d9rt_test
