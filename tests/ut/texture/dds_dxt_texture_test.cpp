// Block-compressed DDS files: into DXT textures block for block, and into a device without DXT
// support, where the blocks are decoded into the format the device offers instead.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d9/runtime/runtime_config.h"
#include "runtime_device.h"
#include "tests/ut/image/dds_test_files.h"
#include "ut.h"
#include "ut/pixel/dxt_blocks.h"

namespace {

class DdsDxtTexture : public RuntimeDeviceTest {};

UINT BlockBytes(D3DFORMAT format) { return format == D3DFMT_DXT1 ? 8 : 16; }

// A block that differs for every face, level and block position's unit (the blocks of one
// level repeat).
std::vector<uint8_t> VariedBlock(D3DFORMAT format, UINT level) {
  std::vector<uint8_t> block(BlockBytes(format));
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(0x3B * (i + 1) + 0x51 * level);
  return block;
}

TEST_F(DdsDxtTexture, DxtFilesGiveDxtTexturesWithTheFileBlocks) {
  for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
    SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << format);
    DdsLayout layout;
    layout.format = format;
    layout.width = 16;
    layout.height = 8;
    layout.mipCount = 5;  // 16x8 down to 1x1
    const std::vector<uint8_t> file =
        BuildDds(layout, [&](UINT, UINT level, UINT) { return VariedBlock(format, level); });
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(UtCreateTextureFromFileInMemory(device(), file.data(), UINT(file.size()),
                                              texture.GetAddressOf()),
              S_OK);
    ASSERT_EQ(texture->GetLevelCount(), 5u);
    for (UINT level = 0; level < 5; ++level) {
      SCOPED_TRACE(testing::Message() << "level " << level);
      D3DSURFACE_DESC desc = {};
      ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
      EXPECT_EQ(desc.Format, format);
      // Blocks are copied as they are only where whole blocks cover the level; the 4x2, 2x1 and
      // 1x1 levels are decoded and encoded again by the conversion engine.
      if (desc.Width % 4 || desc.Height % 4) continue;
      const UINT blocksWide = (desc.Width + 3) / 4, blockRows = (desc.Height + 3) / 4;
      D3DLOCKED_RECT locked = {};
      ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
      const std::vector<uint8_t> expected = VariedBlock(format, level);
      for (UINT row = 0; row < blockRows; ++row)
        for (UINT b = 0; b < blocksWide; ++b)
          EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(locked.pBits) + row * locked.Pitch +
                                    b * expected.size(),
                                expected.data(), expected.size()),
                    0)
              << "block " << b << " of block row " << row;
      texture->UnlockRect(level);
    }
  }
}

// Blocks whose colours every format keeps exactly: channels full or empty, alpha 0 or 1.
struct ExactBlock {
  D3DFORMAT format;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> ColourBlock(uint16_t c0, uint16_t c1, uint32_t indices) {
  std::vector<uint8_t> b = LittleEndian(c0, 2);
  for (uint8_t x : LittleEndian(c1, 2)) b.push_back(x);
  for (uint8_t x : LittleEndian(indices, 4)) b.push_back(x);
  return b;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Indices 0, 1 and (DXT1's three-colour mode) 3 in a pattern over the 16 pixels.
constexpr uint32_t kTwoColourIndices = 0x4411EE44 & 0x55555555;
constexpr uint32_t kWithTransparent = 0xC4C1C3CC & 0xCFCFCFCF;

// The library's own decode of one block, as A8R8G8B8 words in block order.
std::vector<uint32_t> LibraryDecode(const ExactBlock& b) {
  UtColor colors[16];
  if (b.format == D3DFMT_DXT1)
    DecodeDxt1Block(b.bytes.data(), colors);
  else if (b.format == D3DFMT_DXT3)
    DecodeDxt3Block(b.bytes.data(), colors);
  else
    DecodeDxt5Block(b.bytes.data(), colors);
  std::vector<uint32_t> argb;
  for (const UtColor& c : colors) {
    auto q = [](float v) { return uint32_t(v * 255.0f + 0.5f); };
    argb.push_back(q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b));
  }
  return argb;
}

TEST_F(DdsDxtTexture, DxtFileIntoADeviceWithoutDxtIsDecodedIntoAnotherFormat) {
  d3d9rt::SetFormatRule(d3d9rt::DefaultAdapterExcept(
      {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}));
  const ExactBlock blocks[] = {
      {D3DFMT_DXT1, ColourBlock(0xFFE0, 0x001F, kTwoColourIndices)},
      // c0 <= c1: three colours and transparent black at index 3.
      {D3DFMT_DXT1, ColourBlock(0x07E0, 0xF81F, kWithTransparent)},
      {D3DFMT_DXT3, Concat(LittleEndian(0xF0F00FF00F0FFFF0, 8),
                           ColourBlock(0xF800, 0x07FF, kTwoColourIndices))},
      // Alpha endpoints 255 and 0, indices 0 and 1 only.
      {D3DFMT_DXT5, Concat({0xFF, 0x00, 0x08, 0x82, 0x20, 0x49, 0x92, 0x04},
                           ColourBlock(0xFFFF, 0x0000, kTwoColourIndices))},
  };
  for (const ExactBlock& b : blocks) {
    SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << b.format);
    DdsLayout layout;
    layout.format = b.format;
    layout.width = layout.height = 8;
    const std::vector<uint8_t> file = BuildDds(layout, [&](UINT, UINT, UINT) { return b.bytes; });
    ComPtr<IDirect3DTexture9> texture;
    UtImageInfo info = {};
    ASSERT_EQ(UtCreateTextureFromFileInMemoryEx(device(), file.data(), UINT(file.size()),
                                                UT_DEFAULT, UT_DEFAULT, 0, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, UT_FILTER_NONE, UT_DEFAULT, 0,
                                                &info, nullptr, texture.GetAddressOf()),
              S_OK);
    EXPECT_EQ(info.Format, b.format);
    ComPtr<IDirect3DSurface9> level0;
    ASSERT_EQ(texture->GetSurfaceLevel(0, level0.GetAddressOf()), D3D_OK);
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(level0->GetDesc(&desc), D3D_OK);
    EXPECT_NE(desc.Format, b.format);
    EXPECT_EQ(desc.Width, 8u);

    // Read back through an A8R8G8B8 copy, whatever format the device chose.
    ComPtr<IDirect3DSurface9> argb;
    ASSERT_EQ(device()->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                    argb.GetAddressOf(), nullptr),
              D3D_OK);
    ASSERT_EQ(UtLoadSurfaceFromSurface(argb.Get(), nullptr, nullptr, level0.Get(), nullptr,
                                       nullptr, UT_FILTER_NONE, 0),
              S_OK);
    const std::vector<uint32_t> expected = LibraryDecode(b);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(argb->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < 8; ++y)
      for (UINT x = 0; x < 8; ++x) {
        uint32_t texel;
        std::memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        // An alpha-less format reads back opaque.
        uint32_t want = expected[(y % 4) * 4 + x % 4];
        if (!(desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_A1R5G5B5 ||
              desc.Format == D3DFMT_A4R4G4B4))
          want |= 0xFF000000;
        EXPECT_EQ(texel, want) << "(" << x << ", " << y << ") in format 0x" << std::hex << desc.Format;
      }
    argb->UnlockRect();
  }
}

}  // namespace
