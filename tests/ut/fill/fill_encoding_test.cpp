// What the fill stores: the caller's floating-point colours encoded into the texture's format
// (clamped by the format's kind, ordered-dithered, block-compressed), the formats it refuses,
// and what a failure part-way leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "tests/ut/fill/fill_test_support.h"
#include "ut/pixel/create_pixel_codec.h"
#include "ut/surface/surface_lock.h"

namespace fill_test {
namespace {

UINT Half(UINT n) { return n > 1 ? n / 2 : 1; }

// Colours that land exactly on a code, so that the dither offset does not change them.
struct StoredCase {
  const char* name;
  D3DFORMAT format;
  UINT bytesPerPixel;
  UtVector4 color;
  std::vector<uint8_t> pixel;  // the stored bytes of every texel
};

std::vector<uint8_t> FloatBytes(std::initializer_list<float> values) {
  std::vector<uint8_t> out;
  for (float v : values) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

TEST_F(FillTest, ColoursAreClampedByTheFormatsKindOrKeptByFloatFormats) {
  const StoredCase cases[] = {
      // B, G, R, A bytes: red above 1 and green below 0 are clamped first.
      {"A8R8G8B8", D3DFMT_A8R8G8B8, 4, {2.0f, -1.0f, 1.0f, 1.0f}, {0xFF, 0x00, 0xFF, 0xFF}},
      {"A32B32G32R32F", D3DFMT_A32B32G32R32F, 16, {2.0f, -1.0f, 0.5f, 7.0f}, FloatBytes({2.0f, -1.0f, 0.5f, 7.0f})},
      {"R16F", D3DFMT_R16F, 2, {2.0f, 0.0f, 0.0f, 1.0f}, {0x00, 0x40}},
      // U is red, V green: red 2 is clamped to 1, stored as 127.
      {"V8U8", D3DFMT_V8U8, 2, {2.0f, 0.0f, 0.0f, 1.0f}, {0x7F, 0x00}},
      {"A1R5G5B5", D3DFMT_A1R5G5B5, 2, {-3.0f, 5.0f, 0.0f, 9.0f}, {0xE0, 0x83}},
  };
  for (const StoredCase& c : cases) {
    ComPtr<IDirect3DTexture9> texture = MakeTexture(4, 4, 3, 0, c.format, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture) << c.name;
    Recorder recorder;
    recorder.color = c.color;
    ASSERT_EQ(UtFillTexture(texture.Get(), Record2D, &recorder), S_OK) << c.name;
    UINT side = 4;
    for (UINT level = 0; level < 3; ++level, side = Half(side)) {
      const std::vector<uint8_t> stored = StoredBytes(Level(texture.Get(), level).Get(), side * c.bytesPerPixel, side);
      ASSERT_EQ(stored.size(), size_t(side) * side * c.bytesPerPixel);
      for (size_t i = 0; i < stored.size(); ++i) {
        ASSERT_EQ(stored[i], c.pixel[i % c.bytesPerPixel]) << c.name << " level " << level << " byte " << i;
      }
    }
  }
}

// A value half-way between two codes is ordered-dithered: every 4 x 4 tile holds the lower and
// the upper code eight times each, so the tile's mean is the value itself.
TEST_F(FillTest, ValuesBetweenCodesAreOrderedDithered) {
  struct Case {
    const char* name;
    D3DFORMAT format;
    UINT bytesPerPixel;
    UtVector4 color;
    UINT (*channel)(const uint8_t* pixel);  // the channel that lies between codes
    UINT lower;
  };
  const Case cases[] = {
      // Red 0.5 of 5 bits is 15.5; green and blue stay fixed.
      {"R5G6B5 red", D3DFMT_R5G6B5, 2, {0.5f, 1.0f, 0.0f, 1.0f},
       [](const uint8_t* p) -> UINT { return (p[0] | p[1] << 8) >> 11; }, 15},
      // Green 0.5 of 6 bits is 31.5.
      {"R5G6B5 green", D3DFMT_R5G6B5, 2, {0.0f, 0.5f, 0.0f, 1.0f},
       [](const uint8_t* p) -> UINT { return ((p[0] | p[1] << 8) >> 5) & 63; }, 31},
      // The documented A8R8G8B8 case: (2, -1, 0.5, 1) stores blue 127 or 128.
      {"A8R8G8B8 blue", D3DFMT_A8R8G8B8, 4, {2.0f, -1.0f, 0.5f, 1.0f}, [](const uint8_t* p) -> UINT { return p[0]; },
       127},
  };
  for (const Case& c : cases) {
    ComPtr<IDirect3DTexture9> texture = MakeTexture(8, 8, 2, 0, c.format, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture) << c.name;
    Recorder recorder;
    recorder.color = c.color;
    ASSERT_EQ(UtFillTexture(texture.Get(), Record2D, &recorder), S_OK) << c.name;
    UINT side = 8;
    for (UINT level = 0; level < 2; ++level, side = Half(side)) {
      const std::vector<uint8_t> stored = StoredBytes(Level(texture.Get(), level).Get(), side * c.bytesPerPixel, side);
      for (UINT ty = 0; ty < side; ty += 4) {
        for (UINT tx = 0; tx < side; tx += 4) {
          int upper = 0;
          for (UINT y = ty; y < ty + 4; ++y) {
            for (UINT x = tx; x < tx + 4; ++x) {
              const uint8_t* pixel = &stored[(size_t(y) * side + x) * c.bytesPerPixel];
              const UINT code = c.channel(pixel);
              ASSERT_TRUE(code == c.lower || code == c.lower + 1) << c.name << " texel " << x << "," << y << ": " << code;
              upper += code == c.lower + 1;
            }
          }
          EXPECT_EQ(upper, 8) << c.name << " level " << level << " tile " << tx << "," << ty;
        }
      }
      if (c.format == D3DFMT_A8R8G8B8) {
        for (size_t i = 0; i < stored.size(); i += 4) {
          ASSERT_EQ(stored[i + 1], 0x00) << "green of texel " << i / 4;
          ASSERT_EQ(stored[i + 2], 0xFF) << "red of texel " << i / 4;
          ASSERT_EQ(stored[i + 3], 0xFF) << "alpha of texel " << i / 4;
        }
      }
    }
  }
}

// The colour a position gets in the block-compression test: smooth and on one line of colours,
// so that the blocks can hold it closely; different on every level. Opaque when `opaque` points
// to true: DXT1's one alpha bit is dithered like any channel.
VOID WINAPI Gradient(UtVector4* out, const UtVector2* position, const UtVector2* size, LPVOID opaque) {
  const float t = (position->x + position->y) * 0.5f;
  *out = UtVector4(t, 1.0f - t, 1.0f - size->x, *static_cast<const bool*>(opaque) ? 1.0f : t);
}

// Every level of `surface` decoded by the library's codec.
std::vector<UtColor> Decoded(IDirect3DSurface9* surface) {
  SurfaceLock lock;
  PixelBlockDesc desc{};
  std::vector<UtColor> out;
  EXPECT_EQ(lock.Lock(&desc, surface, nullptr, nullptr, 0, SURFACE_LOCK_READONLY), S_OK);
  std::unique_ptr<PixelCodec> codec = CreatePixelCodec(desc);
  if (!codec) return out;
  out.resize(size_t(codec->width) * codec->height);
  for (UINT y = 0; y < codec->height; ++y) EXPECT_EQ(codec->DecodeRow(y, 0, &out[size_t(y) * codec->width]), S_OK);
  return out;
}

// A block-compressed level holds what the conversion engine makes of the exact colours (the
// same function's output in a float texture) with ordered dithering: block for block the same
// bytes, on every level down to 1 x 1. The decoded texels stay near their colours besides, so
// that two equally wrong encodings can't pass.
TEST_F(FillTest, BlockCompressedLevelsHoldTheBlocksTheEngineMakesOfTheColours) {
  struct Case {
    const char* name;
    D3DFORMAT format;
    UINT blockBytes;
    bool opaque;
  };
  const Case cases[] = {
      {"DXT1", D3DFMT_DXT1, 8, true},
      {"DXT3", D3DFMT_DXT3, 16, false},
      {"DXT5", D3DFMT_DXT5, 16, false},
  };
  for (const Case& c : cases) {
    ComPtr<IDirect3DTexture9> texture = MakeTexture(16, 16, 0, 0, c.format, D3DPOOL_MANAGED);
    ComPtr<IDirect3DTexture9> reference = MakeTexture(16, 16, 0, 0, c.format, D3DPOOL_MANAGED);
    ComPtr<IDirect3DTexture9> exact = MakeTexture(16, 16, 0, 0, D3DFMT_A32B32G32R32F, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture && reference && exact) << c.name;
    ASSERT_EQ(texture->GetLevelCount(), 5u);
    bool opaque = c.opaque;
    ASSERT_EQ(UtFillTexture(texture.Get(), Gradient, &opaque), S_OK) << c.name;
    ASSERT_EQ(UtFillTexture(exact.Get(), Gradient, &opaque), S_OK) << c.name;
    UINT side = 16;
    for (UINT level = 0; level < 5; ++level, side = Half(side)) {
      ASSERT_EQ(UtLoadSurfaceFromSurface(Level(reference.Get(), level).Get(), nullptr, nullptr,
                                         Level(exact.Get(), level).Get(), nullptr, nullptr,
                                         UT_FILTER_NONE | UT_FILTER_DITHER, 0),
                S_OK);
      const UINT blocks = (side + 3) / 4;
      EXPECT_EQ(StoredBytes(Level(texture.Get(), level).Get(), blocks * c.blockBytes, blocks),
                StoredBytes(Level(reference.Get(), level).Get(), blocks * c.blockBytes, blocks))
          << c.name << " level " << level;

      const std::vector<UtColor> colors = Decoded(Level(texture.Get(), level).Get());
      ASSERT_EQ(colors.size(), size_t(side) * side) << c.name << " level " << level;
      for (UINT y = 0; y < side; ++y) {
        for (UINT x = 0; x < side; ++x) {
          const UtVector2 position((x + 0.5f) / side, (y + 0.5f) / side);
          const UtVector2 size(1.0f / side, 1.0f / side);
          UtVector4 want;
          Gradient(&want, &position, &size, &opaque);
          const UtColor got = colors[size_t(y) * side + x];
          // Four colours per block across the block's range, dithered between them.
          const float bound = 0.2f;
          EXPECT_TRUE(std::fabs(got.r - want.x) <= bound && std::fabs(got.g - want.y) <= bound &&
                      std::fabs(got.b - want.z) <= bound && std::fabs(got.a - want.w) <= bound)
              << c.name << " level " << level << " texel " << x << "," << y << ": got (" << got.r << ", " << got.g
              << ", " << got.b << ", " << got.a << ") want (" << want.x << ", " << want.y << ", " << want.z << ", "
              << want.w << ")";
        }
      }
    }
  }
}

TEST_F(FillTest, NullArgumentsAndFormatsWithoutACodecAreRefusedBeforeAnythingIsWritten) {
  Recorder recorder;
  EXPECT_EQ(UtFillTexture(nullptr, Record2D, &recorder), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtFillCubeTexture(nullptr, Record3D, &recorder), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtFillVolumeTexture(nullptr, Record3D, &recorder), D3DERR_INVALIDCALL);
  ComPtr<IDirect3DTexture9> plain = MakeTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  ComPtr<IDirect3DCubeTexture9> cube = MakeCube(4, 1, D3DFMT_A8R8G8B8);
  ComPtr<IDirect3DVolumeTexture9> volume = MakeVolume(4, 4, 4, 1, D3DFMT_A8R8G8B8);
  ASSERT_TRUE(plain && cube && volume);
  EXPECT_EQ(UtFillTexture(plain.Get(), nullptr, &recorder), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtFillCubeTexture(cube.Get(), nullptr, &recorder), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtFillVolumeTexture(volume.Get(), nullptr, &recorder), D3DERR_INVALIDCALL);

  // Depth formats other than the two lockable ones have no codec. Scratch textures of them can
  // be locked, so a refusal after locking would show in the lock log.
  const size_t locksBefore = d3d9rt::LockLog().size();
  for (D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D32}) {
    ComPtr<IDirect3DTexture9> depth = MakeTexture(4, 4, 2, 0, format, D3DPOOL_SCRATCH);
    ComPtr<IDirect3DCubeTexture9> depthCube;
    ASSERT_EQ(device_->CreateCubeTexture(4, 1, 0, format, D3DPOOL_SCRATCH, depthCube.GetAddressOf(), nullptr), D3D_OK);
    ASSERT_TRUE(depth);
    EXPECT_EQ(UtFillTexture(depth.Get(), Record2D, &recorder), D3DERR_INVALIDCALL) << format;
    EXPECT_EQ(UtFillCubeTexture(depthCube.Get(), Record3D, &recorder), D3DERR_INVALIDCALL) << format;
  }
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(d3d9rt::LockLog().size(), locksBefore) << "a refused fill locked something";
}

// The lowest byte of every texel of a level (0 after creation, 0x11 after the fill).
std::vector<uint8_t> FirstBytes(IDirect3DSurface9* surface, UINT side) {
  const std::vector<uint8_t> bytes = StoredBytes(surface, side * 4, side);
  std::vector<uint8_t> out;
  for (size_t i = 0; i < bytes.size(); i += 4) out.push_back(bytes[i]);
  return out;
}

TEST_F(FillTest, AFailedLockStopsTheFillAndLeavesTheLevelsFilledBeforeIt) {
  const UtVector4 color(0.0f, 0.0f, 17.0f / 255, 1.0f);  // blue 0x11, exact
  {
    ComPtr<IDirect3DTexture9> texture = MakeTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture);
    // The second level's lock fails, and so does the copy that the lock would retry through.
    d3d9rt::InjectFailure(d3d9rt::kLockRect, 2, D3DERR_DRIVERINTERNALERROR);
    d3d9rt::InjectFailure(d3d9rt::kCreateTexture, 1, D3DERR_OUTOFVIDEOMEMORY);
    Recorder recorder;
    recorder.color = color;
    EXPECT_EQ(UtFillTexture(texture.Get(), Record2D, &recorder), D3DERR_OUTOFVIDEOMEMORY);
    d3d9rt::ClearInjectedFailures();
    EXPECT_EQ(recorder.calls.size(), 16u);
    EXPECT_EQ(FirstBytes(Level(texture.Get(), 0).Get(), 4), std::vector<uint8_t>(16, 0x11));
    EXPECT_EQ(FirstBytes(Level(texture.Get(), 1).Get(), 2), std::vector<uint8_t>(4, 0x00));
  }
  {
    ComPtr<IDirect3DCubeTexture9> cube = MakeCube(2, 2, D3DFMT_A8R8G8B8);
    ASSERT_TRUE(cube);
    d3d9rt::InjectFailure(d3d9rt::kLockRect, 3, D3DERR_DRIVERINTERNALERROR);
    d3d9rt::InjectFailure(d3d9rt::kCreateTexture, 1, D3DERR_OUTOFVIDEOMEMORY);
    Recorder recorder;
    recorder.color = color;
    EXPECT_EQ(UtFillCubeTexture(cube.Get(), Record3D, &recorder), D3DERR_OUTOFVIDEOMEMORY);
    d3d9rt::ClearInjectedFailures();
    EXPECT_EQ(recorder.calls.size(), 8u) << "faces +X and -X";
    for (UINT face = 0; face < 3; ++face) {
      ComPtr<IDirect3DSurface9> surface;
      ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, surface.GetAddressOf()), D3D_OK);
      EXPECT_EQ(FirstBytes(surface.Get(), 2), std::vector<uint8_t>(4, face < 2 ? 0x11 : 0x00)) << "face " << face;
    }
  }
  {
    ComPtr<IDirect3DVolumeTexture9> volume = MakeVolume(2, 2, 2, 2, D3DFMT_A8R8G8B8);
    ASSERT_TRUE(volume);
    d3d9rt::InjectFailure(d3d9rt::kLockBox, 2, D3DERR_DRIVERINTERNALERROR);
    Recorder recorder;
    recorder.color = color;
    EXPECT_EQ(UtFillVolumeTexture(volume.Get(), Record3D, &recorder), D3DERR_DRIVERINTERNALERROR);
    d3d9rt::ClearInjectedFailures();
    EXPECT_EQ(recorder.calls.size(), 8u);
    ComPtr<IDirect3DVolume9> top;
    ASSERT_EQ(volume->GetVolumeLevel(0, top.GetAddressOf()), D3D_OK);
    const std::vector<uint8_t> bytes = StoredBytes(top.Get(), 8);
    for (size_t i = 0; i < bytes.size(); i += 4) EXPECT_EQ(bytes[i], 0x11) << "texel " << i / 4;
  }
}

