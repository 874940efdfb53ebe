// JPEG files into textures, against the way the call has always filled them: the file decoded
// into a record, the record converted into the top level with UtLoadSurfaceFromMemory, and the
// levels below built by UtFilterTexture. Where the top level needs no conversion the call
// decodes into it directly (and may build level 1 on the way), so every level must still come
// out byte for byte the same, and a file that fails part-way through its decode must leave the
// same result and nothing alive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../image/jpeg_test_files.h"
#include "d3d9/runtime/runtime_config.h"
#include "injected_failures.h"
#include "runtime_device.h"
#include "ut.h"
#include "ut/image/decoded_image.h"

namespace {

constexpr HRESULT kInjected = D3DERR_OUTOFVIDEOMEMORY;

struct JpegCase {
  JpegEncoding encoding;
  UINT size;  // the Width and Height asked for: UT_DEFAULT or UT_DEFAULT_NONPOW2
  DWORD filter;
  DWORD mipFilter = UT_DEFAULT;
};

// The call as before: record, then UtLoadSurfaceFromMemory into a texture like `made`, then
// UtFilterTexture, or for mip filters that don't build levels from levels, every level
// resampled from the record. Null when a step fails.
ComPtr<IDirect3DTexture9> ThroughRecord(IDirect3DDevice9* device, const std::vector<uint8_t>& file,
                                        IDirect3DTexture9* made, DWORD filter, DWORD mipFilter = UT_DEFAULT) {
  DecodedImage image;
  if (FAILED(image.Load(file.data(), UINT(file.size()), nullptr, TRUE))) return {};
  D3DSURFACE_DESC desc = {};
  if (FAILED(made->GetLevelDesc(0, &desc))) return {};
  ComPtr<IDirect3DTexture9> texture;
  if (FAILED(device->CreateTexture(desc.Width, desc.Height, made->GetLevelCount(), 0, desc.Format,
                                   D3DPOOL_MANAGED, texture.GetAddressOf(), nullptr)))
    return {};
  PALETTEENTRY white[256];
  std::memset(white, 0xFF, sizeof white);
  ComPtr<IDirect3DSurface9> top;
  if (FAILED(texture->GetSurfaceLevel(0, top.GetAddressOf()))) return {};
  const RECT whole = {0, 0, LONG(image.width), LONG(image.height)};
  if (FAILED(UtLoadSurfaceFromMemory(top.Get(), nullptr, nullptr, image.pixels, image.format,
                                     image.rowPitch, white, &whole, filter, 0)))
    return {};
  if (mipFilter == UT_DEFAULT) mipFilter = UT_FILTER_BOX;
  const DWORD mipType = mipFilter & 0xFF;
  if ((filter & 0xFF) == UT_FILTER_NONE || mipType == UT_FILTER_POINT || mipType == UT_FILTER_BOX) {
    if (texture->GetLevelCount() > 1 && FAILED(UtFilterTexture(texture.Get(), white, 0, mipFilter))) return {};
    return texture;
  }
  for (UINT level = 1; level < texture->GetLevelCount(); ++level) {
    ComPtr<IDirect3DSurface9> surface;
    if (FAILED(texture->GetSurfaceLevel(level, surface.GetAddressOf())) ||
        FAILED(UtLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, image.pixels, image.format, image.rowPitch,
                                       white, &whole, filter, 0)))
      return {};
  }
  return texture;
}

// Every level of `a` and `b` holds the same bytes (the rows' own bytes, not their padding).
testing::AssertionResult SameLevels(IDirect3DTexture9* a, IDirect3DTexture9* b) {
  if (a->GetLevelCount() != b->GetLevelCount()) return testing::AssertionFailure() << "level counts differ";
  for (UINT level = 0; level < a->GetLevelCount(); ++level) {
    D3DSURFACE_DESC desc = {}, other = {};
    a->GetLevelDesc(level, &desc);
    b->GetLevelDesc(level, &other);
    if (desc.Format != other.Format || desc.Width != other.Width || desc.Height != other.Height)
      return testing::AssertionFailure() << "level " << level << " differs in format or size";
    const UINT rowBytes = desc.Width * (desc.Format == D3DFMT_L8 ? 1 : 4);
    D3DLOCKED_RECT la = {}, lb = {};
    if (a->LockRect(level, &la, nullptr, D3DLOCK_READONLY) != D3D_OK) return testing::AssertionFailure() << "lock";
    if (b->LockRect(level, &lb, nullptr, D3DLOCK_READONLY) != D3D_OK) {
      a->UnlockRect(level);
      return testing::AssertionFailure() << "lock";
    }
    UINT badRow = desc.Height;
    for (UINT y = 0; y < desc.Height && badRow == desc.Height; ++y) {
      if (std::memcmp(static_cast<const BYTE*>(la.pBits) + size_t{y} * la.Pitch,
                      static_cast<const BYTE*>(lb.pBits) + size_t{y} * lb.Pitch, rowBytes) != 0)
        badRow = y;
    }
    a->UnlockRect(level);
    b->UnlockRect(level);
    if (badRow != desc.Height) return testing::AssertionFailure() << "level " << level << " differs in row " << badRow;
  }
  return testing::AssertionSuccess();
}

