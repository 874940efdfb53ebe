// DXT textures loaded from DDS files show in a rendered frame: drawn texel for pixel, the
// frame holds what the library's block decoders read from the file's blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/d3d9/runtime/render_fixture.h"
#include "tests/ut/image/dds_test_files.h"
#include "ut.h"
#include "ut/pixel/dxt_blocks.h"

namespace {

using d3d9rt_test::PixelAt;
using d3d9rt_test::RenderTest;

class DdsRender : public RenderTest {};

TEST_F(DdsRender, DxtTextureFromADdsFileShowsTheFileBlocks) {
  // Blending is off, so the frame keeps each texel's own colour and alpha instead of mixing them
  // with the black clear. The alpha channel is compared below as well.
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), D3D_OK);
  // A fixed seed gives the same blocks, and so the same expected pixels, on every run.
  std::mt19937 random(11);
  for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
    SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << format);
    const UINT blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    DdsLayout layout;
    layout.format = format;
    layout.width = layout.height = 16;
    std::vector<uint8_t> file = DdsHeader(layout);
    // Sixteen different blocks of random bytes: both DXT1 colour modes, every alpha mode.
    std::vector<uint8_t> blocks(16 * blockBytes);
    for (uint8_t& b : blocks) b = uint8_t(random());
    file.insert(file.end(), blocks.begin(), blocks.end());

    ComPtr<IDirect3DTexture9> texture;
    // A level count of 1 keeps only the 16x16 level. The file holds just that level's 16 blocks.
    ASSERT_EQ(UtCreateTextureFromFileInMemoryEx(device_.Get(), file.data(), UINT(file.size()), UT_DEFAULT,
                                                UT_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, UT_DEFAULT,
                                                UT_DEFAULT, 0, nullptr, nullptr, texture.GetAddressOf()),
              S_OK);
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    ASSERT_EQ(desc.Format, format);
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    Clear(0xff000000u);
    // The half-pixel shift puts each of the 16x16 pixel centres on a texel centre, so the check
    // below expects exactly one texel per pixel.
    ASSERT_EQ(DrawRect(-0.5f, -0.5f, 15.5f, 15.5f), D3D_OK);
    const std::vector<uint32_t> pixels = Pixels();
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);

    for (UINT block = 0; block < 16; ++block) {
      UtColor colors[16];
      const BYTE* bytes = blocks.data() + block * blockBytes;
      if (format == D3DFMT_DXT1)
        DecodeDxt1Block(bytes, colors);
      else if (format == D3DFMT_DXT3)
        DecodeDxt3Block(bytes, colors);
      else
        DecodeDxt5Block(bytes, colors);
      for (UINT i = 0; i < 16; ++i) {
        // Blocks are stored row by row, four per block row. For example, pixel 6 of block 5 lands
        // at x = 4 + 2 = 6, y = 4 + 1 = 5.
        const UINT x = (block % 4) * 4 + i % 4, y = (block / 4) * 4 + i / 4;
        const uint32_t drawn = PixelAt(pixels, x, y);
        // The channels are listed blue first because channel c is compared with bits 8c to 8c+7 of
        // the drawn word, whose low byte is blue.
        const float want[4] = {colors[i].b, colors[i].g, colors[i].r, colors[i].a};
        for (int channel = 0; channel < 4; ++channel) {
          const int got = int((drawn >> (8 * channel)) & 255);
          // The tolerance of 1 allows for rounding between the decoder's floats and the frame's
          // 8-bit channels.
          EXPECT_NEAR(got, std::lround(want[channel] * 255.0f), 1)
              << "pixel (" << x << ", " << y << ") channel " << channel;
        }
      }
    }
  }
}

}  // namespace
