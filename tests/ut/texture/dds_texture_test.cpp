// Textures of every kind from DDS files on the software runtime: cube faces in their order,
// volume slices, levels from the file and levels built below them, and uncompressed,
// palettized and floating-point files.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime_device.h"
#include "tests/ut/image/dds_test_files.h"
#include "ut.h"
#include "ut/pixel/pixel_format.h"

namespace {

class DdsTexture : public RuntimeDeviceTest {};

// This gives whole bytes per texel from the format table. The tests here use it only with formats
// of 8, 16, 32 or 64 bits.
UINT BytesPerPixel(D3DFORMAT format) { return GetPixelFormatInfo(format)->bitsPerPixel / 8; }

// The bytes of the texel at (x, y, z) of a locked box.
std::vector<uint8_t> TexelAt(const void* bits, INT rowPitch, INT slicePitch, D3DFORMAT format,
                             UINT x, UINT y, UINT z = 0) {
  const UINT n = BytesPerPixel(format);
  // The slice, row and texel offsets are widened to size_t before they are multiplied. For a
  // surface, z is 0 and the slice pitch goes unused. For example, x 3, y 1 of a 4-byte format with
  // pitch 16 starts at byte 16 + 12 = 28.
  const uint8_t* p = static_cast<const uint8_t*>(bits) + size_t(z) * slicePitch +
                     size_t(y) * rowPitch + size_t(x) * n;
  return std::vector<uint8_t>(p, p + n);
}

// Every texel of a surface equals `expected`; reports the first that does not.
void ExpectSurfaceFilled(IDirect3DSurface9* surface, const std::vector<uint8_t>& expected) {
  D3DSURFACE_DESC desc = {};
  // An ASSERT inside this void helper returns only from the helper, and the calling test goes on.
  ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
  D3DLOCKED_RECT locked = {};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (UINT y = 0; y < desc.Height; ++y)
    for (UINT x = 0; x < desc.Width; ++x) {
      const std::vector<uint8_t> texel = TexelAt(locked.pBits, locked.Pitch, 0, desc.Format, x, y);
      // The loop stops at the first mismatch, so one wrong fill gives one failure rather than one
      // per texel. The surface is unlocked before leaving so it can be locked again.
      if (texel != expected) {
        ADD_FAILURE() << "texel (" << x << ", " << y << ") differs";
        surface->UnlockRect();
        return;
      }
    }
  surface->UnlockRect();
}

// This is the 4-byte unit compared against locked A8R8G8B8 memory, built by LittleEndian from the
// colour word.
std::vector<uint8_t> Argb(uint32_t value) { return LittleEndian(value, 4); }

// Face f, level l of the test files: a colour that names both.
uint32_t FaceLevelColour(UINT face, UINT level) {
  // Red grows with the face and green with the level, so no two face-level pairs share a colour.
  // For example, face 2, level 1 gives 0xFF606011.
  return 0xFF000000u | (0x20u * (face + 1)) << 16 | (0x30u * (level + 1)) << 8 | 0x11u;
}

TEST_F(DdsTexture, CubeFacesGoToTheirFacesWithTheFileLevelsAndFilteredOnes) {
  DdsLayout layout;
  layout.format = D3DFMT_A8R8G8B8;
  layout.width = layout.height = 8;
  layout.mipCount = 2;
  layout.cube = true;
  // The lambda supplies the repeated unit for each face and level, so every surface in the file is
  // a single colour.
  const std::vector<uint8_t> file =
      BuildDds(layout, [](UINT f, UINT l, UINT) { return Argb(FaceLevelColour(f, l)); });
  ComPtr<IDirect3DCubeTexture9> cube;
  UtImageInfo info = {};
  // The default size and level count let the texture take the full chain down to 1x1, even though
  // the file holds only two levels.
  ASSERT_EQ(UtCreateCubeTextureFromFileInMemoryEx(device(), file.data(), UINT(file.size()),
                                                  UT_DEFAULT, UT_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                  D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0,
                                                  &info, nullptr, cube.GetAddressOf()),
            S_OK);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  // info reports the file's own level count, 2, not the 4 levels the texture gets.
  EXPECT_EQ(info.MipLevels, 2u);
  // An 8x8 cube has levels of 8, 4, 2 and 1, which makes four.
  ASSERT_EQ(cube->GetLevelCount(), 4u);
  for (UINT face = 0; face < 6; ++face)
    for (UINT level = 0; level < 4; ++level) {
      SCOPED_TRACE(testing::Message() << "face " << face << " level " << level);
      ComPtr<IDirect3DSurface9> surface;
      ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, surface.GetAddressOf()),
                D3D_OK);
      // Levels 2 and 3 are built from the file's level 1 of the same face; flat stays flat.
      ExpectSurfaceFilled(surface.Get(), Argb(FaceLevelColour(face, level < 2 ? level : 1)));
    }

  // As a 2D texture the file gives its first face; a 2D file can't make a cube.
  ComPtr<IDirect3DTexture9> flat;
  ASSERT_EQ(UtCreateTextureFromFileInMemory(device(), file.data(), UINT(file.size()),
                                            flat.GetAddressOf()),
            S_OK);
  ComPtr<IDirect3DSurface9> top;
  ASSERT_EQ(flat->GetSurfaceLevel(0, top.GetAddressOf()), D3D_OK);
  ExpectSurfaceFilled(top.Get(), Argb(FaceLevelColour(0, 0)));
  layout.cube = false;
  const std::vector<uint8_t> plain = BuildDds(layout, [](UINT, UINT, UINT) { return Argb(0); });
  // The pointer starts as null so the check below shows that the failed call leaves no texture
  // behind.
  IDirect3DCubeTexture9* none = nullptr;
  EXPECT_EQ(UtCreateCubeTextureFromFileInMemory(device(), plain.data(), UINT(plain.size()), &none),
            E_FAIL);
  EXPECT_EQ(none, nullptr);
}