// Only the first region the fill locks may be discarded: a discard of a later one would throw
// away the levels already filled.
TEST_F(FillTest, OnlyTheFirstLockOfADynamicTextureDiscards) {
  ComPtr<IDirect3DTexture9> texture = MakeTexture(4, 4, 3, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  ComPtr<IDirect3DCubeTexture9> cube;
  ASSERT_EQ(device_->CreateCubeTexture(2, 2, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, cube.GetAddressOf(),
                                       nullptr),
            D3D_OK);
  ASSERT_TRUE(texture);
  Recorder recorder;
  struct Run {
    const char* name;
    std::function<HRESULT()> fill;
    size_t locks;
  };
  const Run runs[] = {
      {"2D", [&] { return UtFillTexture(texture.Get(), Record2D, &recorder); }, 3},
      {"cube", [&] { return UtFillCubeTexture(cube.Get(), Record3D, &recorder); }, 12},
  };
  for (const Run& run : runs) {
    const size_t first = d3d9rt::LockLog().size();
    ASSERT_EQ(run.fill(), S_OK) << run.name;
    const std::vector<d3d9rt::LockRecord> log = d3d9rt::LockLog();
    ASSERT_EQ(log.size() - first, run.locks) << run.name;
    for (size_t i = first; i < log.size(); ++i) {
      EXPECT_EQ((log[i].flags & D3DLOCK_DISCARD) != 0, i == first) << run.name << " lock " << i - first;
      EXPECT_TRUE(log[i].whole) << run.name << " lock " << i - first;
    }
  }
}

}  // namespace
}  // namespace fill_test
