// Loading into and out of DXT surfaces through the engine: images become blocks and blocks
// become images again, regions that start inside a block keep the pixels around them, and
// block formats meet each other.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ut/surface/surface_test_support.h"
#include "ut/pixel/create_pixel_codec.h"
#include "ut/pixel/dxt_blocks.h"
#include "ut_surface.h"

namespace {

using d3d9rt_test::RuntimeTest;

UINT BlockBytes(D3DFORMAT f) { return f == D3DFMT_DXT1 ? 8 : 16; }

class DxtSurfaceLoading : public RuntimeTest {
 protected:
  ComPtr<IDirect3DTexture9> texture_;  // the last surface's container

  void TearDown() override {
    texture_.Reset();
    RuntimeTest::TearDown();
  }

  // Level 0 of a new texture; sizes that are not powers of two or whole blocks in
  // D3DPOOL_SCRATCH, which allows them.
  ComPtr<IDirect3DSurface9> Surface(UINT w, UINT h, D3DFORMAT f) {
    const bool managed = (w & (w - 1)) == 0 && (h & (h - 1)) == 0 && w % 4 == 0 && h % 4 == 0;
    texture_ = MakeTexture(w, h, 1, 0, f, managed ? D3DPOOL_MANAGED : D3DPOOL_SCRATCH);
    return texture_ ? Level(texture_.Get(), 0) : nullptr;
  }

  // The stored blocks of a DXT surface, block rows joined.
  static std::vector<uint8_t> Blocks(IDirect3DSurface9* surface) {
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    const UINT rowBytes = (desc.Width + 3) / 4 * BlockBytes(desc.Format);
    const UINT blockRows = (desc.Height + 3) / 4;
    std::vector<uint8_t> out(size_t{rowBytes} * blockRows);
    D3DLOCKED_RECT r{};
    EXPECT_EQ(surface->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < blockRows; ++y) {
      std::memcpy(&out[size_t{y} * rowBytes], static_cast<const uint8_t*>(r.pBits) + size_t{y} * r.Pitch, rowBytes);
    }
    surface->UnlockRect();
    return out;
  }

