// Surfaces and volumes loaded from image files, and image information, on the software runtime:
// source rectangles and boxes checked against the image, only the top level of the first face
// used, volume files into volumes, the description written as soon as the file is decoded, and
// every path and resource form giving what the in-memory form gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime_device.h"
#include "temp_dir.h"
#include "tests/ut/image/dds_test_files.h"
#include "tests/ut/image/tga_test_files.h"
#include "ut.h"
#include "win32/file.h"
#include "tests/support/external_files.h"

namespace {

// Fixture whose helpers make A8R8G8B8 destinations in the scratch pool, plain surfaces and level 0
// of volume textures, so that the Texels overloads below can lock and read back every loaded
// texel.
class SurfaceFromFile : public RuntimeDeviceTest {
 protected:
  // A failed creation records a nonfatal failure and returns an empty pointer, so the load that
  // follows gets a null destination instead of the test stopping here.
  ComPtr<IDirect3DSurface9> Surface(UINT width, UINT height) {
    ComPtr<IDirect3DSurface9> surface;
    EXPECT_EQ(device()->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                    surface.GetAddressOf(), nullptr),
              D3D_OK);
    return surface;
  }
  // Level 0 of a volume texture (the texture stays alive through the level's container).
  ComPtr<IDirect3DVolume9> Volume(UINT width, UINT height, UINT depth) {
    ComPtr<IDirect3DVolumeTexture9> texture;
    ComPtr<IDirect3DVolume9> volume;
    EXPECT_EQ(device()->CreateVolumeTexture(width, height, depth, 1, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_SCRATCH, texture.GetAddressOf(), nullptr),
              D3D_OK);
    // The level is asked for only when the texture exists; otherwise the empty volume pointer is
    // returned and the later load is handed null.
    if (texture) {
      EXPECT_EQ(texture->GetVolumeLevel(0, volume.GetAddressOf()), D3D_OK);
    }
    return volume;
  }
};

// Every texel of an A8R8G8B8 surface, row after row.
std::vector<uint32_t> Texels(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc = {};
  EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
  D3DLOCKED_RECT locked = {};
  // A lock that fails gives an empty vector, so the comparisons that follow fail on size rather
  // than read through an unset pointer.
  if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return {};
  std::vector<uint32_t> texels(desc.Width * desc.Height);
  // Rows are copied one at a time because Pitch may be wider than Width * 4 bytes; only the first
  // Width * 4 bytes of each row are texels.
  for (UINT y = 0; y < desc.Height; ++y)
    std::memcpy(&texels[y * desc.Width], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch,
                desc.Width * 4);
  surface->UnlockRect();
  return texels;
}

