// The save entry points on the software runtime: every kind of source into every file format,
// in memory and on disk, read back by the library's own readers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "d3d9/runtime/runtime_config.h"
#include "save_test_support.h"
#include "temp_dir.h"
#include "tests/ut/texture/runtime_device.h"
#include "tests/ut/writers/writer_test_support.h"
#include "ut/image/decoded_image.h"
#include "ut/writers/save_decoded_image.h"

using namespace save_test;
using writer_test::Le16;
using writer_test::Le32;

namespace {

// Fixture for the save entry points, with a software runtime device from RuntimeDeviceTest and two
// helpers that the tests use to make sources and take their levels.
class SaveEntryPoints : public RuntimeDeviceTest {
 protected:
  // The base SetUp runs first. The rule then excludes no format, so CreateTexture can make the
  // signed, float and block-compressed sources the tests below save.
  void SetUp() override {
    RuntimeDeviceTest::SetUp();
    // Sources of every format the writers may meet.
    d3d9rt::SetFormatRule(d3d9rt::EveryFormatExcept({}));
  }
  // A levels count of 0 asks for the full chain down to 1x1. For example, 16x8 gives 5 levels:
  // 16x8, 8x4, 4x2, 2x1 and 1x1. A failed CreateTexture is recorded as a test failure, not an
  // abort, and the returned pointer is then empty.
  ComPtr<IDirect3DTexture9> Texture(UINT width, UINT height, UINT levels, D3DFORMAT format,
                                    D3DPOOL pool = D3DPOOL_MANAGED, DWORD usage = 0) {
    ComPtr<IDirect3DTexture9> texture;
    EXPECT_EQ(device()->CreateTexture(width, height, levels, usage, format, pool, texture.GetAddressOf(), nullptr),
              D3D_OK);
    return texture;
  }
  // The ComPtr holds its own reference to the level, so the caller may release the texture pointer
  // it got it from only after this surface is done with.
  static ComPtr<IDirect3DSurface9> Level(IDirect3DTexture9* texture, UINT level) {
    ComPtr<IDirect3DSurface9> surface;
    texture->GetSurfaceLevel(level, surface.GetAddressOf());
    return surface;
  }
};

// Loads a file's bytes with the library's readers; keeps the bytes, which DDS records point into.
struct Loaded {
  // Declared before `image` so that it is built first and destroyed last. The records that `image`
  // keeps for a DDS file point into these bytes, and they must outlive them.
  std::vector<uint8_t> bytes;
  DecodedImage image;
  // Zeroed so that fields Load does not fill compare as 0, not as garbage, when a test reads them
  // after a failed load.
  UtImageInfo info{};
  // Stays E_FAIL for an empty file, because Load is then never called. A failed save thus shows up
  // as a failed load, not as a read of no bytes.
  HRESULT result = E_FAIL;
  explicit Loaded(std::vector<uint8_t> file) : bytes(std::move(file)) {
    result = bytes.empty() ? E_FAIL : image.Load(bytes.data(), UINT(bytes.size()), &info, TRUE);
  }
};

// Packed rows of a record, `rowBytes` each.
std::vector<uint8_t> Rows(const DecodedImage& image, UINT rowBytes, UINT rows) {
  std::vector<uint8_t> out;
  // Drops the row pitch padding and packs `rows` rows of `rowBytes` each. For example, a 5-pixel
  // row of a 16-bit format keeps 10 bytes. For block formats a row is a row of blocks.
  for (UINT y = 0; y < rows; ++y) {
    const auto* row = static_cast<const uint8_t*>(image.pixels) + size_t(y) * image.rowPitch;
    out.insert(out.end(), row, row + rowBytes);
  }
  return out;
}

// Each null pointer, refused file format, bad rectangle or unstorable format must give
// D3DERR_INVALIDCALL before anything is written.
TEST_F(SaveEntryPoints, RefusedArgumentsAndFileFormats) {
  ComPtr<IDirect3DTexture9> texture = Texture(4, 4, 1, D3DFMT_A8R8G8B8);
  ComPtr<IDirect3DSurface9> surface = Level(texture.Get(), 0);
  UtBuffer* buffer = nullptr;
  EXPECT_EQ(UtSaveSurfaceToFileInMemory(nullptr, UT_IFF_BMP, surface.Get(), nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtSaveSurfaceToFileInMemory(&buffer, UT_IFF_BMP, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtSaveSurfaceToFileA(nullptr, UT_IFF_BMP, surface.Get(), nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtSaveVolumeToFileInMemory(&buffer, UT_IFF_DDS, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_DDS, nullptr, nullptr), D3DERR_INVALIDCALL);
  // TGA and PPM are refused for saving, as are a value past the defined ones and the DWORD-forcing
  // sentinel, for surfaces and textures alike.
  for (UtImageFileFormat refused : {UT_IFF_TGA, UT_IFF_PPM, UtImageFileFormat(9), UT_IFF_FORCE_DWORD}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(UtSaveSurfaceToFileInMemory(&buffer, refused, surface.Get(), nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(UtSaveTextureToFileInMemory(&buffer, refused, texture.Get(), nullptr), D3DERR_INVALIDCALL);
  }
  // A rectangle outside the surface.
  const RECT outside = {2, 2, 8, 8};
  // Right and bottom of 8 pass the 4x4 surface's edge, so the rectangle is refused rather than
  // clipped.
  EXPECT_EQ(UtSaveSurfaceToFileInMemory(&buffer, UT_IFF_BMP, surface.Get(), nullptr, &outside), D3DERR_INVALIDCALL);
  // Signed formats have no colour stand-in.
  ComPtr<IDirect3DTexture9> bump = Texture(4, 4, 1, D3DFMT_V8U8);
  // V8U8 itself goes into DDS (see the stored-format cases), but JPEG and PNG have no format for
  // signed data.
  EXPECT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_JPG, bump.Get(), nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_PNG, bump.Get(), nullptr), D3DERR_INVALIDCALL);
  // Every call above failed, so the out pointer must still be the null it started as.
  EXPECT_EQ(buffer, nullptr);  // written only on success
}

TEST_F(SaveEntryPoints, ABufferHoldsExactlyTheFile) {
  // 2x2 of a 24-bit format: 6 bytes per row padded to 8. The file is 14 bytes of file header, 40
  // of info header, 2 rows of 8 bytes and 2 bytes after them, 72 in all.
  ComPtr<IDirect3DTexture9> texture = Texture(2, 2, 1, D3DFMT_R8G8B8);
  FillTexture(texture.Get());
  UtBuffer* buffer = nullptr;
  ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_BMP, texture.Get(), nullptr), S_OK);
  const std::vector<uint8_t> bmp = TakeBuffer(buffer);
  EXPECT_EQ(bmp.size(), 14u + 40 + 2 * 8 + 2);
  // Bytes 2..5 of a BMP file header hold the file's size, which must equal the buffer's length
  // exactly.
  EXPECT_EQ(Le32(bmp, 2), bmp.size());
}

// Each stored format as it is, or converted to the file format's closest one.
TEST_F(SaveEntryPoints, StoredFormatsOfEachFileFormat) {
  struct Case {
    D3DFORMAT source;
    UtImageFileFormat file;
    D3DFORMAT stored;  // as the library's reader reports it
  };
  // JPEG stores every source as X8R8G8B8: alpha is dropped, and a 16-bit source is widened to 8
  // bits per channel.
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, UT_IFF_BMP, D3DFMT_A8R8G8B8},   {D3DFMT_R5G6B5, UT_IFF_BMP, D3DFMT_R5G6B5},
      {D3DFMT_A8R8G8B8, UT_IFF_DDS, D3DFMT_A8R8G8B8},   {D3DFMT_V8U8, UT_IFF_DDS, D3DFMT_V8U8},
      {D3DFMT_A16B16G16R16F, UT_IFF_DDS, D3DFMT_A16B16G16R16F},
      {D3DFMT_DXT3, UT_IFF_DDS, D3DFMT_DXT3},           {D3DFMT_A8R8G8B8, UT_IFF_JPG, D3DFMT_X8R8G8B8},
      {D3DFMT_R5G6B5, UT_IFF_JPG, D3DFMT_X8R8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " as " << c.file);
    ComPtr<IDirect3DTexture9> texture = Texture(8, 8, 1, c.source);
    FillTexture(texture.Get());
    UtBuffer* buffer = nullptr;
    ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, c.file, texture.Get(), nullptr), S_OK);
    const std::vector<uint8_t> bytes = TakeBuffer(buffer);
    // Offset 28 is the info header's bit count (14 bytes of file header plus 14 into the info
    // header), compared with the stored format's bits per pixel.
    if (c.file == UT_IFF_BMP) {
      // Our BMP reader is not needed to tell the stored format: 32 bits stay 32, 16 stay 16.
      EXPECT_EQ(Le16(bytes, 28), GetPixelFormatInfo(c.stored)->bitsPerPixel);
      continue;
    }
    // DDS and JPEG are told apart by what the library's reader reports as the format.
    Loaded loaded(bytes);
    ASSERT_EQ(loaded.result, S_OK);
    EXPECT_EQ(loaded.info.Format, c.stored);
  }
}