TEST_F(DdsTexture, VolumeSlicesKeepTheirPlacesAndMissingLevelsAreFiltered) {
  DdsLayout layout;
  layout.format = D3DFMT_A8R8G8B8;
  layout.width = 4;
  layout.height = 4;
  layout.depth = 4;
  // The file holds two levels, 4x4x4 and 2x2x2. The texture's third level, 1x1x1, is built by the
  // loader's mip filter, because the filter argument UT_FILTER_NONE covers only the load of the
  // file's levels.
  layout.mipCount = 2;
  // Slice s of level l: red 0x40 * s (level 0) or 0x10 + 0x80 * s (level 1).
  auto colour = [](UINT l, UINT s) {
    // Green is fixed and blue carries the level number. So slice 0 of level 1 is 0xFF102201 and
    // slice 1 is 0xFF902201, since 0x10 + 0x80 = 0x90.
    return 0xFF000000u | (l == 0 ? 0x40u * s : 0x10u + 0x80u * s) << 16 | 0x2200u | l;
  };
  const std::vector<uint8_t> file =
      BuildDds(layout, [&](UINT, UINT l, UINT s) { return Argb(colour(l, s)); });
  ComPtr<IDirect3DVolumeTexture9> volume;
  ASSERT_EQ(UtCreateVolumeTextureFromFileInMemoryEx(
                device(), file.data(), UINT(file.size()), UT_DEFAULT, UT_DEFAULT, UT_DEFAULT,
                UT_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, UT_FILTER_NONE, UT_DEFAULT, 0,
                nullptr, nullptr, volume.GetAddressOf()),
            S_OK);
  // Width, height and depth halve from 4 to 2 to 1, which gives three levels.
  ASSERT_EQ(volume->GetLevelCount(), 3u);
  for (UINT level = 0; level < 3; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    D3DVOLUME_DESC desc = {};
    ASSERT_EQ(volume->GetLevelDesc(level, &desc), D3D_OK);
    EXPECT_EQ(desc.Depth, 4u >> level);
    D3DLOCKED_BOX box = {};
    ASSERT_EQ(volume->LockBox(level, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT z = 0; z < desc.Depth; ++z) {
      // Level 2 is the box filter's average of level 1's two slices: red (0x10 + 0x90) / 2.
      const uint32_t expected = level < 2 ? colour(level, z) : 0xFF000000u | 0x50u << 16 | 0x2201u;
      // Only the last texel of each slice is read. Each slice is uniform, so that one texel stands
      // for the whole slice, and it also exercises the far end of both the row and slice pitches.
      EXPECT_EQ(TexelAt(box.pBits, box.RowPitch, box.SlicePitch, desc.Format, desc.Width - 1,
                        desc.Height - 1, z),
                Argb(expected))
          << "slice " << z;
    }
    volume->UnlockBox(level);
  }
}

// Each level of a 2D texture up to the file's count is the file's own; the level count of the
// texture decides how many are used.
TEST_F(DdsTexture, FileLevelsAreUsedAsStoredUpToTheTextureLevelCount) {
  DdsLayout layout;
  layout.format = D3DFMT_R5G6B5;
  layout.width = layout.height = 16;
  layout.mipCount = 5;
  // Each level gets a different colour, so a level filled from another level's data shows up as a
  // mismatch.
  const uint16_t colours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x1234};
  const std::vector<uint8_t> file =
      BuildDds(layout, [&](UINT, UINT l, UINT) { return LittleEndian(colours[l], 2); });
  // Asking for 0 levels gives the full chain from 16 down to 1, which equals the file's five
  // levels. Asking for 3 shortens the chain, and the texture takes the file's first three levels
  // unchanged.
  for (UINT asked : {0u, 3u}) {
    SCOPED_TRACE(testing::Message() << "levels asked " << asked);
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(UtCreateTextureFromFileInMemoryEx(device(), file.data(), UINT(file.size()),
                                                UT_DEFAULT, UT_DEFAULT, asked, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0,
                                                nullptr, nullptr, texture.GetAddressOf()),
              S_OK);
    ASSERT_EQ(texture->GetLevelCount(), asked ? asked : 5u);
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
      ComPtr<IDirect3DSurface9> surface;
      ASSERT_EQ(texture->GetSurfaceLevel(level, surface.GetAddressOf()), D3D_OK);
      SCOPED_TRACE(testing::Message() << "level " << level);
      ExpectSurfaceFilled(surface.Get(), LittleEndian(colours[level], 2));
    }
  }
}