class TextureFromJpeg : public RuntimeDeviceTest, public testing::WithParamInterface<JpegCase> {
 protected:
  HRESULT Create(const std::vector<uint8_t>& file, UINT size, DWORD filter, D3DPOOL pool,
                 IDirect3DTexture9** out, DWORD mipFilter = UT_DEFAULT) {
    return UtCreateTextureFromFileInMemoryEx(device(), file.data(), UINT(file.size()), size, size, UT_DEFAULT, 0,
                                             D3DFMT_UNKNOWN, pool, filter, mipFilter, 0, nullptr, nullptr, out);
  }
};

constexpr DWORD kDefaultFilter = UT_FILTER_TRIANGLE | UT_FILTER_DITHER;

const JpegCase kCases[] = {
    // Top levels that need no conversion: decoded into the texture.
    {{"colour_420_square", 64, 64, 3, 2, 2, false, 0}, UT_DEFAULT, kDefaultFilter},
    {{"colour_444_progressive", 128, 32, 3, 1, 1, true, 0}, UT_DEFAULT, kDefaultFilter},
    {{"colour_422_restarts", 32, 16, 3, 2, 1, false, 1}, UT_DEFAULT, kDefaultFilter},
    {{"colour_stored_as_rgb", 16, 32, 3, 1, 1, false, 0, true}, UT_DEFAULT, kDefaultFilter},
    {{"grey", 64, 32, 1, 1, 1, false, 0}, UT_DEFAULT, kDefaultFilter},
    {{"colour_odd_exact_size", 37, 19, 3, 2, 2, false, 0}, UT_DEFAULT_NONPOW2, kDefaultFilter},
    {{"grey_odd_exact_size", 13, 7, 1, 1, 1, false, 0}, UT_DEFAULT_NONPOW2, kDefaultFilter},
    {{"colour_one_pixel", 1, 1, 3, 2, 2, false, 0}, UT_DEFAULT, kDefaultFilter},
    {{"colour_srgb_both_ways", 32, 32, 3, 2, 2, false, 0}, UT_DEFAULT, UT_FILTER_POINT | UT_FILTER_SRGB},
    {{"colour_filter_none", 32, 32, 3, 2, 2, false, 0}, UT_DEFAULT, UT_FILTER_NONE},
    // Top levels that are converted: resampled, or read as sRGB one way only.
    {{"colour_odd_resampled", 37, 19, 3, 2, 2, false, 0}, UT_DEFAULT, kDefaultFilter},
    {{"grey_odd_resampled", 13, 7, 1, 1, 1, false, 0}, UT_DEFAULT, kDefaultFilter},
    {{"colour_srgb_in", 32, 32, 3, 2, 2, false, 0}, UT_DEFAULT, UT_FILTER_POINT | UT_FILTER_SRGB_IN},
    // Mip filters under which level 1 is not the integer 2x2 average of the top level, and one
    // that resamples every level from the file instead.
    {{"colour_mip_box_dither", 32, 32, 3, 2, 2, false, 0}, UT_DEFAULT, kDefaultFilter, UT_FILTER_BOX | UT_FILTER_DITHER},
    {{"colour_mip_box_srgb", 32, 32, 3, 2, 2, false, 0}, UT_DEFAULT, kDefaultFilter, UT_FILTER_BOX | UT_FILTER_SRGB},
    {{"colour_mip_point", 32, 32, 3, 2, 2, false, 0}, UT_DEFAULT, kDefaultFilter, UT_FILTER_POINT},
    {{"colour_mip_linear", 32, 32, 3, 2, 2, false, 0}, UT_DEFAULT, kDefaultFilter, UT_FILTER_LINEAR},
    {{"grey_mip_box_exact_odd", 15, 9, 1, 1, 1, false, 0}, UT_DEFAULT_NONPOW2, kDefaultFilter, UT_FILTER_BOX},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextureFromJpeg, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<JpegCase>& info) { return std::string(info.param.encoding.name); });