// Lossless round trips through the DDS reader: a 2D texture's levels, a rectangle of a
// surface, a DXT rectangle widened to its blocks.
TEST_F(SaveEntryPoints, DdsRoundTripOfLevelsAndRectangles) {
  // A1R5G5B5 at 16x8 with a full chain: 5 levels. FillTexture returns each level's packed bytes,
  // top level first.
  ComPtr<IDirect3DTexture9> texture = Texture(16, 8, 0, D3DFMT_A1R5G5B5);
  const std::vector<std::vector<uint8_t>> levels = FillTexture(texture.Get());
  UtBuffer* buffer = nullptr;
  ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_DDS, texture.Get(), nullptr), S_OK);
  Loaded all(TakeBuffer(buffer));
  ASSERT_EQ(all.result, S_OK);
  EXPECT_EQ(all.info.MipLevels, 5u);
  const DecodedImage* level = &all.image;
  // Levels are chained through nextLevel. An early null means the reader found fewer levels than
  // were written.
  for (UINT l = 0; l < 5; ++l, level = level->nextLevel) {
    ASSERT_NE(level, nullptr);
    // At 2 bytes per pixel, each level's packed row is width * 2 bytes.
    EXPECT_EQ(Rows(*level, level->width * 2, level->height), levels[l]) << "level " << l;
  }

  // Columns 3..12 and rows 2..6 of the top level: 10x5 pixels.
  const RECT rect = {3, 2, 13, 7};
  ASSERT_EQ(UtSaveSurfaceToFileInMemory(&buffer, UT_IFF_DDS, Level(texture.Get(), 0).Get(), nullptr, &rect), S_OK);
  Loaded part(TakeBuffer(buffer));
  ASSERT_EQ(part.result, S_OK);
  ASSERT_EQ(part.info.Width, 10u);
  ASSERT_EQ(part.info.Height, 5u);
  std::vector<uint8_t> expected;
  // Row y of the rectangle is bytes (y*16+3)*2 to (y*16+13)*2 of the level. For y = 2 that is 70
  // to 90, which gives 20 bytes.
  for (UINT y = 2; y < 7; ++y) expected.insert(expected.end(), &levels[0][(y * 16 + 3) * 2], &levels[0][(y * 16 + 13) * 2]);
  EXPECT_EQ(Rows(part.image, 20, 5), expected);

  // 16x16 DXT1 is 4x4 blocks of 8 bytes, so each block row holds 32 bytes.
  ComPtr<IDirect3DTexture9> dxt = Texture(16, 16, 1, D3DFMT_DXT1);
  const std::vector<uint8_t> blocks = FillTexture(dxt.Get())[0];  // 4 rows of 4 blocks
  // x 5..10 falls in block columns 1 and 2 (5/4 and 10/4), and y 6..8 in block rows 1 and 2. Only
  // the top-left corner moves down to a block edge, to (4, 4).
  const RECT inside = {5, 6, 11, 9};  // blocks 1..2 of block rows 1..2
  ASSERT_EQ(UtSaveSurfaceToFileInMemory(&buffer, UT_IFF_DDS, Level(dxt.Get(), 0).Get(), nullptr, &inside), S_OK);
  Loaded widened(TakeBuffer(buffer));
  ASSERT_EQ(widened.result, S_OK);
  EXPECT_EQ(widened.info.Format, D3DFMT_DXT1);
  // Width 11 - 4 = 7 and height 9 - 4 = 5. The stored blocks still cover 8x8 pixels.
  EXPECT_EQ(widened.info.Width, 7u);  // from column 4 of the block holding the corner
  EXPECT_EQ(widened.info.Height, 5u);
  std::vector<uint8_t> expectedBlocks;
  // From each of block rows 1 and 2, skip block 0 (8 bytes) and take blocks 1 and 2 (16 bytes).
  // Rows then compares 2 rows of 16 bytes.
  for (UINT row = 1; row < 3; ++row) expectedBlocks.insert(expectedBlocks.end(), &blocks[row * 32 + 8], &blocks[row * 32 + 24]);
  EXPECT_EQ(Rows(widened.image, 16, 2), expectedBlocks);
}