// Same for a volume, laid out slice after slice: texel (x, y, z) lands at index (z * Height + y) *
// Width + x, so in a 4 x 4 x 4 volume index 16 is the first texel of slice 1.
std::vector<uint32_t> Texels(IDirect3DVolume9* volume) {
  D3DVOLUME_DESC desc = {};
  EXPECT_EQ(volume->GetDesc(&desc), D3D_OK);
  D3DLOCKED_BOX locked = {};
  if (volume->LockBox(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return {};
  std::vector<uint32_t> texels(desc.Width * desc.Height * desc.Depth);
  for (UINT z = 0; z < desc.Depth; ++z)
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(
          &texels[(z * desc.Height + y) * desc.Width],
          static_cast<const BYTE*>(locked.pBits) + z * locked.SlicePitch + y * locked.RowPitch,
          desc.Width * 4);
  volume->UnlockBox();
  return texels;
}

// Pixel (x, y) of the gradient file below: distinct in every texel.
uint32_t Gradient(UINT x, UINT y) { return 0xFF000000u | (x << 16) | (y << 8) | (x ^ y); }

// A 4 x 3 A8R8G8B8 DDS whose pixels are the gradient.
std::vector<uint8_t> GradientDds() {
  // Header from DdsLayout's defaults with only the size set, then the twelve pixels in row order,
  // four little-endian bytes each; for example pixel (3, 2) is Gradient(3, 2) = 0xFF030201, since
  // 3 ^ 2 = 1.
  DdsLayout layout;
  layout.width = 4;
  layout.height = 3;
  std::vector<uint8_t> file = DdsHeader(layout);
  for (UINT y = 0; y < 3; ++y)
    for (UINT x = 0; x < 4; ++x) {
      const std::vector<uint8_t> pixel = LittleEndian(Gradient(x, y), 4);
      file.insert(file.end(), pixel.begin(), pixel.end());
    }
  return file;
}

// A8R8G8B8 texel of a DDS built from units: face, level and slice in three channels.
uint32_t Marked(UINT face, UINT level, UINT slice) {
  // Each of face, level and slice gets its own byte, so Marked(0, 0, 2) = 0xFF000002 and a texel
  // taken from the wrong unit shows which unit it came from.
  return 0xFF000000u | (face << 16) | (level << 8) | slice;
}
std::vector<uint8_t> MarkedUnit(UINT face, UINT level, UINT slice) {
  return LittleEndian(Marked(face, level, slice), 4);
}

// No filtering: texels are copied unchanged, which lets every test compare exact 32-bit values.
constexpr DWORD kExact = UT_FILTER_NONE;

TEST_F(SurfaceFromFile, SourceRectanglesAreCheckedAgainstTheImage) {
  const std::vector<uint8_t> file = GradientDds();
  const UINT size = static_cast<UINT>(file.size());
  struct Case {
    const char* name;
    RECT rect;
    HRESULT result;
  };
  // Coordinates must lie within 0..4 across and 0..3 down with left <= right and top <= bottom; a
  // rectangle with left equal to right is accepted even at the far corner (4, 3).
  const Case cases[] = {
      {"inner", {1, 1, 3, 2}, S_OK},
      {"whole", {0, 0, 4, 3}, S_OK},
      {"empty", {0, 0, 0, 0}, S_OK},
      {"empty at the far corner", {4, 3, 4, 3}, S_OK},
      {"negative left", {-1, 0, 4, 3}, D3DERR_INVALIDCALL},
      {"negative top", {0, -1, 4, 3}, D3DERR_INVALIDCALL},
      {"left beyond right", {5, 0, 4, 3}, D3DERR_INVALIDCALL},
      {"top beyond bottom", {0, 2, 4, 1}, D3DERR_INVALIDCALL},
      {"right beyond the width", {0, 0, 5, 3}, D3DERR_INVALIDCALL},
      {"bottom beyond the height", {0, 0, 4, 4}, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LONG w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
    // The destination matches the rectangle's size but is kept at least 1 x 1, so empty and
    // reversed rectangles still get a surface to be loaded into.
    ComPtr<IDirect3DSurface9> surface = Surface(w > 0 ? w : 1, h > 0 ? h : 1);
    UtImageInfo info = {};
    EXPECT_EQ(UtLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, file.data(), size,
                                            &c.rect, kExact, 0, &info),
              c.result);
    // The description is written before the rectangle is looked at.
    EXPECT_EQ(info.Width, 4u);
    EXPECT_EQ(info.Height, 3u);
    EXPECT_EQ(info.ImageFileFormat, UT_IFF_DDS);
    // Only successful loads of a non-empty rectangle are checked texel by texel; for "inner" {1,
    // 1, 3, 2} the 2 x 1 surface must hold Gradient(1, 1) = 0xFF010100 and Gradient(2, 1) =
    // 0xFF020103.
    if (c.result == S_OK && w > 0 && h > 0) {
      const std::vector<uint32_t> texels = Texels(surface.Get());
      for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
          EXPECT_EQ(texels[y * w + x], Gradient(c.rect.left + x, c.rect.top + y))
              << "at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(SurfaceFromFile, WholeImageIntoADestinationRectangleByDefault) {
  const std::vector<uint8_t> file = GradientDds();
  ComPtr<IDirect3DSurface9> surface = Surface(6, 5);
  // The destination rectangle is 4 x 3, the image's own size, so the unfiltered load copies one to
  // one and image texel (x, y) lands at surface texel (x + 2, y + 1), index (y + 1) * 6 + x + 2;
  // texels outside it are not checked.
  const RECT destination{2, 1, 6, 4};
  ASSERT_EQ(
      UtLoadSurfaceFromFileInMemory(surface.Get(), nullptr, &destination, file.data(),
                                    static_cast<UINT>(file.size()), nullptr, kExact, 0, nullptr),
      S_OK);
  const std::vector<uint32_t> texels = Texels(surface.Get());
  for (UINT y = 0; y < 3; ++y)
    for (UINT x = 0; x < 4; ++x) EXPECT_EQ(texels[(y + 1) * 6 + x + 2], Gradient(x, y));
}

// Files with several levels, faces or slices: a surface takes level 0 of the first face, a
// volume takes every slice of level 0.
TEST_F(SurfaceFromFile, OnlyTheTopLevelOfTheFirstFaceIsUsed) {
  struct Case {
    const char* name;
    DdsLayout layout;
    D3DRESOURCETYPE type;
    UINT mipLevels;
  };
  // An 8 x 8 file with four levels; the cube and volume layouts keep DdsLayout's default width and
  // height, which the surface below is sized to.
  DdsLayout mips;
  mips.width = mips.height = 8;
  mips.mipCount = 4;
  DdsLayout cube;
  cube.cube = true;
  cube.mipCount = 3;
  DdsLayout volume;
  volume.depth = 4;
  volume.mipCount = 2;
  const Case cases[] = {{"mip levels", mips, D3DRTYPE_TEXTURE, 4},
                        {"cube", cube, D3DRTYPE_CUBETEXTURE, 3},
                        {"volume's first slice", volume, D3DRTYPE_VOLUMETEXTURE, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = BuildDds(c.layout, MarkedUnit);
    ComPtr<IDirect3DSurface9> surface = Surface(c.layout.width, c.layout.height);
    UtImageInfo info = {};
    ASSERT_EQ(
        UtLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, file.data(),
                                      static_cast<UINT>(file.size()), nullptr, kExact, 0, &info),
        S_OK);
    EXPECT_EQ(info.ResourceType, c.type);
    EXPECT_EQ(info.MipLevels, c.mipLevels);
    // Every texel must be 0xFF000000, face 0, level 0, slice 0; a texel from any other face, level
    // or slice would carry a nonzero low byte.
    for (uint32_t texel : Texels(surface.Get())) ASSERT_EQ(texel, Marked(0, 0, 0));
  }
}

TEST_F(SurfaceFromFile, VolumeFileIntoAVolumeSliceBySlice) {
  DdsLayout layout;
  layout.depth = 4;
  layout.mipCount = 3;
  const std::vector<uint8_t> file = BuildDds(layout, MarkedUnit);
  const UINT size = static_cast<UINT>(file.size());
  ComPtr<IDirect3DVolume9> volume = Volume(4, 4, 4);
  UtImageInfo info = {};
  ASSERT_EQ(UtLoadVolumeFromFileInMemory(volume.Get(), nullptr, nullptr, file.data(), size, nullptr,
                                         kExact, 0, &info),
            S_OK);
  EXPECT_EQ(info.Depth, 4u);
  EXPECT_EQ(info.MipLevels, 3u);
  std::vector<uint32_t> texels = Texels(volume.Get());
  // Each 4 x 4 slice holds 16 texels, so i / 16 is the slice index and every slice of level 0 must
  // carry its own number.
  for (UINT i = 0; i < texels.size(); ++i) ASSERT_EQ(texels[i], Marked(0, 0, i / 16)) << i;

  // Slices 1 and 2 of the file into slices 0 and 1 of a smaller volume.
  ComPtr<IDirect3DVolume9> part = Volume(2, 2, 2);
  // Columns 1 and 2, rows 1 and 2, slices 1 and 2 of the file: in the 2 x 2 x 2 result i / 4 is
  // the destination slice, so i = 5 must be Marked(0, 0, 2).
  const D3DBOX box{1, 1, 3, 3, 1, 3};
  ASSERT_EQ(UtLoadVolumeFromFileInMemory(part.Get(), nullptr, nullptr, file.data(), size, &box,
                                         kExact, 0, nullptr),
            S_OK);
  texels = Texels(part.Get());
  for (UINT i = 0; i < texels.size(); ++i) ASSERT_EQ(texels[i], Marked(0, 0, 1 + i / 4)) << i;
}

TEST_F(SurfaceFromFile, SourceBoxesAreCheckedAgainstTheImage) {
  DdsLayout layout;
  layout.depth = 4;
  const std::vector<uint8_t> file = BuildDds(layout, MarkedUnit);
  struct Case {
    const char* name;
    D3DBOX box;
    HRESULT result;
  };
  // The same rules as rectangles, with depth added: each corner within the image and each far edge
  // no smaller than its near edge; the empty box succeeds with nothing to compare.
  const Case cases[] = {
      {"whole", {0, 0, 4, 4, 0, 4}, S_OK},
      {"empty", {0, 0, 0, 0, 0, 0}, S_OK},
      {"left beyond right", {3, 0, 2, 4, 0, 4}, D3DERR_INVALIDCALL},
      {"top beyond bottom", {0, 3, 4, 2, 0, 4}, D3DERR_INVALIDCALL},
      {"front beyond back", {0, 0, 4, 4, 3, 2}, D3DERR_INVALIDCALL},
      {"beyond the width", {0, 0, 5, 4, 0, 4}, D3DERR_INVALIDCALL},
      {"beyond the height", {0, 0, 4, 5, 0, 4}, D3DERR_INVALIDCALL},
      {"beyond the depth", {0, 0, 4, 4, 0, 5}, D3DERR_INVALIDCALL},
      // Unsigned: a "negative" corner is a huge one.
      {"wrapped left", {0xFFFFFFFFu, 0, 4, 4, 0, 4}, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh 4 x 4 x 4 volume for each case, sized to take the whole box.
    ComPtr<IDirect3DVolume9> volume = Volume(4, 4, 4);
    EXPECT_EQ(
        UtLoadVolumeFromFileInMemory(volume.Get(), nullptr, nullptr, file.data(),
                                     static_cast<UINT>(file.size()), &c.box, kExact, 0, nullptr),
        c.result);
  }
}

TEST_F(SurfaceFromFile, NullArgumentsAndDataNoReaderTakes) {
  const std::vector<uint8_t> file = GradientDds();
  const UINT size = static_cast<UINT>(file.size());
  ComPtr<IDirect3DSurface9> surface = Surface(4, 3);
  ComPtr<IDirect3DVolume9> volume = Volume(4, 3, 1);
  UtImageInfo info = {};
  // The width is set to a value no decode yields, so the check at the end shows that none of the
  // failing calls below wrote the description.
  info.Width = 77;
  EXPECT_EQ(UtLoadSurfaceFromFileInMemory(nullptr, nullptr, nullptr, file.data(), size, nullptr,
                                          kExact, 0, &info),
            D3DERR_INVALIDCALL);
  // Null data and, in the next call, zero size are each refused as invalid calls, before any
  // reader looks at the bytes.
  EXPECT_EQ(UtLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, nullptr, size, nullptr,
                                          kExact, 0, &info),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(UtLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, file.data(), 0, nullptr,
                                          kExact, 0, &info),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(UtLoadVolumeFromFileInMemory(nullptr, nullptr, nullptr, file.data(), size, nullptr,
                                         kExact, 0, &info),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(UtLoadVolumeFromFileInMemory(volume.Get(), nullptr, nullptr, file.data(), 0, nullptr,
                                         kExact, 0, &info),
            D3DERR_INVALIDCALL);
  // Image information makes the same argument checks as the loads.
  EXPECT_EQ(UtGetImageInfoFromFileInMemory(nullptr, size, &info), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtGetImageInfoFromFileInMemory(file.data(), 0, &info), D3DERR_INVALIDCALL);
  const BYTE garbage[] = {0, 9, 9, 9};  // shorter than any header
  EXPECT_EQ(UtLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, garbage, sizeof garbage,
                                          nullptr, kExact, 0, &info),
            UTERR_INVALIDDATA);
  EXPECT_EQ(UtGetImageInfoFromFileInMemory(garbage, sizeof garbage, &info), UTERR_INVALIDDATA);
  EXPECT_EQ(info.Width, 77u) << "a failed call wrote the description";
  // Without a description to fill nothing is read, so even bytes no reader takes pass.
  EXPECT_EQ(UtGetImageInfoFromFileInMemory(garbage, sizeof garbage, nullptr), S_OK);
}

TEST_F(SurfaceFromFile, ImageInformationDescribesWithoutTheDestination) {
  // A cube file with two levels and the layout's default size: the description reports it without
  // any surface or volume being given.
  DdsLayout layout;
  layout.cube = true;
  layout.mipCount = 2;
  const std::vector<uint8_t> file = BuildDds(layout, MarkedUnit);
  UtImageInfo info = {};
  ASSERT_EQ(UtGetImageInfoFromFileInMemory(file.data(), static_cast<UINT>(file.size()), &info),
            S_OK);
  EXPECT_EQ(info.Width, 4u);
  EXPECT_EQ(info.Height, 4u);
  EXPECT_EQ(info.Depth, 1u);
  EXPECT_EQ(info.MipLevels, 2u);
  EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(info.ImageFileFormat, UT_IFF_DDS);
}

// A colour-mapped file brings its own palette to the conversion, and the colour key is applied
// by the conversion: the keyed colour becomes transparent black.
TEST_F(SurfaceFromFile, ColourMappedFileBringsItsPaletteAndTheColourKeyApplies) {
  TgaLayout layout;
  layout.imageType = 9;  // colour-mapped, run-length
  layout.pixelBits = 8;
  layout.colourMapType = 1;
  // Indices 10 to 12 name the three map entries, which begin at entry 10.
  layout.firstEntry = 10;
  layout.mapLength = 3;
  layout.entryBits = 24;
  // Each 24-bit entry is stored blue, green, red: entry 10 gives 0xFF102030, entry 11 opaque green
  // 0xFF00FF00 and entry 12 0xFF708090, the values expected below.
  const std::vector<uint8_t> map = {0x30, 0x20, 0x10, 0x00, 0xFF, 0x00, 0x90, 0x80, 0x70};
  const std::vector<uint8_t> indices = {10, 11, 12, 12};
  const std::vector<uint8_t> file = BuildTga(layout, map, RunLengthEncode(indices, 2, 1));
  // Two keys: with 0xFF00FF00 the green texel becomes 0x00000000, with the other key it stays
  // opaque green.
  for (D3DCOLOR key : {D3DCOLOR{0}, D3DCOLOR{0xFF00FF00}}) {
    SCOPED_TRACE(key);
    ComPtr<IDirect3DSurface9> surface = Surface(2, 2);
    UtImageInfo info = {};
    ASSERT_EQ(UtLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, file.data(),
                                            static_cast<UINT>(file.size()), nullptr, kExact, key,
                                            &info),
              S_OK);
    // The description gives the file's own format, P8, though the destination is A8R8G8B8.
    EXPECT_EQ(info.Format, D3DFMT_P8);
    EXPECT_EQ(info.ImageFileFormat, UT_IFF_TGA);
    const uint32_t green = key ? 0x00000000u : 0xFF00FF00u;
    const std::vector<uint32_t> expected = {0xFF102030u, green, 0xFF708090u, 0xFF708090u};
    EXPECT_EQ(Texels(surface.Get()), expected);
    // A file of one slice into a volume of one slice.
    ComPtr<IDirect3DVolume9> volume = Volume(2, 2, 1);
    ASSERT_EQ(UtLoadVolumeFromFileInMemory(volume.Get(), nullptr, nullptr, file.data(),
                                           static_cast<UINT>(file.size()), nullptr, kExact, key,
                                           nullptr),
              S_OK);
    EXPECT_EQ(Texels(volume.Get()), expected);
  }
}

// The resource embedded in this test program: the image fuzzer's 8 x 8 DDS seed with 4 levels.
constexpr const char* kResourceName = "DDS_MIPS";

// Each path and resource form against the in-memory form on the same bytes: the same result,
// the same description and the same pixels, for surfaces, volumes and image information.
TEST_F(SurfaceFromFile, PathAndResourceFormsGiveWhatTheInMemoryFormGives) {
  // The seed is copied to a temporary file so the path forms read the very bytes the in-memory
  // form reads.
  const std::vector<uint8_t> file = FileBytes(UT_IMAGE_SEEDS_DIR "/dds_argb_mips.dds");
  ASSERT_FALSE(file.empty());
  const UINT size = static_cast<UINT>(file.size());
  win32_test::TempDir dir;
  const std::string path = dir.File("mips.dds");
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
    std::fclose(f);
  }
  // Each char is widened as it stands, which gives the same path for the plain ASCII names TempDir
  // produces here.
  const std::wstring widePath(path.begin(), path.end());
  const std::string missing = dir.File("missing.dds");
  const std::wstring wideMissing(missing.begin(), missing.end());
  const std::wstring wideName(kResourceName, kResourceName + std::strlen(kResourceName));

  // One source: a form reads it with its own arguments; `gone` names nothing.
  struct Source {
    const char* name;
    std::function<HRESULT(IDirect3DSurface9*, UtImageInfo*, bool gone)> surface;
    std::function<HRESULT(IDirect3DVolume9*, UtImageInfo*, bool gone)> volume;
    std::function<HRESULT(UtImageInfo*, bool gone)> info;
  };
  const Source sources[] = {
      {"narrow path",
       [&](IDirect3DSurface9* s, UtImageInfo* i, bool gone) {
         return UtLoadSurfaceFromFileA(s, nullptr, nullptr, (gone ? missing : path).c_str(),
                                       nullptr, kExact, 0, i);
       },
       [&](IDirect3DVolume9* v, UtImageInfo* i, bool gone) {
         return UtLoadVolumeFromFileA(v, nullptr, nullptr, (gone ? missing : path).c_str(), nullptr,
                                      kExact, 0, i);
       },
       [&](UtImageInfo* i, bool gone) {
         return UtGetImageInfoFromFileA((gone ? missing : path).c_str(), i);
       }},
      {"wide path",
       [&](IDirect3DSurface9* s, UtImageInfo* i, bool gone) {
         return UtLoadSurfaceFromFileW(s, nullptr, nullptr, (gone ? wideMissing : widePath).c_str(),
                                       nullptr, kExact, 0, i);
       },
       [&](IDirect3DVolume9* v, UtImageInfo* i, bool gone) {
         return UtLoadVolumeFromFileW(v, nullptr, nullptr, (gone ? wideMissing : widePath).c_str(),
                                      nullptr, kExact, 0, i);
       },
       [&](UtImageInfo* i, bool gone) {
         return UtGetImageInfoFromFileW((gone ? wideMissing : widePath).c_str(), i);
       }},
      {"narrow resource",
       [&](IDirect3DSurface9* s, UtImageInfo* i, bool gone) {
         return UtLoadSurfaceFromResourceA(s, nullptr, nullptr, nullptr,
                                           gone ? "NO_SUCH_RESOURCE" : kResourceName, nullptr,
                                           kExact, 0, i);
       },
       [&](IDirect3DVolume9* v, UtImageInfo* i, bool gone) {
         return UtLoadVolumeFromResourceA(v, nullptr, nullptr, nullptr,
                                          gone ? "NO_SUCH_RESOURCE" : kResourceName, nullptr,
                                          kExact, 0, i);
       },
       [&](UtImageInfo* i, bool gone) {
         return UtGetImageInfoFromResourceA(nullptr, gone ? "NO_SUCH_RESOURCE" : kResourceName, i);
       }},
      {"wide resource",
       [&](IDirect3DSurface9* s, UtImageInfo* i, bool gone) {
         return UtLoadSurfaceFromResourceW(s, nullptr, nullptr, nullptr,
                                           gone ? L"NO_SUCH_RESOURCE" : wideName.c_str(), nullptr,
                                           kExact, 0, i);
       },
       [&](IDirect3DVolume9* v, UtImageInfo* i, bool gone) {
         return UtLoadVolumeFromResourceW(v, nullptr, nullptr, nullptr,
                                          gone ? L"NO_SUCH_RESOURCE" : wideName.c_str(), nullptr,
                                          kExact, 0, i);
       },
       [&](UtImageInfo* i, bool gone) {
         return UtGetImageInfoFromResourceW(nullptr, gone ? L"NO_SUCH_RESOURCE" : wideName.c_str(),
                                            i);
       }},
  };

  // What the in-memory forms give.
  ComPtr<IDirect3DSurface9> expectedSurface = Surface(8, 8);
  // A volume of one 8 x 8 slice, so its texels can be compared with the surface's.
  ComPtr<IDirect3DVolume9> expectedVolume = Volume(8, 8, 1);
  UtImageInfo expectedInfo = {};
  ASSERT_EQ(UtLoadSurfaceFromFileInMemory(expectedSurface.Get(), nullptr, nullptr, file.data(),
                                          size, nullptr, kExact, 0, &expectedInfo),
            S_OK);
  // No description is asked of the volume load; the surface's description serves as the expected
  // one for both.
  ASSERT_EQ(UtLoadVolumeFromFileInMemory(expectedVolume.Get(), nullptr, nullptr, file.data(), size,
                                         nullptr, kExact, 0, nullptr),
            S_OK);
  EXPECT_EQ(expectedInfo.Width, 8u);
  EXPECT_EQ(expectedInfo.MipLevels, 4u);
  const std::vector<uint32_t> surfaceTexels = Texels(expectedSurface.Get());
  const std::vector<uint32_t> volumeTexels = Texels(expectedVolume.Get());
  // Both in-memory destinations decode the file alike, so every form below is held to the same
  // texels.
  EXPECT_EQ(surfaceTexels, volumeTexels);

  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    UtImageInfo info = {};
    ComPtr<IDirect3DSurface9> surface = Surface(8, 8);
    ASSERT_EQ(source.surface(surface.Get(), &info, false), S_OK);
    // Compared byte by byte, so every field of the description, not only size and levels, must
    // match the in-memory form.
    EXPECT_EQ(std::memcmp(&info, &expectedInfo, sizeof info), 0);
    EXPECT_EQ(Texels(surface.Get()), surfaceTexels);

    info = {};
    ComPtr<IDirect3DVolume9> volume = Volume(8, 8, 1);
    ASSERT_EQ(source.volume(volume.Get(), &info, false), S_OK);
    EXPECT_EQ(std::memcmp(&info, &expectedInfo, sizeof info), 0);
    EXPECT_EQ(Texels(volume.Get()), volumeTexels);

    info = {};
    EXPECT_EQ(source.info(&info, false), S_OK);
    EXPECT_EQ(std::memcmp(&info, &expectedInfo, sizeof info), 0);
    // Without a description the form still succeeds, as the in-memory form does for bytes it could
    // not read.
    EXPECT_EQ(source.info(nullptr, false), S_OK);

    // A source that isn't there is data no reader can take, and nothing is written.
    info = {};
    EXPECT_EQ(source.surface(surface.Get(), &info, true), UTERR_INVALIDDATA);
    EXPECT_EQ(source.volume(volume.Get(), &info, true), UTERR_INVALIDDATA);
    EXPECT_EQ(source.info(&info, true), UTERR_INVALIDDATA);
    // The width is still 0 from the reset above, so none of the three failing calls wrote the
    // description.
    EXPECT_EQ(info.Width, 0u);
  }

  ComPtr<IDirect3DSurface9> surface = Surface(8, 8);
  ComPtr<IDirect3DVolume9> volume = Volume(8, 8, 1);
  // A null path, narrow or wide, for either load and for image information, is an invalid call.
  EXPECT_EQ(
      UtLoadSurfaceFromFileA(surface.Get(), nullptr, nullptr, nullptr, nullptr, kExact, 0, nullptr),
      D3DERR_INVALIDCALL);
  EXPECT_EQ(
      UtLoadVolumeFromFileW(volume.Get(), nullptr, nullptr, nullptr, nullptr, kExact, 0, nullptr),
      D3DERR_INVALIDCALL);
  EXPECT_EQ(UtGetImageInfoFromFileA(nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(UtGetImageInfoFromFileW(nullptr, nullptr), D3DERR_INVALIDCALL);
  // The file is closed on every path: a write without sharing opens it after a load that
  // failed once the file was decoded, and after loads that succeeded.
  auto closed = [&] {
    // Share mode 0 makes this open fail while any other handle to the file is still open, so
    // success shows the library closed its own.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
  };
  // A 9 x 9 rectangle or box reaches past the 8 x 8 image: the file is read and decoded before the
  // call fails.
  const RECT outside{0, 0, 9, 9};
  const D3DBOX outsideBox{0, 0, 9, 9, 0, 1};
  EXPECT_EQ(UtLoadSurfaceFromFileA(surface.Get(), nullptr, nullptr, path.c_str(), &outside,
                                   kExact, 0, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_TRUE(closed());
  EXPECT_EQ(UtLoadVolumeFromFileW(volume.Get(), nullptr, nullptr, widePath.c_str(), &outsideBox,
                                  kExact, 0, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_TRUE(closed());
  EXPECT_EQ(UtGetImageInfoFromFileA(path.c_str(), nullptr), S_OK);
  EXPECT_TRUE(closed());
  // An empty file opens but holds no image.
  const std::string empty = dir.File("empty.dds");
  // Opening for writing and closing at once leaves a file of zero bytes.
  std::fclose(std::fopen(empty.c_str(), "wb"));
  // An empty file that opens gives an invalid call, where a path naming nothing gave
  // UTERR_INVALIDDATA above.
  EXPECT_EQ(UtGetImageInfoFromFileA(empty.c_str(), nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
