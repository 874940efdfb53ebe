// The fill with memory that runs out, and with memory that is not cleared: every allocation the
// library makes goes through the non-throwing allocation operators, which this program replaces
// with ones that can be told to fail and that hand out memory filled with a pattern (the float
// 0.75 in every word), as a reused heap block might be.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "tests/support/failing_allocation.h"
#include "tests/ut/fill/fill_test_support.h"

// Every allocation of this program hands out patterned memory.
[[maybe_unused]] static const bool kPatterned = [] {
  g_patternNewMemory = true;
  return true;
}();

namespace fill_test {
namespace {

// Writes red, green and blue, never alpha.
VOID WINAPI OpaqueLess2D(UtVector4* out, const UtVector2* position, const UtVector2*, LPVOID) {
  out->x = position->x;
  out->y = position->y;
  out->z = 0.5f;
}

VOID WINAPI OpaqueLess3D(UtVector4* out, const UtVector3* position, const UtVector3*, LPVOID) {
  out->x = position->x;
  out->y = position->y;
  out->z = position->z;
}

// A channel that the function never writes is stored as 0, not as what the row's memory held.
TEST_F(FillTest, AChannelTheFunctionLeavesUnsetIsStoredAsZero) {
  ComPtr<IDirect3DTexture9> texture = MakeTexture(8, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  ComPtr<IDirect3DVolumeTexture9> volume = MakeVolume(4, 2, 2, 0, D3DFMT_A8R8G8B8);
  ASSERT_TRUE(texture && volume);
  ASSERT_EQ(UtFillTexture(texture.Get(), OpaqueLess2D, nullptr), S_OK);
  ASSERT_EQ(UtFillVolumeTexture(volume.Get(), OpaqueLess3D, nullptr), S_OK);
  for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
    const std::vector<uint8_t> bytes = StoredBytes(Level(texture.Get(), level).Get(), desc.Width * 4, desc.Height);
    for (size_t i = 0; i < bytes.size(); i += 4) ASSERT_EQ(bytes[i + 3], 0) << "2D level " << level << " texel " << i / 4;
  }
  for (UINT level = 0; level < volume->GetLevelCount(); ++level) {
    D3DVOLUME_DESC desc{};
    ASSERT_EQ(volume->GetLevelDesc(level, &desc), D3D_OK);
    ComPtr<IDirect3DVolume9> slice;
    ASSERT_EQ(volume->GetVolumeLevel(level, slice.GetAddressOf()), D3D_OK);
    const std::vector<uint8_t> bytes = StoredBytes(slice.Get(), desc.Width * 4);
    for (size_t i = 0; i < bytes.size(); i += 4) ASSERT_EQ(bytes[i + 3], 0) << "volume level " << level << " texel " << i / 4;
  }
}

VOID WINAPI Constant2D(UtVector4* out, const UtVector2*, const UtVector2*, LPVOID) { *out = UtVector4(0.25f, 0.5f, 0.75f, 1.0f); }
VOID WINAPI Constant3D(UtVector4* out, const UtVector3*, const UtVector3*, LPVOID) { *out = UtVector4(0.25f, 0.5f, 0.75f, 1.0f); }

// Whichever allocation fails, the fill reports E_OUTOFMEMORY (never an invalid call) and gives
// back every object it took; without a failure it succeeds.
TEST_F(FillTest, RunningOutOfMemoryAnywhereIsReportedAsOutOfMemory) {
  AllowAnyTextureSize();
  ComPtr<IDirect3DTexture9> argb = MakeTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  ComPtr<IDirect3DTexture9> dxt = MakeTexture(8, 8, 0, 0, D3DFMT_DXT5, D3DPOOL_MANAGED);
  ComPtr<IDirect3DTexture9> palettized = MakeTexture(4, 4, 0, 0, D3DFMT_A8P8, D3DPOOL_SCRATCH);
  ComPtr<IDirect3DTexture9> dynamic = MakeTexture(4, 4, 0, D3DUSAGE_DYNAMIC, D3DFMT_L8, D3DPOOL_DEFAULT);
  ComPtr<IDirect3DCubeTexture9> cube = MakeCube(4, 0, D3DFMT_R5G6B5);
  ComPtr<IDirect3DVolumeTexture9> volume = MakeVolume(4, 4, 2, 0, D3DFMT_A32B32G32R32F);
  ASSERT_TRUE(argb && dxt && palettized && dynamic && cube && volume);
  struct Case {
    const char* name;
    std::function<HRESULT()> fill;
  };
  const Case cases[] = {
      {"A8R8G8B8", [&] { return UtFillTexture(argb.Get(), Constant2D, nullptr); }},
      {"DXT5", [&] { return UtFillTexture(dxt.Get(), Constant2D, nullptr); }},
      {"A8P8", [&] { return UtFillTexture(palettized.Get(), Constant2D, nullptr); }},
      {"dynamic L8", [&] { return UtFillTexture(dynamic.Get(), Constant2D, nullptr); }},
      {"cube R5G6B5", [&] { return UtFillCubeTexture(cube.Get(), Constant3D, nullptr); }},
      {"volume A32B32G32R32F", [&] { return UtFillVolumeTexture(volume.Get(), Constant3D, nullptr); }},
  };
  for (const Case& c : cases) {
    const long objects = d3d9rt::LiveObjectCount();
    const long references = d3d9rt::LiveReferenceCount();
    g_nothrowAllocations = 0;
    ASSERT_EQ(c.fill(), S_OK) << c.name;
    const long allocations = g_nothrowAllocations.load();
    ASSERT_GT(allocations, 0) << c.name << ": the fill allocated nothing, so no failure can be tried";
    for (long nth = 1; nth <= allocations; ++nth) {
      g_failCountdown = nth;
      const HRESULT hr = c.fill();
      const bool failed = g_failCountdown.load() == 0;
      g_failCountdown = 0;
      EXPECT_EQ(hr, failed ? E_OUTOFMEMORY : S_OK) << c.name << ": allocation " << nth << " of " << allocations;
      EXPECT_EQ(d3d9rt::LiveObjectCount(), objects) << c.name << ": allocation " << nth;
      EXPECT_EQ(d3d9rt::LiveReferenceCount(), references) << c.name << ": allocation " << nth;
    }
  }
}

}  // namespace
}  // namespace fill_test