TEST_F(SaveEntryPoints, CubeTextureAllFacesAsDdsOnlyThePositiveXTopLevelOtherwise) {
  ComPtr<IDirect3DCubeTexture9> cube;
  // Edge 8 with 3 levels: 8, 4 and 2.
  ASSERT_EQ(device()->CreateCubeTexture(8, 3, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, cube.GetAddressOf(), nullptr),
            D3D_OK);
  // FillTexture lists levels face by face, so face f's level l is entry f * 3 + l.
  const std::vector<std::vector<uint8_t>> levels = FillTexture(cube.Get());
  UtBuffer* buffer = nullptr;
  ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_DDS, cube.Get(), nullptr), S_OK);
  Loaded dds(TakeBuffer(buffer));
  ASSERT_EQ(dds.result, S_OK);
  EXPECT_EQ(dds.info.ResourceType, D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(dds.info.MipLevels, 3u);
  const DecodedImage* face = &dds.image;
  // Faces are chained through nextFace, and each face carries its own nextLevel chain.
  for (UINT f = 0; f < 6; ++f, face = face->nextFace) {
    ASSERT_NE(face, nullptr);
    const DecodedImage* level = face;
    for (UINT l = 0; l < 3; ++l, level = level->nextLevel) {
      ASSERT_NE(level, nullptr);
      EXPECT_EQ(Rows(*level, level->width * 4, level->height), levels[f * 3 + l]) << "face " << f << " level " << l;
    }
  }

  // As BMP only one 8x8 image of 4 bytes per pixel is written: 54 bytes of headers, 256 of pixels
  // and 2 after them.
  ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_BMP, cube.Get(), nullptr), S_OK);
  const std::vector<uint8_t> bmp = TakeBuffer(buffer);
  ASSERT_EQ(bmp.size(), 14u + 40 + 8 * 8 * 4 + 2);
  // BMP rows run bottom-up, so the first 32 bytes after the headers are row 7 of entry 0, the
  // positive X face's top level.
  EXPECT_EQ(0, std::memcmp(bmp.data() + 54, levels[0].data() + 7 * 32, 32));  // bottom row of +X first
}