// Uncompressed and floating-point files load into a texture of their own format with their
// bytes unchanged, whatever their channel layout.
TEST_F(DdsTexture, UncompressedAndFloatFilesKeepTheirBytes) {
  // texel holds up to eight bytes. LittleEndian turns it into BytesPerPixel bytes: 1 for L8, 2 for
  // the 16-bit formats and 8 for the 64-bit ones.
  struct Case {
    D3DFORMAT format;
    uint64_t texel;
  } cases[] = {
      {D3DFMT_A8R8G8B8, 0x80C04020},
      {D3DFMT_X8R8G8B8, 0xFFC04020},
      {D3DFMT_A1R5G5B5, 0x8421},
      {D3DFMT_A4R4G4B4, 0x5A3C},
      {D3DFMT_X1R5G5B5, 0x7C1F},
      {D3DFMT_A8B8G8R8, 0x11223344},
      {D3DFMT_A2B10G10R10, 0xC00FFC01},
      {D3DFMT_A2R10G10B10, 0x4FF00C03},
      {D3DFMT_G16R16, 0xFFFF0001},
      {D3DFMT_A16B16G16R16, 0x0123456789ABCDEF},
      {D3DFMT_L8, 0x7F},
      {D3DFMT_A8L8, 0x80FF},
      {D3DFMT_L16, 0xBEEF},
      {D3DFMT_V8U8, 0x81FF},
      {D3DFMT_Q8W8V8U8, 0x7F8001FE},
      {D3DFMT_R16F, 0x3C00},                             // 1.0
      {D3DFMT_G16R16F, 0xC0003800},                      // -2.0, 0.5
      {D3DFMT_A16B16G16R16F, 0x3C00380034003000},        // 1, 0.5, 0.25, 0.125
      {D3DFMT_R32F, 0x3EAAAAAB},                         // 1/3
      {D3DFMT_G32R32F, 0x3F800000C2C80000},              // 1, -100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << c.format);
    DdsLayout layout;
    layout.format = c.format;
    layout.width = 4;
    layout.height = 2;
    const UINT n = BytesPerPixel(c.format);
    const std::vector<uint8_t> texel = LittleEndian(c.texel, int(n));
    const std::vector<uint8_t> file = BuildDds(layout, [&](UINT, UINT, UINT) { return texel; });
    ComPtr<IDirect3DTexture9> texture;
    // D3DFMT_UNKNOWN keeps the file's format, so the texture must come out in c.format with
    // exactly the bytes that were written.
    ASSERT_EQ(UtCreateTextureFromFileInMemoryEx(device(), file.data(), UINT(file.size()),
                                                UT_DEFAULT, UT_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0,
                                                nullptr, nullptr, texture.GetAddressOf()),
              S_OK);
    ComPtr<IDirect3DSurface9> surface;
    ASSERT_EQ(texture->GetSurfaceLevel(0, surface.GetAddressOf()), D3D_OK);
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, c.format);
    ExpectSurfaceFilled(surface.Get(), texel);
  }
}

