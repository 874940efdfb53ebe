// The texture-from-file pipeline on the software runtime: sizes, format choices, where each
// level comes from, the staging texture, outputs written on failure, and clean failure paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../image/jpeg_test_files.h"
#include "d3d9/runtime/runtime_config.h"
#include "injected_failures.h"
#include "runtime_device.h"
#include "test_image_reader.h"
#include "ut/image/resource_view.h"
#include "ut.h"

namespace {

// The error every injected failure returns; results are compared with it to see the injected error
// come back unchanged.
constexpr HRESULT kInjected = D3DERR_OUTOFVIDEOMEMORY;

// Create2D passes the vector's data and size as the in-memory file to the Ex form.
class TextureFromFile : public RuntimeDeviceTest {
 protected:
  // Ex form with the defaults except the values the case sets.
  HRESULT Create2D(const std::vector<uint8_t>& file, UINT width, UINT height, UINT levels,
                   DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                   D3DCOLOR key, IDirect3DTexture9** out, UtImageInfo* info = nullptr,
                   PALETTEENTRY* palette = nullptr) {
    return UtCreateTextureFromFileInMemoryEx(device(), file.data(), static_cast<UINT>(file.size()),
                                             width, height, levels, usage, format, pool, filter,
                                             mipFilter, key, info, palette, out);
  }
};

// Uses EXPECT rather than ASSERT, so a failed query marks the case failed yet still returns the
// zeroed descriptor.
D3DSURFACE_DESC LevelDesc(IDirect3DTexture9* texture, UINT level) {
  D3DSURFACE_DESC desc = {};
  EXPECT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
  return desc;
}

// The 32-bit texel at (x, y) of a lockable 32-bit level.
DWORD Texel(IDirect3DTexture9* texture, UINT level, UINT x, UINT y) {
  D3DLOCKED_RECT locked = {};
  // 0xDEADBEEF marks a failed lock, so any comparison with an expected texel then fails.
  if (texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0xDEADBEEF;
  DWORD value;
  // The byte offset is y * Pitch + x * 4, so pitch padding is skipped; memcpy reads the four bytes
  // without an aligned DWORD access.
  std::memcpy(&value, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
  texture->UnlockRect(level);
  return value;
}

// components 1 gives a grey JPEG; the default 3 gives a colour one.
std::vector<uint8_t> Jpeg(int width, int height, int components = 3) {
  return EncodeJpeg({"test", width, height, components, 1, 1, false, 0});
}

TEST_F(TextureFromFile, DefaultSizeRoundsUpToPowersOfTwoAndNonPow2KeepsTheFileSize) {
  // A device without power-of-two limits, so that the sizes asked for are the sizes made.
  const D3DCAPS9 caps = d3d9rt::DefaultCaps();
  // Clears the POW2 and NONPOW2CONDITIONAL caps and keeps every other limit of the default caps.
  SetTextureLimits(caps.TextureCaps & ~(D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL),
                   caps.MaxTextureWidth, caps.MaxTextureHeight, caps.MaxVolumeExtent,
                   caps.MaxTextureAspectRatio);
  const std::vector<uint8_t> file = Jpeg(100, 60);
  struct Case {
    // Worked numbers for the 100 x 60 JPEG. UT_DEFAULT or 0 rounds up to 128 x 64 with 8 levels,
    // 128 down to 1. UT_DEFAULT_NONPOW2 keeps 100 x 60, whose widths 100, 50, 25, 12, 6, 3, 1 make
    // 7 levels. 32 x 16 gives 32 down to 1, 6 levels.
    UINT width, height, wantWidth, wantHeight, wantLevels;
  } cases[] = {
      {UT_DEFAULT, UT_DEFAULT, 128, 64, 8},
      {0, 0, 128, 64, 8},
      {UT_DEFAULT_NONPOW2, UT_DEFAULT_NONPOW2, 100, 60, 7},
      {32, 16, 32, 16, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "asked " << c.width << " x " << c.height);
    ComPtr<IDirect3DTexture9> texture;
    // Full chain (UT_DEFAULT levels), format left to the pipeline, managed pool, no colour key.
    ASSERT_EQ(Create2D(file, c.width, c.height, UT_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                       UT_DEFAULT, UT_DEFAULT, 0, texture.GetAddressOf()),
              S_OK);
    const D3DSURFACE_DESC top = LevelDesc(texture.Get(), 0);
    EXPECT_EQ(top.Width, c.wantWidth);
    EXPECT_EQ(top.Height, c.wantHeight);
    EXPECT_EQ(top.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(top.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(texture->GetLevelCount(), c.wantLevels);
  }
}

TEST_F(TextureFromFile, ShortFormGivesTheDemoTexture) {
  const std::vector<uint8_t> file = Jpeg(64, 32);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(UtCreateTextureFromFileInMemory(device(), file.data(), static_cast<UINT>(file.size()),
                                            &texture),
            S_OK);
  // Attach takes over the reference the call returned, so the texture is released when the case
  // ends, also after a failed EXPECT.
  ComPtr<IDirect3DTexture9> owned;
  owned.Attach(texture);
  // The short form gives 64 x 32 a full chain: widths 64, 32, 16, 8, 4, 2, 1 make 7 levels.
  EXPECT_EQ(texture->GetLevelCount(), 7u);
  const D3DSURFACE_DESC desc = LevelDesc(texture, 0);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  // The picture arrived: the JPEG's test picture is not one flat colour.
  EXPECT_NE(Texel(texture, 0, 0, 0) & 0xFFFFFF, Texel(texture, 0, 63, 31) & 0xFFFFFF);
}

TEST_F(TextureFromFile, GreyJpegGivesALuminanceTexture) {
  const std::vector<uint8_t> file = Jpeg(16, 16, 1);
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(Create2D(file, UT_DEFAULT, UT_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                     UT_DEFAULT, UT_DEFAULT, 0, texture.GetAddressOf()),
            S_OK);
  // A one-component JPEG is expected to come out as L8 rather than X8R8G8B8.
  EXPECT_EQ(LevelDesc(texture.Get(), 0).Format, D3DFMT_L8);
}

// Format choices from the file's format, the colour key, the pool and the palette.
struct FormatCase {
  const char* name;
  D3DFORMAT fileFormat;
  int palette;  // 0 none, 1 grey ramp, 2 R3G3B2 ramp, 3 colours, 4 colours with a translucent one
  D3DCOLOR key;
  D3DPOOL pool;
  // Whether a PALETTEENTRY array is passed in for the palette to be written back.
  bool paletteOut;
  // The format level 0 must end up in.
  D3DFORMAT want;
};

std::array<PALETTEENTRY, 256> MakePalette(int kind) {
  static const BYTE three[8] = {0, 0x24, 0x49, 0x6D, 0x92, 0xB6, 0xDB, 0xFF};
  static const BYTE two[4] = {0, 0x55, 0xAA, 0xFF};
  std::array<PALETTEENTRY, 256> p{};
  // Kind 0 leaves every entry zero and kind 1 is a grey ramp. Kind 2 takes red from the index's
  // top three bits, green from the next three and blue from the low two, through the two tables.
  // Kinds 3 and 4 set entry i to {i, 255 - i, 7i mod 256, 0xFF}, so entry 5 is {5, 250, 35, 255}.
  for (int i = 0; i < 256; ++i) {
    const BYTE v = static_cast<BYTE>(i);
    if (kind == 1) p[i] = {v, v, v, 0xFF};
    if (kind == 2) p[i] = {three[i >> 5], three[(i >> 2) & 7], two[i & 3], 0xFF};
    if (kind >= 3) p[i] = {v, static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0xFF};
  }
  // Kind 4 differs from kind 3 only by this one entry with peFlags below 0xFF, the translucent
  // entry.
  if (kind == 4) p[9].peFlags = 0x80;
  return p;
}

TEST_F(TextureFromFile, FormatChoices) {
  // Expected choices: a colour key or a translucent entry needs alpha (A8R8G8B8), and the scratch
  // pool keeps the file's own format. Grey and R3G3B2 ramps become L8 and R3G3B2. A key matching
  // no entry leaves the result opaque: 0xFF010203 would need entry 1, but entry 1 is {1, 254, 7}.
  const FormatCase cases[] = {
      {"24-bit", D3DFMT_R8G8B8, 0, 0, D3DPOOL_MANAGED, false, D3DFMT_X8R8G8B8},
      {"24-bit keyed", D3DFMT_R8G8B8, 0, 0xFF102030, D3DPOOL_MANAGED, false, D3DFMT_A8R8G8B8},
      {"24-bit scratch", D3DFMT_R8G8B8, 0, 0, D3DPOOL_SCRATCH, false, D3DFMT_R8G8B8},
      {"32-bit keyed", D3DFMT_X8R8G8B8, 0, 0xFF102030, D3DPOOL_MANAGED, false, D3DFMT_A8R8G8B8},
      {"grey ramp", D3DFMT_P8, 1, 0, D3DPOOL_MANAGED, false, D3DFMT_L8},
      {"R3G3B2 ramp", D3DFMT_P8, 2, 0, D3DPOOL_MANAGED, false, D3DFMT_R3G3B2},
      {"opaque palette", D3DFMT_P8, 3, 0, D3DPOOL_MANAGED, false, D3DFMT_X8R8G8B8},
      {"translucent entry", D3DFMT_P8, 4, 0, D3DPOOL_MANAGED, false, D3DFMT_A8R8G8B8},
      // Entry 5 is {5, 250, 35, 255}, the key 0xFF05FA23 in A8R8G8B8.
      {"keyed entry", D3DFMT_P8, 3, 0xFF05FA23, D3DPOOL_MANAGED, false, D3DFMT_A8R8G8B8},
      {"key matching no entry", D3DFMT_P8, 3, 0xFF010203, D3DPOOL_MANAGED, false, D3DFMT_X8R8G8B8},
      {"palette wanted back", D3DFMT_P8, 3, 0, D3DPOOL_SCRATCH, true, D3DFMT_P8},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntheticImage image;
    image.format = c.fileFormat;
    // One pixel in the file's format: a single index 7 for P8, three bytes for R8G8B8, four
    // otherwise.
    image.levelPixel = {c.fileFormat == D3DFMT_P8 ? std::vector<uint8_t>{7}
                        : c.fileFormat == D3DFMT_R8G8B8
                            ? std::vector<uint8_t>{0x30, 0x20, 0x10}
                            : std::vector<uint8_t>{0x30, 0x20, 0x10, 0xFF}};
    image.hasPalette = c.palette != 0;
    image.palette = MakePalette(c.palette);
    // Installed for this case only; the destructor restores the previous readers at the end of
    // each loop pass.
    const ScopedSyntheticReader reader(image);
    PALETTEENTRY palette[256];
    ComPtr<IDirect3DTexture9> texture;
    // The palette output is asked for only in the case that expects P8 back.
    ASSERT_EQ(Create2D(SyntheticFile(), UT_DEFAULT, UT_DEFAULT, 1, 0, D3DFMT_UNKNOWN, c.pool,
                       UT_DEFAULT, UT_DEFAULT, c.key, texture.GetAddressOf(), nullptr,
                       c.paletteOut ? palette : nullptr),
              S_OK);
    EXPECT_EQ(LevelDesc(texture.Get(), 0).Format, c.want);
  }
}

TEST_F(TextureFromFile, PaletteOutputHasTheKeyedEntryTransparentBlack) {
  SyntheticImage image;
  image.format = D3DFMT_P8;
  // Every texel is index 5, the entry the key 0xFF05FA23 matches.
  image.levelPixel = {{5}};
  image.hasPalette = true;
  image.palette = MakePalette(3);
  const ScopedSyntheticReader reader(image);
  PALETTEENTRY palette[256];
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(Create2D(SyntheticFile(), UT_DEFAULT, UT_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                     UT_DEFAULT, UT_DEFAULT, 0xFF05FA23, texture.GetAddressOf(), nullptr, palette),
            S_OK);
  // The written palette must equal the file's, except entry 5, which becomes {0, 0, 0, 0}.
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    PALETTEENTRY want = image.palette[i];
    if (i == 5) want = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&palette[i], &want, sizeof want), 0);
  }
  // Every texel is index 5, now transparent black, in whatever the device took instead of P8.
  const D3DSURFACE_DESC desc = LevelDesc(texture.Get(), 0);
  // Texel reads 32 bits, so the value is checked only when the chosen format is A8R8G8B8; (3, 3)
  // lies inside the default 8 x 8.
  if (desc.Format == D3DFMT_A8R8G8B8) {
    EXPECT_EQ(Texel(texture.Get(), 0, 3, 3), 0u);
  }
}

// Levels from the file keep the file's pixels; the levels below either come from the mip
// filter (which reads texture levels back: read-only locks) or straight from the file's last
// level (no level of the texture is read).
TEST_F(TextureFromFile, FileLevelsThenMipFilterOrDirectResampling) {
  SyntheticImage image;
  image.width = image.height = 16;
  image.levels = 2;
  // 16 x 16 with two file levels gives 5 texture levels (16, 8, 4, 2, 1): levels 0 and 1 come from
  // the file, levels 2 to 4 are carried down.
  image.levelPixel = {{0x10, 0x20, 0x30, 0xFF}, {0x50, 0x60, 0x70, 0xFF}};
  const ScopedSyntheticReader reader(image);
  struct Case {
    DWORD filter, mipFilter;
    bool readsLevels;
  } cases[] = {
      {UT_DEFAULT, UT_DEFAULT, true},
      {UT_FILTER_LINEAR, UT_FILTER_LINEAR, false},
      {UT_FILTER_NONE, UT_FILTER_LINEAR, true},
      {UT_FILTER_TRIANGLE, UT_FILTER_POINT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "filter " << c.filter << " mip filter " << c.mipFilter);
    // Comes before each creation because the Texel calls below make read-only locks of their own,
    // which must not count for the next case.
    d3d9rt::Reset();
    d3d9rt::SetReadOnlyLockGuard(true);
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(Create2D(SyntheticFile(), UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, 0, D3DFMT_UNKNOWN,
                       D3DPOOL_MANAGED, c.filter, c.mipFilter, 0, texture.GetAddressOf()),
              S_OK);
    ASSERT_EQ(texture->GetLevelCount(), 5u);
    bool readOnlyLock = false;
    // Only the LINEAR/LINEAR pair resamples straight from the file; every other pair reads texture
    // levels back through read-only locks.
    for (const d3d9rt::LockRecord& r : d3d9rt::LockLog())
      if (r.flags & D3DLOCK_READONLY) readOnlyLock = true;
    EXPECT_EQ(readOnlyLock, c.readsLevels);
    // The file pixel {0x10, 0x20, 0x30, 0xFF} reads as the little-endian DWORD 0xFF302010; the
    // mask drops alpha, leaving 0x302010.
    EXPECT_EQ(Texel(texture.Get(), 0, 5, 5) & 0xFFFFFF, 0x302010u);
    EXPECT_EQ(Texel(texture.Get(), 1, 5, 5) & 0xFFFFFF, 0x706050u);
    // A flat level stays flat whichever way it is carried down.
    for (UINT level = 2; level < 5; ++level)
      EXPECT_EQ(Texel(texture.Get(), level, 0, 0) & 0xFFFFFF, 0x706050u) << "level " << level;
  }
}

TEST_F(TextureFromFile, DefaultPoolIsFilledThroughASystemMemoryStagingTexture) {
  const std::vector<uint8_t> file = Jpeg(32, 32);
  struct Case {
    D3DPOOL pool;
    DWORD usage;
    // Only a non-dynamic default-pool texture is filled through a staging texture, hence one
    // update and a second CreateTexture. Dynamic, managed and system-memory textures are created
    // once and locked directly.
    unsigned updates;
  } cases[] = {
      {D3DPOOL_DEFAULT, 0, 1},
      {D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, 0},
      {D3DPOOL_MANAGED, 0, 0},
      {D3DPOOL_SYSTEMMEM, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pool " << c.pool << " usage " << c.usage);
    d3d9rt::Reset();
    d3d9rt::SetReadOnlyLockGuard(true);
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(Create2D(file, UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, c.usage, D3DFMT_UNKNOWN, c.pool,
                       UT_DEFAULT, UT_DEFAULT, 0, texture.GetAddressOf()),
              S_OK);
    EXPECT_EQ(LevelDesc(texture.Get(), 0).Pool, c.pool);
    EXPECT_EQ(d3d9rt::CallCount(d3d9rt::kUpdateTexture), c.updates);
    EXPECT_EQ(d3d9rt::CallCount(d3d9rt::kCreateTexture), 1 + c.updates);
    // With staging, every lock must hit the system-memory staging texture, never the default-pool
    // one.
    for (const d3d9rt::LockRecord& r : d3d9rt::LockLog())
      EXPECT_EQ(r.pool, c.updates ? D3DPOOL_SYSTEMMEM : c.pool);
  }
}

// With D3DUSAGE_AUTOGENMIPMAP the device builds the sublevels; the file fills the top level.
TEST_F(TextureFromFile, AutoGeneratedMipmapsGetTheTopLevelFromTheFile) {
  SyntheticImage image;
  image.levelPixel = {{0x10, 0x20, 0x30, 0xFF}};
  const ScopedSyntheticReader reader(image);
  for (D3DPOOL pool : {D3DPOOL_MANAGED, D3DPOOL_DEFAULT}) {
    SCOPED_TRACE(testing::Message() << "pool " << pool);
    d3d9rt::Reset();
    d3d9rt::SetReadOnlyLockGuard(true);
    ComPtr<IDirect3DTexture9> texture;
    // The synthetic file has a single 8 x 8 level; with autogen the device makes the rest.
    ASSERT_EQ(Create2D(SyntheticFile(), UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, D3DUSAGE_AUTOGENMIPMAP,
                       D3DFMT_UNKNOWN, pool, UT_DEFAULT, UT_DEFAULT, 0, texture.GetAddressOf()),
              S_OK);
    EXPECT_EQ(LevelDesc(texture.Get(), 0).Usage & D3DUSAGE_AUTOGENMIPMAP, D3DUSAGE_AUTOGENMIPMAP);
    // The default pool goes through one staging update, as in the staging case above.
    EXPECT_EQ(d3d9rt::CallCount(d3d9rt::kUpdateTexture), pool == D3DPOOL_DEFAULT ? 1u : 0u);
    bool wroteTop = false;
    // The top level counts as written when a lock without D3DLOCK_READONLY covers 8 x 8, the size
    // of the synthetic level 0.
    for (const d3d9rt::LockRecord& r : d3d9rt::LockLog())
      if (!(r.flags & D3DLOCK_READONLY) && r.area.Right == 8 && r.area.Bottom == 8) wroteTop = true;
    EXPECT_TRUE(wroteTop);
    // Texels are read back only from the managed texture.
    if (pool == D3DPOOL_MANAGED) {
      EXPECT_EQ(Texel(texture.Get(), 0, 4, 4) & 0xFFFFFF, 0x302010u);
    }
  }
}

TEST_F(TextureFromFile, SourceInfoAndPaletteAreWrittenEvenWhenCreationFails) {
  SyntheticImage image;
  image.format = D3DFMT_P8;
  image.width = 12;
  image.height = 6;
  image.levelPixel = {{1}};
  image.hasPalette = true;
  image.palette = MakePalette(3);
  const ScopedSyntheticReader reader(image);
  // CreateTexture is made to fail with kInjected, after the file has already been decoded.
  d3d9rt::InjectFailure(d3d9rt::kCreateTexture, 1, kInjected);
  UtImageInfo info = {};
  PALETTEENTRY palette[256] = {};
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(Create2D(SyntheticFile(), UT_DEFAULT, UT_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                     UT_DEFAULT, UT_DEFAULT, 0, &texture, &info, palette),
            kInjected);
  EXPECT_EQ(texture, nullptr);
  // info carries the file's own 12 x 6 P8 description and the palette is the file's, although no
  // texture is returned.
  EXPECT_EQ(info.Width, 12u);
  EXPECT_EQ(info.Height, 6u);
  EXPECT_EQ(info.Format, D3DFMT_P8);
  EXPECT_EQ(std::memcmp(palette, image.palette.data(), sizeof palette), 0);
}

TEST_F(TextureFromFile, JpegWithoutPaletteGivesAnOpaqueWhitePalette) {
  const std::vector<uint8_t> file = Jpeg(8, 8);
  PALETTEENTRY palette[256] = {};
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(Create2D(file, UT_DEFAULT, UT_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                     UT_DEFAULT, UT_DEFAULT, 0, texture.GetAddressOf(), nullptr, palette),
            S_OK);
  for (const PALETTEENTRY& e : palette) {
    // The AND of red, green, blue and peFlags is 0xFF only when all four are 0xFF.
    EXPECT_EQ(e.peRed & e.peGreen & e.peBlue & e.peFlags, 0xFF);
  }
}

TEST_F(TextureFromFile, NullAndEmptyInputsAndUnreadableSources) {
  const std::vector<uint8_t> file = Jpeg(8, 8);
  const UINT size = static_cast<UINT>(file.size());
  IDirect3DTexture9* texture = nullptr;
  // A null device, null data, zero size or null output is rejected as an invalid call.
  EXPECT_EQ(UtCreateTextureFromFileInMemory(nullptr, file.data(), size, &texture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(UtCreateTextureFromFileInMemory(device(), nullptr, size, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtCreateTextureFromFileInMemory(device(), file.data(), 0, &texture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(UtCreateTextureFromFileInMemory(device(), file.data(), size, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(UtCreateTextureFromFileA(device(), nullptr, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtCreateTextureFromFileW(device(), nullptr, &texture), D3DERR_INVALIDCALL);
  // A missing file, a missing resource and bytes no reader accepts all give invalid data; garbage
  // is five set bytes followed by eleven zeros.
  EXPECT_EQ(UtCreateTextureFromFileA(device(), "/nonexistent/mud.jpg", &texture),
            UTERR_INVALIDDATA);
  EXPECT_EQ(UtCreateTextureFromResourceA(device(), nullptr, "NO_SUCH_RESOURCE", &texture),
            UTERR_INVALIDDATA);
  const BYTE garbage[16] = {1, 2, 3, 4, 5};
  EXPECT_EQ(UtCreateTextureFromFileInMemory(device(), garbage, sizeof garbage, &texture),
            UTERR_INVALIDDATA);
  IDirect3DCubeTexture9* cube = nullptr;
  // A JPEG holds no cube, so the cube form fails with E_FAIL.
  EXPECT_EQ(UtCreateCubeTextureFromFileInMemory(device(), file.data(), size, &cube), E_FAIL);
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(cube, nullptr);
  // No CreateTexture call at all shows that every case failed before reaching the device.
  EXPECT_EQ(d3d9rt::CallCount(d3d9rt::kCreateTexture), 0u);
}

TEST_F(TextureFromFile, FileFormsReadTheFileNarrowAndWide) {
  const std::vector<uint8_t> file = Jpeg(20, 10);
  // mkstemp replaces XXXXXX with a unique suffix and creates and opens the file.
  char path[] = "/tmp/ut_texture_file_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  close(fd);
  // Widened char by char, which keeps the path unchanged because mkstemp's name here is ASCII.
  const std::wstring widePath(path, path + std::strlen(path));
  ComPtr<IDirect3DTexture9> narrow, wide;
  EXPECT_EQ(UtCreateTextureFromFileA(device(), path, narrow.GetAddressOf()), S_OK);
  EXPECT_EQ(
      UtCreateTextureFromFileExW(device(), widePath.c_str(), UT_DEFAULT_NONPOW2, UT_DEFAULT_NONPOW2,
                                 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, UT_DEFAULT, UT_DEFAULT, 0,
                                 nullptr, nullptr, wide.GetAddressOf()),
      S_OK);
  // Removed before the assertions below, so a failing ASSERT doesn't leave the file behind.
  std::remove(path);
  ASSERT_TRUE(narrow && wide);
  // The A form rounds 20 up to 32; the ExW form with UT_DEFAULT_NONPOW2 keeps 20 and makes one
  // level.
  EXPECT_EQ(LevelDesc(narrow.Get(), 0).Width, 32u);
  EXPECT_EQ(LevelDesc(wide.Get(), 0).Width, 20u);
  EXPECT_EQ(wide->GetLevelCount(), 1u);
}

// Bitmap resources (bare DIBs, one uncompressed and one run-length coded with a palette) and a
// PNG resource become textures through the resource entry points, narrow and wide.
TEST_F(TextureFromFile, BitmapAndPngResources) {
  const struct {
    const char* name;
    const wchar_t* wideName;
    UtImageFileFormat fileFormat;
    D3DFORMAT fileFormatOfPixels;
    DWORD texels[4];  // A8R8G8B8, top row first
  } cases[] = {
      {"QUAD_24", L"QUAD_24", UT_IFF_DIB, D3DFMT_R8G8B8, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
      {"QUAD_RLE8", L"QUAD_RLE8", UT_IFF_DIB, D3DFMT_P8, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
      {"QUAD_PNG", L"QUAD_PNG", UT_IFF_PNG, D3DFMT_A8R8G8B8, {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x00FFFFFF}},
  };
  // Each case runs through both the A and W resource forms. info reports the file kind and the
  // resource's own pixel format, while every texture is made A8R8G8B8 with no filtering, so Texel
  // reads the exact file colours.
  for (const auto& c : cases) {
    for (bool wide : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (wide ? ", wide" : ", narrow"));
      ComPtr<IDirect3DTexture9> texture;
      UtImageInfo info = {};
      const HRESULT hr =
          wide ? UtCreateTextureFromResourceExW(device(), nullptr, c.wideName, UT_DEFAULT_NONPOW2, UT_DEFAULT_NONPOW2,
                                                1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, UT_FILTER_NONE, UT_FILTER_NONE,
                                                0, &info, nullptr, texture.GetAddressOf())
               : UtCreateTextureFromResourceExA(device(), nullptr, c.name, UT_DEFAULT_NONPOW2, UT_DEFAULT_NONPOW2, 1,
                                                0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, UT_FILTER_NONE, UT_FILTER_NONE,
                                                0, &info, nullptr, texture.GetAddressOf());
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
      EXPECT_EQ(info.Format, c.fileFormatOfPixels);
      EXPECT_EQ(info.Width, 2u);
      EXPECT_EQ(info.Height, 2u);
      for (UINT i = 0; i < 4; ++i) {
        // Texel i is at column i % 2, row i / 2, so i = 2 is the left texel of the lower row.
        EXPECT_EQ(Texel(texture.Get(), 0, i % 2, i / 2), c.texels[i]) << "texel " << i;
      }
    }
  }
}

// The same pictures as BMP and PNG files on disk.
TEST_F(TextureFromFile, BmpAndPngFiles) {
  for (const char* name : {"QUAD_24", "QUAD_PNG"}) {
    SCOPED_TRACE(name);
    ResourceView resource;
    // The resource bytes are reused as the file contents.
    ASSERT_EQ(resource.Open(nullptr, name, TRUE, FALSE), S_OK);
    const BYTE* bytes = static_cast<const BYTE*>(resource.data());
    std::vector<uint8_t> file(bytes, bytes + resource.size());
    const bool bmp = std::strcmp(name, "QUAD_24") == 0;
    if (bmp) {
      // The file header before the DIB: "BM", the file size, reserved, the pixel offset.
      const uint32_t size = 14 + resource.size();
      const uint8_t header[14] = {'B', 'M', uint8_t(size), uint8_t(size >> 8), 0, 0, 0, 0, 0, 0, 14 + 40, 0, 0, 0};
      file.insert(file.begin(), std::begin(header), std::end(header));
    }
    char path[] = "/tmp/ut_texture_file_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    close(fd);
    ComPtr<IDirect3DTexture9> texture;
    UtImageInfo info = {};
    const HRESULT hr = UtCreateTextureFromFileExA(device(), path, UT_DEFAULT_NONPOW2, UT_DEFAULT_NONPOW2, 1, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, UT_FILTER_NONE,
                                                  UT_FILTER_NONE, 0, &info, nullptr, texture.GetAddressOf());
    std::remove(path);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(info.ImageFileFormat, bmp ? UT_IFF_BMP : UT_IFF_PNG);
    // Left column: red on top and blue below, as in the resource case.
    EXPECT_EQ(Texel(texture.Get(), 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(texture.Get(), 0, 0, 1), 0xFF0000FFu);
  }
}

TEST_F(TextureFromFile, CubeAndVolumeKinds) {
  SyntheticImage image;
  image.faces = 6;
  image.resourceType = D3DRTYPE_CUBETEXTURE;
  image.levelPixel = {{0x11, 0x22, 0x33, 0xFF}};
  {
    const ScopedSyntheticReader reader(image);
    ComPtr<IDirect3DCubeTexture9> cube;
    ASSERT_EQ(UtCreateCubeTextureFromFileInMemory(device(), SyntheticFile().data(),
                                                  static_cast<UINT>(SyntheticFile().size()),
                                                  cube.GetAddressOf()),
              S_OK);
    // Six 8 x 8 faces give 4 levels: 8, 4, 2, 1.
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    // A cube file loaded as a 2D texture uses its first face.
    ComPtr<IDirect3DTexture9> flat;
    EXPECT_EQ(UtCreateTextureFromFileInMemory(device(), SyntheticFile().data(),
                                              static_cast<UINT>(SyntheticFile().size()),
                                              flat.GetAddressOf()),
              S_OK);
  }
  // Five faces are not a cube: the call fails and the output stays null.
  image.faces = 5;
  {
    const ScopedSyntheticReader reader(image);
    IDirect3DCubeTexture9* cube = nullptr;
    EXPECT_EQ(UtCreateCubeTextureFromFileInMemory(device(), SyntheticFile().data(),
                                                  static_cast<UINT>(SyntheticFile().size()), &cube),
              E_FAIL);
    EXPECT_EQ(cube, nullptr);
  }
  image.faces = 1;
  // An 8 x 8 x 4 volume: its levels follow the largest side, 8, 4, 2, 1.
  image.depth = 4;
  image.resourceType = D3DRTYPE_VOLUMETEXTURE;
  {
    const ScopedSyntheticReader reader(image);
    ComPtr<IDirect3DVolumeTexture9> volume;
    ASSERT_EQ(UtCreateVolumeTextureFromFileInMemory(device(), SyntheticFile().data(),
                                                    static_cast<UINT>(SyntheticFile().size()),
                                                    volume.GetAddressOf()),
              S_OK);
    D3DVOLUME_DESC desc = {};
    ASSERT_EQ(volume->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Depth, 4u);
    EXPECT_EQ(volume->GetLevelCount(), 4u);
  }
}

// The rows of a lockable 32-bit surface, packed.
std::vector<uint8_t> SurfaceBytes(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc = {};
  D3DLOCKED_RECT locked = {};
  if (surface->GetDesc(&desc) != D3D_OK || surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return {};
  // Rows are copied without their pitch padding, so two surfaces compare equal only on texel data;
  // an empty vector means the query or lock failed.
  std::vector<uint8_t> bytes(size_t{desc.Width} * desc.Height * 4);
  for (UINT y = 0; y < desc.Height; ++y)
    std::memcpy(bytes.data() + size_t{y} * desc.Width * 4, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch,
                size_t{desc.Width} * 4);
  surface->UnlockRect();
  return bytes;
}

// A cube's faces are resampled mirrored at their edges: each face of 6x6 texels goes into its
// 8x8 level 0 with the default filter and UT_FILTER_MIRROR, not wrapping round to its opposite
// edge.
TEST_F(TextureFromFile, CubeFacesAreResampledMirroredAtTheirEdges) {
  SyntheticImage image;
  image.faces = 6;
  // 6 x 6 is not a power of two, so each face is resampled up to 8 x 8, which makes the edge
  // handling visible.
  image.width = image.height = 6;
  image.resourceType = D3DRTYPE_CUBETEXTURE;
  image.patterned = true;
  const ScopedSyntheticReader reader(image);
  ComPtr<IDirect3DCubeTexture9> cube;
  ASSERT_EQ(UtCreateCubeTextureFromFileInMemory(device(), SyntheticFile().data(),
                                                static_cast<UINT>(SyntheticFile().size()), cube.GetAddressOf()),
            S_OK);
  D3DSURFACE_DESC desc = {};
  ASSERT_EQ(cube->GetLevelDesc(0, &desc), D3D_OK);
  ASSERT_EQ(desc.Width, 8u);
  ASSERT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  for (UINT face = 0; face < 6; ++face) {
    const std::vector<uint8_t> file = SyntheticLevelBytes(image, face, 0);
    // The face resampled on its own, as the surface loader does it with `filter`.
    const auto resampled = [&](DWORD filter) {
      ComPtr<IDirect3DSurface9> surface;
      const RECT whole = {0, 0, 6, 6};
      EXPECT_EQ(device()->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                      surface.GetAddressOf(), nullptr),
                D3D_OK);
      // The packed 6 x 6 face has a pitch of 6 * 4 = 24 bytes, and whole is its full source
      // rectangle.
      EXPECT_EQ(UtLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, file.data(), D3DFMT_X8R8G8B8, 6 * 4, nullptr,
                                        &whole, filter, 0),
                S_OK);
      return SurfaceBytes(surface.Get());
    };
    ComPtr<IDirect3DSurface9> level;
    ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, level.GetAddressOf()), D3D_OK);
    const std::vector<uint8_t> got = SurfaceBytes(level.Get());
    // The cube's face must match the mirrored resample and differ from the plain one, so that the
    // two edge modes can be told apart.
    EXPECT_EQ(got, resampled(UT_FILTER_TRIANGLE | UT_FILTER_DITHER | UT_FILTER_MIRROR)) << "face " << face;
    EXPECT_NE(got, resampled(UT_FILTER_TRIANGLE | UT_FILTER_DITHER)) << "face " << face << ": wrapping looks the same";
  }
}

// Creates a texture of `kind` from the synthetic file with the defaults and `pool`.
HRESULT CreateKind(IDirect3DDevice9* device, D3DRESOURCETYPE kind, D3DPOOL pool,
                   IDirect3DBaseTexture9** texture) {
  const void* data = SyntheticFile().data();
  const UINT size = static_cast<UINT>(SyntheticFile().size());
  // The out pointer is cast to the interface the chosen form fills; any kind other than texture or
  // cube goes to the volume form.
  if (kind == D3DRTYPE_TEXTURE)
    return UtCreateTextureFromFileInMemoryEx(
        device, data, size, UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, 0, D3DFMT_UNKNOWN, pool, UT_DEFAULT,
        UT_DEFAULT, 0, nullptr, nullptr, reinterpret_cast<IDirect3DTexture9**>(texture));
  if (kind == D3DRTYPE_CUBETEXTURE)
    return UtCreateCubeTextureFromFileInMemoryEx(
        device, data, size, UT_DEFAULT, UT_DEFAULT, 0, D3DFMT_UNKNOWN, pool, UT_DEFAULT, UT_DEFAULT,
        0, nullptr, nullptr, reinterpret_cast<IDirect3DCubeTexture9**>(texture));
  return UtCreateVolumeTextureFromFileInMemoryEx(
      device, data, size, UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, UT_DEFAULT, 0, D3DFMT_UNKNOWN, pool,
      UT_DEFAULT, UT_DEFAULT, 0, nullptr, nullptr,
      reinterpret_cast<IDirect3DVolumeTexture9**>(texture));
}

// Every creation, lock and copy the call makes is made to fail in turn. The call returns that
// failure and stores nothing, unless the library has a way around it (a level that can't be
// locked is reached through a copy); either way no runtime object is left behind.
TEST_F(TextureFromFile, EveryInjectedFailureIsReturnedAndLeavesNothingAlive) {
  struct Kind {
    const char* name;
    D3DRESOURCETYPE type;
    D3DPOOL pool;
  } kinds[] = {
      {"2D managed", D3DRTYPE_TEXTURE, D3DPOOL_MANAGED},
      {"2D default (staged)", D3DRTYPE_TEXTURE, D3DPOOL_DEFAULT},
      {"cube", D3DRTYPE_CUBETEXTURE, D3DPOOL_MANAGED},
      {"volume", D3DRTYPE_VOLUMETEXTURE, D3DPOOL_DEFAULT},
  };
  for (const Kind& k : kinds) {
    SyntheticImage image;
    image.resourceType = k.type;
    // Cubes get six faces and volumes depth 4; every kind has two file levels, so a level chain is
    // built as well.
    image.faces = k.type == D3DRTYPE_CUBETEXTURE ? 6 : 1;
    image.depth = k.type == D3DRTYPE_VOLUMETEXTURE ? 4 : 1;
    image.levels = 2;
    const ScopedSyntheticReader reader(image);
    // The helper gets the kind's name, the error to inject and a creation it can repeat.
    ExpectEveryInjectedFailureHandled<IDirect3DBaseTexture9>(
        k.name, kInjected, [&](IDirect3DBaseTexture9** texture) {
          return CreateKind(device(), k.type, k.pool, texture);
        });
  }
}

}  // namespace