TEST_F(SaveEntryPoints, VolumeTexturesAndVolumeBoxes) {
  ComPtr<IDirect3DVolumeTexture9> volume;
  // 4x4x4 L8 with a full chain gives 3 levels of 4, 2 and 1 texels on a side, at one byte per
  // texel.
  ASSERT_EQ(device()->CreateVolumeTexture(4, 4, 4, 0, 0, D3DFMT_L8, D3DPOOL_MANAGED, volume.GetAddressOf(), nullptr),
            D3D_OK);
  const std::vector<std::vector<uint8_t>> levels = FillTexture(volume.Get());
  UtBuffer* buffer = nullptr;
  ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_DDS, volume.Get(), nullptr), S_OK);
  Loaded dds(TakeBuffer(buffer));
  ASSERT_EQ(dds.result, S_OK);
  EXPECT_EQ(dds.info.ResourceType, D3DRTYPE_VOLUMETEXTURE);
  EXPECT_EQ(dds.info.Depth, 4u);
  EXPECT_EQ(dds.info.MipLevels, 3u);
  // The top level packs to 64 bytes, and level 1 to 2x2x2 = 8 bytes.
  EXPECT_EQ(0, std::memcmp(dds.image.pixels, levels[0].data(), 64));
  EXPECT_EQ(0, std::memcmp(dds.image.nextLevel->pixels, levels[1].data(), 8));

  ComPtr<IDirect3DVolume9> top;
  ASSERT_EQ(volume->GetVolumeLevel(0, top.GetAddressOf()), D3D_OK);
  // D3DBOX order is left, top, right, bottom, front, back: x 1..2, y 0..1 and z 1..2, which is
  // 2x2x2 = 8 bytes.
  const D3DBOX box = {1, 0, 3, 2, 1, 3};
  ASSERT_EQ(UtSaveVolumeToFileInMemory(&buffer, UT_IFF_DDS, top.Get(), nullptr, &box), S_OK);
  Loaded part(TakeBuffer(buffer));
  ASSERT_EQ(part.result, S_OK);
  EXPECT_EQ(part.info.Depth, 2u);
  std::vector<uint8_t> expected, got(static_cast<const uint8_t*>(part.image.pixels),
                                     static_cast<const uint8_t*>(part.image.pixels) + 8);
  // Texel (x, y, z) of the top level is byte z*16 + y*4 + x of its packed slices.
  for (UINT z = 1; z < 3; ++z)
    for (UINT y = 0; y < 2; ++y)
      for (UINT x = 1; x < 3; ++x) expected.push_back(levels[0][z * 16 + y * 4 + x]);
  EXPECT_EQ(got, expected);

  // As BMP a volume gives its first slice.
  ASSERT_EQ(UtSaveVolumeToFileInMemory(&buffer, UT_IFF_BMP, top.Get(), nullptr, nullptr), S_OK);
  const std::vector<uint8_t> bmp = TakeBuffer(buffer);
  // An L8 BMP carries a 256-entry colour table: 14 + 40 + 1024 = 1078 bytes of headers, then 4
  // rows of 4 bytes, then 2.
  ASSERT_EQ(bmp.size(), 1078u + 16 + 2);
  // The first row in the file is the bottom one, y = 3 of slice 0, which is bytes 12..15.
  EXPECT_EQ(0, std::memcmp(bmp.data() + 1078, levels[0].data() + 12, 4));
}

