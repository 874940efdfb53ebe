// uttex cube PX NX PY NY PZ NZ -o OUT.dds and uttex volume SLICE... -o OUT.dds: a cube map from
// six images, a volume from its slices, with the options of every texture-making command.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "commands.h"
#include "cube_layout.h"
#include "image_file.h"
#include "level_filtering.h"
#include "names.h"
#include "texture_options.h"

namespace uttex {
namespace {

// The images, each as the top level of a scratch texture of the file's format and size.
struct Images {
  // One path per image; a strip or cross replaces its single path with six face names. textures
  // and descs run in parallel with paths.
  std::vector<std::string> paths;
  std::vector<Ref<IDirect3DTexture9>> textures;
  std::vector<D3DSURFACE_DESC> descs;
};

// Without a layout, each path is read into a scratch texture of one level, in the file's own
// format and size and with no filtering. With a strip or cross, ReadCubeLayout splits the one
// image into six face textures. Returns false after a message.
bool ReadImages(IDirect3DDevice9* device, const char* command, CubeLayout layout,
                Images* images) {
  if (layout != CubeLayout::kFaces) {
    // One image holds the six faces: they are named after it.
    const std::string path = images->paths.at(0);
    images->paths.clear();
    // The face names serve only in messages, so no file of that name has to exist.
    for (const FaceName& face : kFaces) images->paths.push_back(path + " (" + face.name + ")");
    images->textures = std::vector<Ref<IDirect3DTexture9>>(6);
    IDirect3DTexture9* faces[6] = {};
    if (!ReadCubeLayout(device, command, layout, path, faces)) return false;
    for (UINT face = 0; face < 6; ++face) {
      *images->textures[face].out() = faces[face];
      D3DSURFACE_DESC desc = {};
      faces[face]->GetLevelDesc(0, &desc);
      images->descs.push_back(desc);
    }
    return true;
  }
  // Sized ahead so out() has a slot for each path.
  images->textures = std::vector<Ref<IDirect3DTexture9>>(images->paths.size());
  for (size_t i = 0; i < images->paths.size(); ++i) {
    const HRESULT hr = UtCreateTextureFromFileExA(
        device, images->paths[i].c_str(), UT_DEFAULT_NONPOW2, UT_DEFAULT_NONPOW2, 1, 0,
        D3DFMT_UNKNOWN, D3DPOOL_SCRATCH, UT_FILTER_NONE, UT_FILTER_NONE, 0, nullptr, nullptr,
        images->textures[i].out());
    if (FAILED(hr)) {
      std::fprintf(stderr, "uttex %s: %s\n", command, ReadFailure(images->paths[i], hr).c_str());
      return false;
    }
    D3DSURFACE_DESC desc = {};
    images->textures[i]->GetLevelDesc(0, &desc);
    images->descs.push_back(desc);
  }
  return true;
}

// The images must share one size unless --size sets the texture's.
bool SameSizes(const char* command, const Images& images, const ConvertOptions& o) {
  // With --size, each image is scaled into the texture's size while loading, so images of
  // different sizes are allowed.
  if (o.width != UT_DEFAULT_NONPOW2) return true;
  // Each image is compared with the first, and only the first mismatch is reported.
  for (size_t i = 1; i < images.paths.size(); ++i) {
    if (images.descs[i].Width != images.descs[0].Width ||
        images.descs[i].Height != images.descs[0].Height) {
      std::fprintf(stderr,
                   "uttex %s: '%s' is %u x %u, '%s' %u x %u: the images must be of one size "
                   "(or --size sets it)\n",
                   command, images.paths[0].c_str(), images.descs[0].Width,
                   images.descs[0].Height, images.paths[i].c_str(), images.descs[i].Width,
                   images.descs[i].Height);
      return false;
    }
  }
  return true;
}

// What was made is what was asked for, else a message.
bool MadeAsAsked(const char* command, IDirect3DBaseTexture9* texture, D3DFORMAT format,
                 UINT width, UINT height) {
  // The texture actually created may differ in format or size from what was asked for; such a
  // result is rejected with a message instead of being saved.
  D3DFORMAT made_format = D3DFMT_UNKNOWN;
  UINT made_width = 0, made_height = 0;
  TopLevel(texture, &made_format, &made_width, &made_height);
  if (made_format != format) {
    std::fprintf(stderr, "uttex %s: no %s texture can be made (the nearest is %s)\n", command,
                 PixelFormatName(format).c_str(), PixelFormatName(made_format).c_str());
    return false;
  }
  if (made_width != width || made_height != height) {
    std::fprintf(stderr, "uttex %s: %u x %u can't be made (the texture is %u x %u)\n", command,
                 width, height, made_width, made_height);
    return false;
  }
  return true;
}

// Loads the images into the top level of a texture with a filter; false after a message.
using LoadTop = std::function<bool(IDirect3DBaseTexture9* texture, DWORD filter)>;

// Makes the levels below the top (all of them the way the image kind asks) and saves.
bool FilterAndSave(const char* command, IDirect3DBaseTexture9* texture, const ConvertOptions& o,
                   const LevelSource& source, const LoadTop& load_top,
                   const std::string& output) {
  // Adapts load_top, which takes the texture first and returns a bool, to a loader that takes the
  // filter first and returns an HRESULT, for MakeKindLevels to use.
  const auto load_working_top = [&](DWORD filter, IDirect3DBaseTexture9* working) {
    return load_top(working, filter) ? S_OK : E_FAIL;
  };
  if (!MakeKindLevels(command, o, source, texture, nullptr, load_working_top)) return false;
  const HRESULT hr = UtSaveTextureToFileA(output.c_str(), UT_IFF_DDS, texture, nullptr);
  if (FAILED(hr)) {
    std::fprintf(stderr, "uttex %s: can't write '%s' as DDS (%s)\n", command, output.c_str(),
                 ResultName(hr).c_str());
    return false;
  }
  return true;
}

bool MakeCube(IDirect3DDevice9* device, const Images& images, const ConvertOptions& o,
              const std::string& output) {
  // The faces are known to share one size, and the caller has checked that they are square when
  // there is no --size, so the first image gives the size.
  const UINT size = o.width != UT_DEFAULT_NONPOW2 ? o.width : images.descs[0].Width;
  const D3DFORMAT format = o.format != D3DFMT_UNKNOWN ? o.format : images.descs[0].Format;
  Ref<IDirect3DCubeTexture9> cube;
  HRESULT hr = UtCreateCubeTexture(device, size, o.mips, 0, format, D3DPOOL_SCRATCH, cube.out());
  if (FAILED(hr)) {
    std::fprintf(stderr, "uttex cube: can't make a %s cube map of %u x %u (%s)\n",
                 PixelFormatName(format).c_str(), size, size, ResultName(hr).c_str());
    return false;
  }
  if (!MadeAsAsked("cube", cube.get(), format, size, size)) return false;
  const auto load_top = [&](IDirect3DBaseTexture9* texture, DWORD filter) {
    // Faces 0 to 5 cast to D3DCUBEMAP_FACES in the order +x, -x, +y, -y, +z, -z, the order in
    // which the six images are given.
    for (UINT face = 0; face < 6; ++face) {
      Ref<IDirect3DSurface9> source, destination;
      images.textures[face]->GetSurfaceLevel(0, source.out());
      static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(
          static_cast<D3DCUBEMAP_FACES>(face), 0, destination.out());
      // The filter scales and converts each face into the cube's format; the color key is applied
      // as given.
      const HRESULT hr = UtLoadSurfaceFromSurface(destination.get(), nullptr, nullptr,
                                                  source.get(), nullptr, nullptr, filter,
                                                  o.color_key);
      if (FAILED(hr)) {
        std::fprintf(stderr, "uttex cube: can't load '%s' into face %s (%s)\n",
                     images.paths[face].c_str(), kFaces[face].name, ResultName(hr).c_str());
        return false;
      }
    }
    return true;
  };
  // The top level is filled once with the chosen filter; load_top is also passed on so the images
  // can be loaded again into other textures.
  if (!load_top(cube.get(), o.filter)) return false;
  // The third value tells whether the faces were scaled, e.g. 256-pixel images with --size 512x512
  // give true. The images bring only a top level, so no lower levels are made.
  LevelSource source = {images.descs[0].Format, 1, size != images.descs[0].Width};
  source.lower_levels_made = false;
  return FilterAndSave("cube", cube.get(), o, source, load_top, output);
}

bool MakeVolume(IDirect3DDevice9* device, const Images& images, const ConvertOptions& o,
                const std::string& output) {
  const UINT width = o.width != UT_DEFAULT_NONPOW2 ? o.width : images.descs[0].Width;
  const UINT height = o.height != UT_DEFAULT_NONPOW2 ? o.height : images.descs[0].Height;
  // One slice for each image, in the order given.
  const UINT depth = static_cast<UINT>(images.paths.size());
  const D3DFORMAT format = o.format != D3DFMT_UNKNOWN ? o.format : images.descs[0].Format;
  Ref<IDirect3DVolumeTexture9> volume;
  HRESULT hr = UtCreateVolumeTexture(device, width, height, depth, o.mips, 0, format,
                                     D3DPOOL_SCRATCH, volume.out());
  if (FAILED(hr)) {
    std::fprintf(stderr, "uttex volume: can't make a %s volume of %u x %u x %u (%s)\n",
                 PixelFormatName(format).c_str(), width, height, depth, ResultName(hr).c_str());
    return false;
  }
  if (!MadeAsAsked("volume", volume.get(), format, width, height)) return false;
  D3DVOLUME_DESC made = {};
  volume->GetLevelDesc(0, &made);
  // MadeAsAsked checks only width and height, so the depth is checked here.
  if (made.Depth != depth) {
    std::fprintf(stderr, "uttex volume: %u slices can't be made (the volume has %u)\n", depth,
                 made.Depth);
    return false;
  }
  const auto load_top = [&](IDirect3DBaseTexture9* texture, DWORD filter) {
    Ref<IDirect3DVolume9> top;
    static_cast<IDirect3DVolumeTexture9*>(texture)->GetVolumeLevel(0, top.out());
    for (UINT z = 0; z < depth; ++z) {
      const D3DSURFACE_DESC& desc = images.descs[z];
      D3DLOCKED_RECT locked = {};
      // The top level of each slice image is locked read-only; its pitch times its height serves
      // as the slice pitch of a source one slice deep.
      HRESULT hr = images.textures[z]->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
      if (SUCCEEDED(hr)) {
        // The destination box picks slice z of the top level, e.g. the fourth image goes to z 3 to
        // 4; the source box is the whole image.
        const D3DBOX slice = {0, 0, width, height, z, z + 1};
        const D3DBOX source = {0, 0, desc.Width, desc.Height, 0, 1};
        hr = UtLoadVolumeFromMemory(top.get(), nullptr, &slice, locked.pBits, desc.Format,
                                    locked.Pitch, locked.Pitch * desc.Height, nullptr, &source,
                                    filter, o.color_key);
        // The image is unlocked whether or not the load worked, and hr then reports either the
        // lock or the load failure.
        images.textures[z]->UnlockRect(0);
      }
      if (FAILED(hr)) {
        std::fprintf(stderr, "uttex volume: can't load '%s' into slice %u (%s)\n",
                     images.paths[z].c_str(), z, ResultName(hr).c_str());
        return false;
      }
    }
    return true;
  };
  if (!load_top(volume.get(), o.filter)) return false;
  // The slices count as scaled when either dimension differs from the first image.
  LevelSource source = {images.descs[0].Format, 1,
                        width != images.descs[0].Width || height != images.descs[0].Height};
  source.lower_levels_made = false;
  return FilterAndSave("volume", volume.get(), o, source, load_top, output);
}

// Parses the options, checks them all together through args, then makes a device, reads the
// images, checks their sizes and builds the texture. Usage errors give kExitUsage; failures after
// parsing give kExitFailed.
int RunAssemble(const char* command, bool cube, int argc, char** argv) {
  CommandLine args(command, argc, argv);
  ConvertOptions o;
  FilterOptions filters;
  Images images;
  std::string output, value, layout_image;
  CubeLayout layout = CubeLayout::kFaces;
  while (!args.Done()) {
    if (args.Option("-o", &value) || args.Option("--output", &value)) {
      output = value;
    } else if (cube && args.Option("--from-strip", &value)) {
      // Only one of --from-strip and --from-cross may be given; a second one is an error, though
      // it is still recorded.
      if (layout != CubeLayout::kFaces) args.Error("one --from-strip or --from-cross only");
      layout = CubeLayout::kStrip, layout_image = value;
    } else if (cube && args.Option("--from-cross", &value)) {
      if (layout != CubeLayout::kFaces) args.Error("one --from-strip or --from-cross only");
      layout = CubeLayout::kCross, layout_image = value;
    } else if (ParseTextureOption(args, &o, &filters)) {
    } else if (auto input = args.Positional()) {
      images.paths.push_back(*input);
    } else {
      args.RejectNext();
    }
  }
  if (args.failed()) return kExitUsage;
  // The filters are applied before the checks below read o.
  filters.Apply(&o);
  CheckImageKindOptions(args, o.kinds, o.width != UT_DEFAULT_NONPOW2, "--size");
  if (layout != CubeLayout::kFaces) {
    // A layout image takes the place of the six images; afterwards it is the only path, which
    // ReadImages expands into faces.
    if (!images.paths.empty())
      args.Error("--from-strip and --from-cross take the place of the six images (got '" +
                 images.paths[0] + "')");
    images.paths = {layout_image};
  } else if (cube && images.paths.size() != 6)
    args.Error("six images are needed, +x -x +y -y +z -z (got " +
               std::to_string(images.paths.size()) + ")");
  if (!cube && images.paths.empty()) args.Error("no slices");
  if (output.empty()) args.Error("no output file (-o OUT.dds)");
  else if (FileFormatFromPath(output) != UT_IFF_DDS)
    args.Error("'" + output + "': only a DDS file holds a " + (cube ? "cube map" : "volume"));
  // Without --size, width and height both hold UT_DEFAULT_NONPOW2 and pass this check; the faces'
  // own shape is checked once they are read.
  if (cube && o.width != o.height) args.Error("cube faces are square: --size NxN");
  if (args.failed()) return kExitUsage;

  Device device;
  if (const HRESULT hr = device.Create(); FAILED(hr)) {
    std::fprintf(stderr, "uttex %s: no device (%s)\n", command, ResultName(hr).c_str());
    return kExitFailed;
  }
  // Sizes are known only after reading, so the check on them comes here.
  if (!ReadImages(device.get(), command, layout, &images) || !SameSizes(command, images, o))
    return kExitFailed;
  // Without --size the faces must be square, e.g. 256 x 128 faces are refused.
  if (cube && o.width == UT_DEFAULT_NONPOW2 && images.descs[0].Width != images.descs[0].Height) {
    std::fprintf(stderr, "uttex cube: the faces are %u x %u, not square (--size NxN sets it)\n",
                 images.descs[0].Width, images.descs[0].Height);
    return kExitFailed;
  }
  const bool made = cube ? MakeCube(device.get(), images, o, output)
                         : MakeVolume(device.get(), images, o, output);
  return made ? kExitOk : kExitFailed;
}

}  // namespace

int RunCube(int argc, char** argv) { return RunAssemble("cube", true, argc, argv); }
int RunVolume(int argc, char** argv) { return RunAssemble("volume", false, argc, argv); }

}  // namespace uttex