// The 10-10-10-2 file masks are read as the Direct3D formats of the same names: a file
// described with red in the high bits is an A2B10G10R10 texture whose red is in its low bits.
TEST_F(DdsTexture, TenBitFilesConvertAsTheirDirect3DFormats) {
  DdsLayout layout;
  layout.format = D3DFMT_A2B10G10R10;
  layout.width = layout.height = 4;
  // Low ten bits full, the rest empty, alpha opaque.
  const std::vector<uint8_t> file =
      BuildDds(layout, [](UINT, UINT, UINT) { return LittleEndian(0xC00003FF, 4); });
  ComPtr<IDirect3DTexture9> texture;
  // Asking for A8R8G8B8 forces a conversion. Read as A2B10G10R10, the full low field is red and
  // the two-bit alpha of 3 is opaque, so each texel must become 0xFFFF0000. Read as A2R10G10B10
  // instead, the same field would be blue.
  ASSERT_EQ(UtCreateTextureFromFileInMemoryEx(device(), file.data(), UINT(file.size()), 4, 4, 1,
                                              0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                              UT_FILTER_NONE, UT_DEFAULT, 0, nullptr, nullptr,
                                              texture.GetAddressOf()),
            S_OK);
  ComPtr<IDirect3DSurface9> surface;
  ASSERT_EQ(texture->GetSurfaceLevel(0, surface.GetAddressOf()), D3D_OK);
  ExpectSurfaceFilled(surface.Get(), Argb(0xFFFF0000));
}

TEST_F(DdsTexture, PalettizedFilesBecomeColourOrGreyTextures) {
  std::vector<PALETTEENTRY> palette(256);
  // Entry i has red i, green 255 - i, blue i / 2 and flags 255. So entry 200 gives red 0xC8, green
  // 0x37 and blue 0x64, which is the expected 0xFFC83764.
  for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 255};
  // Entry 7's peFlags value becomes its alpha. With red 7, green 248 and blue 3, the expected
  // texel is 0x4007F803.
  palette[7].peFlags = 0x40;
  std::vector<PALETTEENTRY> grey(256);
  // This is an opaque ramp with equal channels, which the test expects to load as L8 rather than
  // A8R8G8B8.
  for (int i = 0; i < 256; ++i) grey[i] = {BYTE(i), BYTE(i), BYTE(i), 255};
  struct Case {
    const char* name;
    D3DFORMAT format;
    // unit holds the bytes of one pixel: one index for P8, or an index followed by an alpha byte
    // for A8P8.
    std::vector<uint8_t> unit;
    const std::vector<PALETTEENTRY>* palette;
    D3DFORMAT textureFormat;
    std::vector<uint8_t> texel;
  } cases[] = {
      {"P8", D3DFMT_P8, {200}, &palette, D3DFMT_A8R8G8B8, Argb(0xFFC83764)},
      {"P8 of a translucent entry", D3DFMT_P8, {7}, &palette, D3DFMT_A8R8G8B8, Argb(0x4007F803)},
      {"A8P8 takes its alpha from the pixel", D3DFMT_A8P8, {200, 0x80}, &palette,
       D3DFMT_A8R8G8B8, Argb(0x80C83764)},
      {"P8 of the grey ramp", D3DFMT_P8, {0x9A}, &grey, D3DFMT_L8, {0x9A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DdsLayout layout;
    layout.format = c.format;
    layout.width = layout.height = 4;
    const std::vector<uint8_t> file =
        BuildDds(layout, [&](UINT, UINT, UINT) { return c.unit; }, *c.palette);
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(UtCreateTextureFromFileInMemoryEx(device(), file.data(), UINT(file.size()),
                                                UT_DEFAULT, UT_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0,
                                                nullptr, nullptr, texture.GetAddressOf()),
              S_OK);
    ComPtr<IDirect3DSurface9> surface;
    ASSERT_EQ(texture->GetSurfaceLevel(0, surface.GetAddressOf()), D3D_OK);
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
    // Format and texel are both checked, since a grey ramp and a colour palette of the same P8
    // file lead to different texture formats.
    EXPECT_EQ(desc.Format, c.textureFormat);
    ExpectSurfaceFilled(surface.Get(), c.texel);
  }
}

}  // namespace