TEST_F(SaveEntryPoints, PalettizedSurfacesWithAndWithoutAPalette) {
  ComPtr<IDirect3DTexture9> texture = Texture(4, 4, 1, D3DFMT_P8);
  const std::vector<uint8_t> indices = FillTexture(texture.Get())[0];
  PALETTEENTRY palette[256];
  // Entry i has red i, so an entry's index can be checked from its red byte.
  for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(255 - i), BYTE(i ^ 0x55), 255};
  UtBuffer* buffer = nullptr;
  ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_BMP, texture.Get(), palette), S_OK);
  std::vector<uint8_t> bmp = TakeBuffer(buffer);
  // With a palette, the indices are kept as an 8-bit BMP.
  EXPECT_EQ(Le16(bmp, 28), 8u);
  // The colour table starts at 54. Its entries are blue, green, red and a reserved byte, so byte 2
  // of entry 7 is its red.
  EXPECT_EQ(bmp[54 + 4 * 7 + 2], 7);  // entry 7's red

  // Without a palette: converted to a colour format of the list.
  ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_BMP, texture.Get(), nullptr), S_OK);
  bmp = TakeBuffer(buffer);
  EXPECT_GT(Le16(bmp, 28), 8u);

  // As DDS, the palette goes with the indices.
  ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_DDS, texture.Get(), palette), S_OK);
  Loaded dds(TakeBuffer(buffer));
  ASSERT_EQ(dds.result, S_OK);
  EXPECT_EQ(dds.info.Format, D3DFMT_P8);
  ASSERT_NE(dds.image.palette, nullptr);
  // 256 entries of 4 bytes each: the palette must come back byte for byte.
  EXPECT_EQ(0, std::memcmp(dds.image.palette, palette, 1024));
  EXPECT_EQ(Rows(dds.image, 4, 4), indices);
}

// Lossless round trips through the library's BMP and PNG readers: every format BMP stores
// comes back with the same bytes, in its own format but for the 8-bit ones (read as indices
// into the colour table written for them) and X8R8G8B8 (whose unused bytes, not all zero,
// the reader takes for alpha); PNG gives back the colours.
TEST_F(SaveEntryPoints, BmpAndPngRoundTripThroughTheLibrarysReaders) {
  PALETTEENTRY palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i * 3), BYTE(255 - i), BYTE(i ^ 0x33), 255};
  // StoredFormats ends its list with D3DFMT_UNKNOWN.
  for (const D3DFORMAT* format = StoredFormats(UT_IFF_BMP); *format != D3DFMT_UNKNOWN; ++format) {
    SCOPED_TRACE(*format);
    // A width of 5 makes most formats' rows need padding to a multiple of 4 bytes.
    ComPtr<IDirect3DTexture9> texture = Texture(5, 3, 1, *format);
    const std::vector<uint8_t> stored = FillTexture(texture.Get())[0];
    // The same writer is used for both file formats, and the reader must report which one it was
    // given.
    for (UtImageFileFormat file : {UT_IFF_BMP, UT_IFF_DIB}) {
      UtBuffer* buffer = nullptr;
      ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, file, texture.Get(), palette), S_OK);
      Loaded bmp(TakeBuffer(buffer));
      ASSERT_EQ(bmp.result, S_OK);
      EXPECT_EQ(bmp.info.ImageFileFormat, file);
      // L8 and R3G3B2 are written as indices into a table, so they read back as P8. X8R8G8B8 reads
      // back as A8R8G8B8.
      const D3DFORMAT expected = *format == D3DFMT_L8 || *format == D3DFMT_R3G3B2 ? D3DFMT_P8
                                 : *format == D3DFMT_X8R8G8B8                    ? D3DFMT_A8R8G8B8
                                                                                 : *format;
      EXPECT_EQ(bmp.image.format, expected);
      if (*format == D3DFMT_L8) {
        ASSERT_NE(bmp.image.palette, nullptr);
        // The table written for L8 is a grey ramp, so entry 200 has red and blue of 200.
        EXPECT_EQ(bmp.image.palette[200].peRed, 200);
        EXPECT_EQ(bmp.image.palette[200].peBlue, 200);
      }
      // Packed bytes per row. For example, a 16-bit format gives 10 and a 24-bit one 15.
      const UINT rowBytes = 5 * GetPixelFormatInfo(*format)->bitsPerPixel / 8;
      EXPECT_EQ(Rows(bmp.image, rowBytes, 3), stored);
    }
  }

  ComPtr<IDirect3DTexture9> texture = Texture(6, 4, 1, D3DFMT_X8R8G8B8);
  const std::vector<uint8_t> stored = FillTexture(texture.Get())[0];
  UtBuffer* buffer = nullptr;
  ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_PNG, texture.Get(), nullptr), S_OK);
  Loaded png(TakeBuffer(buffer));
  ASSERT_EQ(png.result, S_OK);
  EXPECT_EQ(png.info.ImageFileFormat, UT_IFF_PNG);
  ASSERT_EQ(png.image.format, D3DFMT_X8R8G8B8);
  const std::vector<uint8_t> rows = Rows(png.image, 6 * 4, 4);
  // Byte 3 of each pixel is the unused X byte and is skipped. Only the first differing byte is
  // reported.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i % 4 != 3 && rows[i] != stored[i]) {
      ADD_FAILURE() << "byte " << i << ": " << int(rows[i]) << " read back, " << int(stored[i]) << " saved";
      break;
    }
  }
}