TEST_P(TextureFromJpeg, EveryLevelMatchesTheConversionOfTheDecodedRecord) {
  const JpegCase& c = GetParam();
  const std::vector<uint8_t> file = EncodeJpeg(c.encoding);
  ASSERT_FALSE(file.empty());
  if (c.size == UT_DEFAULT_NONPOW2) {
    // A device without power-of-two limits, so that the exact size is the size made.
    const D3DCAPS9 caps = d3d9rt::DefaultCaps();
    SetTextureLimits(caps.TextureCaps & ~(D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL),
                     caps.MaxTextureWidth, caps.MaxTextureHeight, caps.MaxVolumeExtent,
                     caps.MaxTextureAspectRatio);
  }
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(Create(file, c.size, c.filter, D3DPOOL_MANAGED, texture.GetAddressOf(), c.mipFilter), S_OK);
  D3DSURFACE_DESC top = {};
  texture->GetLevelDesc(0, &top);
  EXPECT_EQ(top.Format, c.encoding.components == 1 ? D3DFMT_L8 : D3DFMT_X8R8G8B8);
  if (c.size == UT_DEFAULT_NONPOW2) {
    EXPECT_EQ(top.Width, UINT(c.encoding.width));
    EXPECT_EQ(top.Height, UINT(c.encoding.height));
  }
  const ComPtr<IDirect3DTexture9> expected = ThroughRecord(device(), file, texture.Get(), c.filter, c.mipFilter);
  ASSERT_TRUE(expected);
  EXPECT_TRUE(SameLevels(texture.Get(), expected.Get()));
}

// Every creation, lock and copy the call makes fails in turn, for a file decoded into the top
// level of a managed texture and of a system-memory stand-in for a D3DPOOL_DEFAULT one: the
// call returns that failure, stores nothing and leaves no runtime object alive.
TEST_F(TextureFromJpeg, EveryInjectedFailureIsReturnedAndLeavesNothingAlive) {
  const std::vector<uint8_t> file = EncodeJpeg({"colour", 32, 16, 3, 2, 2, false, 0});
  for (D3DPOOL pool : {D3DPOOL_MANAGED, D3DPOOL_DEFAULT}) {
    ExpectEveryInjectedFailureHandled<IDirect3DTexture9>(
        "pool " + std::to_string(pool), kInjected, [&](IDirect3DTexture9** texture) {
          return Create(file, UT_DEFAULT, UT_DEFAULT, pool, texture);
        });
  }
}

// Damaged files of a size that is decoded into the texture: cut at every length and with
// bytes flipped. libjpeg stops some of them only after the texture was made and rows were
// written into it (a second frame header after the scan, say). Whatever happens, the result is
// the one the record gives: the same refusal, or the same bytes in every level.
TEST_F(TextureFromJpeg, DamagedFilesGiveTheResultOfTheRecord) {
  const std::vector<uint8_t> file = EncodeJpeg({"colour", 16, 16, 3, 2, 2, false, 0});
  ASSERT_FALSE(file.empty());
  std::vector<std::vector<uint8_t>> damaged;
  for (size_t length = 1; length < file.size(); length += 3)
    damaged.emplace_back(file.begin(), file.begin() + length);
  for (size_t at = 0; at < file.size(); ++at) {
    damaged.push_back(file);
    damaged.back()[at] ^= 0xFF;
  }
  // A frame header after the scan: every row is decoded before libjpeg refuses the file.
  const size_t eoi = file.size() - 2;
  const size_t sof = FindMarker(file, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  std::vector<uint8_t> secondFrame(file.begin(), file.begin() + eoi);
  const size_t sofLength = size_t{file[sof + 2]} << 8 | file[sof + 3];
  secondFrame.insert(secondFrame.end(), file.begin() + sof, file.begin() + sof + 2 + sofLength);
  secondFrame.insert(secondFrame.end(), file.begin() + eoi, file.end());
  damaged.push_back(secondFrame);

  const long baseline = d3d9rt::LiveObjectCount();
  unsigned accepted = 0, refused = 0;
  testing::internal::CaptureStderr();
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "damaged file " << i);
    const std::vector<uint8_t>& bad = damaged[i];
    DecodedImage record;
    const HRESULT loaded = record.Load(bad.data(), UINT(bad.size()), nullptr, TRUE);
    ComPtr<IDirect3DTexture9> texture;
    const HRESULT hr = Create(bad, UT_DEFAULT, UT_DEFAULT, D3DPOOL_MANAGED, texture.GetAddressOf());
    if (FAILED(loaded)) {
      ++refused;
      EXPECT_EQ(hr, loaded);
      EXPECT_FALSE(texture);
    } else if (SUCCEEDED(hr)) {
      ++accepted;
      const ComPtr<IDirect3DTexture9> expected = ThroughRecord(device(), bad, texture.Get(), kDefaultFilter);
      ASSERT_TRUE(expected);
      EXPECT_TRUE(SameLevels(texture.Get(), expected.Get()));
    } else {
      ADD_FAILURE() << "the record was decoded but the call failed with 0x" << std::hex << hr;
    }
    texture.Reset();
    EXPECT_EQ(d3d9rt::LiveObjectCount(), baseline);
  }
  testing::internal::GetCapturedStderr();
  // Both outcomes occur, or the comparison would show little.
  EXPECT_GT(accepted, 0u);
  EXPECT_GT(refused, 0u);
  {
    DecodedImage record;
    EXPECT_EQ(record.Load(secondFrame.data(), UINT(secondFrame.size()), nullptr, TRUE), UTERR_INVALIDDATA)
        << "the fixture must fail after its rows were decoded";
  }
}

}  // namespace