  // What the library's own decoder makes of a DXT surface, row after row.
  static std::vector<UtColor> Decode(IDirect3DSurface9* surface) {
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    std::vector<uint8_t> blocks = Blocks(surface);
    PixelBlockDesc block{};
    block.bits = blocks.data();
    block.format = desc.Format;
    block.rowPitch = (desc.Width + 3) / 4 * BlockBytes(desc.Format);
    block.extent = D3DBOX{0, 0, desc.Width, desc.Height, 0, 1};
    block.region = block.extent;
    std::unique_ptr<PixelCodec> codec = CreatePixelCodec(block);
    std::vector<UtColor> out(size_t{desc.Width} * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) codec->DecodeRow(y, 0, &out[size_t{y} * desc.Width]);
    return out;
  }
};

// A smooth A8R8G8B8 image whose colours follow one line through colour space, so that every
// block can be stored within half its palette's spacing.
std::vector<uint8_t> SmoothImage(UINT w, UINT h) {
  std::vector<uint8_t> bytes(size_t{w} * h * 4);
  for (UINT y = 0; y < h; ++y) {
    for (UINT x = 0; x < w; ++x) {
      const UINT s = x + 2 * y;
      uint8_t* p = &bytes[(size_t{y} * w + x) * 4];
      p[0] = uint8_t(40 + 6 * s);    // blue
      p[1] = uint8_t(200 - 5 * s);   // green
      p[2] = uint8_t(60 + 4 * s);    // red
      p[3] = uint8_t(255 - 5 * s);   // alpha
    }
  }
  return bytes;
}

TEST_F(DxtSurfaceLoading, ImagesBecomeBlocksAndBack) {
  const UINT w = 10, h = 6;  // blocks partly beyond the surface on both axes
  const std::vector<uint8_t> image = SmoothImage(w, h);
  const RECT rect{0, 0, LONG(w), LONG(h)};
  for (D3DFORMAT f : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
    ComPtr<IDirect3DSurface9> dxt = Surface(w, h, f);
    ASSERT_TRUE(dxt);
    ASSERT_EQ(UtLoadSurfaceFromMemory(dxt.Get(), nullptr, nullptr, image.data(), D3DFMT_A8R8G8B8, w * 4, nullptr,
                                      &rect, UT_FILTER_NONE, 0),
              S_OK)
        << f;
    // Back to 32 bits through the engine, against the image.
    ComPtr<IDirect3DTexture9> keep = texture_;
    ComPtr<IDirect3DSurface9> argb = Surface(w, h, D3DFMT_A8R8G8B8);
    ASSERT_EQ(UtLoadSurfaceFromSurface(argb.Get(), nullptr, nullptr, dxt.Get(), nullptr, nullptr, UT_FILTER_NONE, 0),
              S_OK);
    const std::vector<uint8_t> back = ReadSurface(argb.Get(), 4);
    const int colourTolerance = 12, alphaTolerance = f == D3DFMT_DXT2 || f == D3DFMT_DXT3 ? 9 : 6;
    for (size_t i = 0; i < back.size(); ++i) {
      const bool alpha = i % 4 == 3;
      int want = image[i];
      if (alpha && f == D3DFMT_DXT1) want = 255;  // every alpha is above one half
      // Premultiplied storage loses colour precision where alpha is low.
      const int tolerance = alpha ? alphaTolerance : colourTolerance + (f == D3DFMT_DXT2 || f == D3DFMT_DXT4 ? 6 : 0);
      EXPECT_NEAR(back[i], want, tolerance) << "format " << f << " pixel " << i / 4 << " channel " << i % 4;
    }
  }
}

// A rectangle starting and ending inside blocks: the blocks it shares with the rest of the
// surface are read back and re-encoded, so the pixels around it survive. Flat 5:6:5 colours
// are stored exactly, so every pixel must come back exact.
TEST_F(DxtSurfaceLoading, RectangleInsideBlocksKeepsItsNeighbours) {
  const uint8_t red[4] = {0, 0, 255, 255}, blue[4] = {255, 0, 0, 255};
  std::vector<uint8_t> outer, inner;
  for (int i = 0; i < 16 * 8; ++i) outer.insert(outer.end(), red, red + 4);
  for (int i = 0; i < 16 * 8; ++i) inner.insert(inner.end(), blue, blue + 4);
  const RECT all{0, 0, 16, 8};
  const RECT rects[] = {{2, 1, 7, 6}, {5, 3, 6, 4}, {1, 0, 16, 8}, {0, 2, 13, 8}};
  for (D3DFORMAT f : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
    for (const RECT& r : rects) {
      ComPtr<IDirect3DSurface9> dxt = Surface(16, 8, f);
      ASSERT_EQ(UtLoadSurfaceFromMemory(dxt.Get(), nullptr, nullptr, outer.data(), D3DFMT_A8R8G8B8, 64, nullptr,
                                        &all, UT_FILTER_NONE, 0),
                S_OK);
      const RECT source{0, 0, r.right - r.left, r.bottom - r.top};
      ASSERT_EQ(UtLoadSurfaceFromMemory(dxt.Get(), nullptr, &r, inner.data(), D3DFMT_A8R8G8B8, 64, nullptr, &source,
                                        UT_FILTER_NONE, 0),
                S_OK);
      const std::vector<UtColor> pixels = Decode(dxt.Get());
      for (LONG y = 0; y < 8; ++y) {
        for (LONG x = 0; x < 16; ++x) {
          const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          const UtColor& c = pixels[size_t(y) * 16 + x];
          EXPECT_TRUE(c == (in ? UtColor(0, 0, 1, 1) : UtColor(1, 0, 0, 1)))
              << "format " << f << " rect " << r.left << "," << r.top << " pixel " << x << "," << y << " "
              << c.r << " " << c.g << " " << c.b << " " << c.a;
        }
      }
    }
  }
}

// Between block surfaces: the same format copies the blocks, another block format goes through
// the colours, a resize through the filter.
TEST_F(DxtSurfaceLoading, BlockSurfacesMeetEachOther) {
  const UINT w = 8, h = 8;
  const std::vector<uint8_t> image = SmoothImage(w, h);
  const RECT rect{0, 0, LONG(w), LONG(h)};
  ComPtr<IDirect3DSurface9> dxt5 = Surface(w, h, D3DFMT_DXT5);
  ComPtr<IDirect3DTexture9> keep = texture_;
  ASSERT_EQ(UtLoadSurfaceFromMemory(dxt5.Get(), nullptr, nullptr, image.data(), D3DFMT_A8R8G8B8, w * 4, nullptr, &rect,
                                    UT_FILTER_NONE, 0),
            S_OK);
  {
    ComPtr<IDirect3DSurface9> copy = Surface(w, h, D3DFMT_DXT5);
    ASSERT_EQ(UtLoadSurfaceFromSurface(copy.Get(), nullptr, nullptr, dxt5.Get(), nullptr, nullptr, UT_FILTER_NONE, 0),
              S_OK);
    EXPECT_EQ(Blocks(copy.Get()), Blocks(dxt5.Get()));
  }
  {
    ComPtr<IDirect3DSurface9> dxt3 = Surface(w, h, D3DFMT_DXT3);
    ASSERT_EQ(UtLoadSurfaceFromSurface(dxt3.Get(), nullptr, nullptr, dxt5.Get(), nullptr, nullptr, UT_FILTER_NONE, 0),
              S_OK);
    const std::vector<UtColor> a = Decode(dxt5.Get()), b = Decode(dxt3.Get());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(b[i].a, a[i].a, 0.5f / 15 + 1e-6f) << "pixel " << i;
      EXPECT_NEAR(b[i].g, a[i].g, 4.0f / 63) << "pixel " << i;
    }
  }
  {
    ComPtr<IDirect3DSurface9> small = Surface(4, 4, D3DFMT_DXT1);
    ASSERT_EQ(UtLoadSurfaceFromSurface(small.Get(), nullptr, nullptr, dxt5.Get(), nullptr, nullptr, UT_FILTER_BOX, 0),
              S_OK);
    const std::vector<UtColor> big = Decode(dxt5.Get()), half = Decode(small.Get());
    const UtColor mean = (big[0] + big[1] + big[8] + big[9]) * 0.25f;
    EXPECT_NEAR(half[0].g, mean.g, 3.0f / 63);
  }
}

// Blocks in memory as the source: the rectangle may start inside a block.
TEST_F(DxtSurfaceLoading, BlocksInMemoryAsTheSource) {
  // Two DXT1 blocks side by side: red then blue, each flat.
  uint8_t blocks[16] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0, 0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
  ComPtr<IDirect3DSurface9> argb = Surface(4, 2, D3DFMT_A8R8G8B8);
  const RECT source{2, 1, 6, 3};  // columns 2, 3 red, 4, 5 blue
  ASSERT_EQ(UtLoadSurfaceFromMemory(argb.Get(), nullptr, nullptr, blocks, D3DFMT_DXT1, 16, nullptr, &source,
                                    UT_FILTER_NONE, 0),
            S_OK);
  const std::vector<uint8_t> got = ReadSurface(argb.Get(), 4);
  const uint32_t want[4] = {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF};
  for (int i = 0; i < 8; ++i) {
    uint32_t pixel;
    std::memcpy(&pixel, &got[4 * i], 4);
    EXPECT_EQ(pixel, want[i % 4]) << "pixel " << i;
  }
}

}  // namespace