// JPEG is lossy: a smooth picture comes back within a few steps on average.
TEST_F(SaveEntryPoints, JpegRoundTripWithinItsError) {
  ComPtr<IDirect3DTexture9> texture = Texture(64, 48, 1, D3DFMT_A8R8G8B8);
  const std::vector<uint8_t> picture = SmoothPicture(64, 48);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // 64 pixels of 4 bytes make 256 bytes per row of the picture, copied past the texture's pitch.
  for (UINT y = 0; y < 48; ++y) std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &picture[y * 256], 256);
  texture->UnlockRect(0);
  UtBuffer* buffer = nullptr;
  ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_JPG, texture.Get(), nullptr), S_OK);
  Loaded jpeg(TakeBuffer(buffer));
  ASSERT_EQ(jpeg.result, S_OK);
  EXPECT_EQ(jpeg.info.ImageFileFormat, UT_IFF_JPG);
  ASSERT_EQ(jpeg.image.format, D3DFMT_X8R8G8B8);
  double sum = 0;
  int worst = 0;
  // Only the three colour bytes of each pixel are compared, because JPEG stores no alpha.
  for (UINT y = 0; y < 48; ++y)
    for (UINT x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) {
        const int ours = static_cast<const uint8_t*>(jpeg.image.pixels)[y * jpeg.image.rowPitch + x * 4 + c];
        const int diff = std::abs(ours - picture[(y * 64 + x) * 4 + c]);
        sum += diff;
        worst = std::max(worst, diff);
      }
  // A mean error under 2 steps and a worst of at most 16 on a smooth picture.
  EXPECT_LT(sum / (64 * 48 * 3), 2.0);
  EXPECT_LE(worst, 16);
}

// The file is libjpeg's with its defaults, from the red, green, blue bytes of the pixels: the
// same bytes whichever way the rows are handed to libjpeg.
TEST_F(SaveEntryPoints, JpegFileIsLibjpegsDefaultEncodeOfTheRgbRows) {
  constexpr UINT kWidth = 40, kHeight = 24;
  ComPtr<IDirect3DTexture9> texture = Texture(kWidth, kHeight, 1, D3DFMT_X8R8G8B8);
  // X8R8G8B8 lies in memory as blue, green, red and an unused byte.
  const std::vector<uint8_t> bgrx = FillTexture(texture.Get())[0];
  UtBuffer* buffer = nullptr;
  ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_JPG, texture.Get(), nullptr), S_OK);
  const std::vector<uint8_t> ours = TakeBuffer(buffer);

  std::vector<uint8_t> rgb;
  // Each pixel is reordered to red, green, blue, and its fourth byte is dropped.
  for (size_t i = 0; i < bgrx.size(); i += 4) rgb.insert(rgb.end(), {bgrx[i + 2], bgrx[i + 1], bgrx[i]});
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output with malloc, which is why it is released with free below.
  jpeg_mem_dest(&cinfo, &out, &size);
  // The colour space is set before jpeg_set_defaults because the defaults it picks depend on it.
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  jpeg_start_compress(&cinfo, TRUE);
  // One scanline per call. The result must not depend on how many rows are handed over at once.
  for (UINT y = 0; y < kHeight; ++y) {
    JSAMPROW row = &rgb[size_t(y) * kWidth * 3];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const std::vector<uint8_t> bare(out, out + size);
  free(out);
  // The whole file must match byte for byte, headers included.
  EXPECT_TRUE(ours == bare) << "ours " << ours.size() << " bytes, libjpeg's " << bare.size();
}

TEST_F(SaveEntryPoints, NarrowAndWidePathsWriteTheBytesOfTheBuffer) {
  win32_test::TempDir dir;
  ComPtr<IDirect3DTexture9> texture = Texture(5, 3, 1, D3DFMT_X1R5G5B5);
  FillTexture(texture.Get());
  ComPtr<IDirect3DSurface9> surface = Level(texture.Get(), 0);
  // Each format is saved to memory, to a narrow path and to a wide path, and every file must equal
  // the buffer.
  for (UtImageFileFormat file : {UT_IFF_BMP, UT_IFF_DIB, UT_IFF_PNG, UT_IFF_JPG, UT_IFF_DDS, UT_IFF_PFM}) {
    SCOPED_TRACE(file);
    UtBuffer* buffer = nullptr;
    ASSERT_EQ(UtSaveSurfaceToFileInMemory(&buffer, file, surface.Get(), nullptr, nullptr), S_OK);
    const std::vector<uint8_t> inMemory = TakeBuffer(buffer);
    const std::string narrow = dir.File("narrow.img");
    ASSERT_EQ(UtSaveSurfaceToFileA(narrow.c_str(), file, surface.Get(), nullptr, nullptr), S_OK);
    EXPECT_EQ(ReadFileBytes(narrow), inMemory);
    // A wide path with non-ASCII characters in its name.
    const std::wstring wide = std::wstring(dir.path().begin(), dir.path().end()) + L"/\u0448\u0438\u0440\u043e\u043a\u0438\u0439.img";
    ASSERT_EQ(UtSaveSurfaceToFileW(wide.c_str(), file, surface.Get(), nullptr, nullptr), S_OK);
    // The wide name is read back as the same name spelled in UTF-8 bytes.
    EXPECT_EQ(ReadFileBytes(dir.path() + "/\xd1\x88\xd0\xb8\xd1\x80\xd0\xbe\xd0\xba\xd0\xb8\xd0\xb9.img"), inMemory);
    // A second save replaces the file.
    ASSERT_EQ(UtSaveTextureToFileA(narrow.c_str(), file, texture.Get(), nullptr), S_OK);
    EXPECT_EQ(ReadFileBytes(narrow), inMemory);
  }
  // A folder that does not exist fails as the stream's open does.
  EXPECT_EQ(UtSaveSurfaceToFileA(dir.File("no/such/folder.bmp").c_str(), UT_IFF_BMP, surface.Get(), nullptr, nullptr),
            UTERR_INVALIDDATA);
}

// The file is written, but pixels read from a lost device's video memory are not reliable.
TEST_F(SaveEntryPoints, DefaultPoolOfALostDevice) {
  win32_test::TempDir dir;
  // A dynamic default-pool texture is taken to live in video memory, and a managed one next to it
  // is saved for comparison.
  ComPtr<IDirect3DTexture9> texture = Texture(4, 4, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC);
  ComPtr<IDirect3DTexture9> managed = Texture(4, 4, 1, D3DFMT_A8R8G8B8);
  d3d9rt::SetDeviceState(d3d9rt::DeviceState::kLost);
  const std::string path = dir.File("lost.bmp");
  // The save reports D3DERR_DEVICELOST, yet the file is written in full: 54 bytes of headers,
  // 4x4x4 = 64 bytes of pixels and 2.
  EXPECT_EQ(UtSaveTextureToFileA(path.c_str(), UT_IFF_BMP, texture.Get(), nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(ReadFileBytes(path).size(), 14u + 40 + 64 + 2);
  EXPECT_EQ(UtSaveSurfaceToFileA(path.c_str(), UT_IFF_BMP, Level(texture.Get(), 0).Get(), nullptr, nullptr),
            D3DERR_DEVICELOST);
  UtBuffer* buffer = nullptr;
  // The managed copy is unaffected by the lost state.
  EXPECT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_BMP, managed.Get(), nullptr), S_OK);
  TakeBuffer(buffer);
  d3d9rt::SetDeviceState(d3d9rt::DeviceState::kOperational);
  // Once the device is operational again, the same save succeeds.
  EXPECT_EQ(UtSaveTextureToFileA(path.c_str(), UT_IFF_BMP, texture.Get(), nullptr), S_OK);
}

// "%f"-style fields keep their point in a locale whose decimal separator is a comma.
TEST_F(SaveEntryPoints, PfmHeaderInACommaLocale) {
  // The cast makes the null base argument a locale_t.
  locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
  if (!german) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  // uselocale changes only this thread's locale, which the writer's formatting then sees.
  const locale_t previous = uselocale(german);
  ComPtr<IDirect3DTexture9> texture = Texture(2, 2, 1, D3DFMT_A32B32G32R32F);
  FillTexture(texture.Get());
  UtBuffer* buffer = nullptr;
  const HRESULT hr = UtSaveTextureToFileInMemory(&buffer, UT_IFF_PFM, texture.Get(), nullptr);
  char check[16];
  // Formatted under the same locale to prove that it really uses a comma.
  std::snprintf(check, sizeof check, "%.1f", 1.5);
  // The old locale is restored before any assertion, so a failing ASSERT cannot leave the comma
  // locale in force.
  uselocale(previous);
  freelocale(german);
  ASSERT_EQ(hr, S_OK);
  const std::vector<uint8_t> pfm = TakeBuffer(buffer);
  EXPECT_STREQ(check, "1,5");  // the locale was in force for the caller
  // 17 bytes: "PF" for colour, the size 2 2, and a scale of -1 whose sign marks little-endian
  // data, with a point and not a comma.
  EXPECT_EQ(std::string(pfm.begin(), pfm.begin() + 17), "PF\n2 2\n-1.000000\n");
}

}  // namespace

namespace {

// A pair-format surface with distinct bytes in every pixel pair.
ComPtr<IDirect3DSurface9> PairSurface(IDirect3DDevice9* device, D3DFORMAT format, UINT width, UINT height,
                                      std::vector<uint8_t>* bytes) {
  // Pair formats take 2 bytes per pixel. The bytes run 16 + (y*37 + i*11) % 220, within 16..235.
  // For example, y = 0 and i = 1 gives 27. The packed bytes go back through `bytes`, width * 2 per
  // row.
  ComPtr<IDirect3DSurface9> surface;
  EXPECT_EQ(device->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_SYSTEMMEM, surface.GetAddressOf(),
                                                nullptr),
            D3D_OK);
  // Creation failed, and that is already recorded. The empty pointer lets the caller's ASSERT stop
  // the test.
  if (!surface) return surface;
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  bytes->clear();
  for (UINT y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
    for (UINT i = 0; i < width * 2; ++i) row[i] = uint8_t(16 + (y * 37 + i * 11) % 220);
    bytes->insert(bytes->end(), row, row + width * 2);
  }
  surface->UnlockRect();
  return surface;
}

}  // namespace

// Pair formats go into DDS as stored, and into other files through the pair codecs: the BMP
// holds what a conversion of the surface to X8R8G8B8 gives.
TEST_F(SaveEntryPoints, PairFormatSurfacesAsDdsAndAsBmp) {
  // Each format holds two pixels in 4 bytes, so the width of 10 is even.
  for (const D3DFORMAT format : {D3DFMT_YUY2, D3DFMT_UYVY, D3DFMT_R8G8_B8G8, D3DFMT_G8R8_G8B8}) {
    SCOPED_TRACE(format);
    std::vector<uint8_t> stored;
    const ComPtr<IDirect3DSurface9> surface = PairSurface(device(), format, 10, 3, &stored);
    ASSERT_TRUE(surface);
    UtBuffer* buffer = nullptr;
    ASSERT_EQ(UtSaveSurfaceToFileInMemory(&buffer, UT_IFF_DDS, surface.Get(), nullptr, nullptr), S_OK);
    Loaded dds(TakeBuffer(buffer));
    ASSERT_EQ(dds.result, S_OK);
    EXPECT_EQ(dds.info.Format, format);
    // The DDS keeps the stored bytes: 10 pixels at 2 bytes each, 20 per row.
    EXPECT_EQ(Rows(dds.image, 20, 3), stored);

    // The reference: the library's own conversion of the same surface to X8R8G8B8.
    ComPtr<IDirect3DSurface9> converted;
    ASSERT_EQ(device()->CreateOffscreenPlainSurface(10, 3, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                    converted.GetAddressOf(), nullptr),
              D3D_OK);
    // Saving converts with ordered dithering, as this does.
    ASSERT_EQ(UtLoadSurfaceFromSurface(converted.Get(), nullptr, nullptr, surface.Get(), nullptr, nullptr,
                                       UT_FILTER_NONE | UT_FILTER_DITHER, 0),
              S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(converted->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint8_t> rgb;
    for (UINT y = 0; y < 3; ++y) {
      const auto* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
      // The first three bytes of each pixel are blue, green and red; the unused fourth is dropped.
      for (UINT x = 0; x < 10; ++x) rgb.insert(rgb.end(), row + 4 * x, row + 4 * x + 3);
    }
    converted->UnlockRect();

    ASSERT_EQ(UtSaveSurfaceToFileInMemory(&buffer, UT_IFF_BMP, surface.Get(), nullptr, nullptr), S_OK);
    Loaded bmp(TakeBuffer(buffer));
    ASSERT_EQ(bmp.result, S_OK);
    ASSERT_EQ(bmp.info.Width, 10u);
    std::vector<uint8_t> read;
    // The writer may store 24 or 32 bits. Either way, the first three bytes of a pixel are blue,
    // green and red.
    const UINT bytesPerPixel = bmp.info.Format == D3DFMT_R8G8B8 ? 3 : 4;
    for (UINT y = 0; y < 3; ++y) {
      const auto* row = static_cast<const uint8_t*>(bmp.image.pixels) + size_t(y) * bmp.image.rowPitch;
      for (UINT x = 0; x < 10; ++x) read.insert(read.end(), row + bytesPerPixel * x, row + bytesPerPixel * x + 3);
    }
    // Every pixel must match the reference exactly, with no tolerance.
    EXPECT_EQ(read, rgb);
  }
}
