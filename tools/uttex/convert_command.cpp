// uttex convert IN -o OUT | IN... --out-dir DIR [options]: reads image files into textures of
// the kind they hold (2D, cube or volume) and saves them in the file format that the output's
// extension (or --file-format) names.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "commands.h"
#include "decoded_file.h"
#include "image_file.h"
#include "level_filtering.h"
#include "names.h"
#include "texture_options.h"

namespace uttex {
namespace {

// Reads the file into a texture of its own kind, at its own size or the asked one, in a scratch
// texture (which no device limit applies to), with the asked format and levels.
HRESULT LoadTexture(IDirect3DDevice9* device, const ConvertOptions& o, UtImageInfo* info,
                    IDirect3DBaseTexture9** texture) {
  // Tries a 2D texture first; that call also fills info with the file's description, whose
  // resource type then picks the cube or volume loader when the file is not 2D.
  const char* path = o.input.c_str();
  IDirect3DTexture9* flat = nullptr;
  HRESULT hr = UtCreateTextureFromFileExA(device, path, o.width, o.height, o.mips, 0, o.format,
                                          D3DPOOL_SCRATCH, o.filter, o.mip_filter, o.color_key,
                                          info, nullptr, &flat);
  if (FAILED(hr)) {
    // These two failures are returned at once; any other failure still lets info's resource type
    // pick a cube or volume load.
    if (hr == UTERR_INVALIDDATA || hr == D3DERR_INVALIDCALL) return hr;
  } else if (info->ResourceType == D3DRTYPE_TEXTURE) {
    *texture = flat;
    return S_OK;
  }
  // A 2D texture made from a cube or volume file is dropped before its own kind is loaded.
  if (flat) flat->Release();
  if (info->ResourceType == D3DRTYPE_CUBETEXTURE) {
    IDirect3DCubeTexture9* cube = nullptr;
    // A cube takes one side, the width.
    hr = UtCreateCubeTextureFromFileExA(device, path, o.width, o.mips, 0, o.format, D3DPOOL_SCRATCH,
                                        o.filter, o.mip_filter, o.color_key, info, nullptr, &cube);
    if (SUCCEEDED(hr)) *texture = cube;
    return hr;
  }
  if (info->ResourceType == D3DRTYPE_VOLUMETEXTURE) {
    IDirect3DVolumeTexture9* volume = nullptr;
    // Depth is left at the file's own.
    hr = UtCreateVolumeTextureFromFileExA(device, path, o.width, o.height, UT_DEFAULT_NONPOW2,
                                          o.mips, 0, o.format, D3DPOOL_SCRATCH, o.filter,
                                          o.mip_filter, o.color_key, info, nullptr, &volume);
    if (SUCCEEDED(hr)) *texture = volume;
    return hr;
  }
  // A file of neither kind: the 2D failure, or E_FAIL when the 2D load had worked.
  return FAILED(hr) ? hr : E_FAIL;
}

// Rounds a side to a power of two: for 100, down is 64 and up 128, and kNearest picks 128 since 36
// is not less than 28; a tie such as 96 (32 either way) goes up. A side already a power of two
// stays as it is.
UINT PowerOfTwo(UINT side, ConvertOptions::Pow2 rounding) {
  UINT down = 1;
  while (down <= side / 2) down *= 2;
  const UINT up = down == side ? side : down * 2;
  switch (rounding) {
    case ConvertOptions::Pow2::kUp:
      return up;
    case ConvertOptions::Pow2::kDown:
      return down;
    case ConvertOptions::Pow2::kNearest:
      return side - down < up - side ? down : up;
    default:
      return side;
  }
}

// The size --max-size and --pow2 make of the file's: scaled to fit N keeping the aspect, then
// each side to a power of two; a side rounded up past N is halved back under it, both together.
void SettleSize(const UtImageInfo& info, ConvertOptions* o) {
  UINT width = info.Width, height = info.Height;
  const UINT longest = std::max(width, height);
  if (o->max_size && longest > o->max_size) {
    // The product is taken in 64 bits and rounded to nearest: 3000 x 1500 with N = 1024 gives
    // (3000 x 1024 + 1500) / 3000 = 1024 and (1500 x 1024 + 1500) / 3000 = 512.
    width = std::max(1u, UINT((uint64_t(width) * o->max_size + longest / 2) / longest));
    height = std::max(1u, UINT((uint64_t(height) * o->max_size + longest / 2) / longest));
  }
  width = PowerOfTwo(width, o->pow2);
  height = PowerOfTwo(height, o->pow2);
  // Rounding up may pass N: 1000 x 600 with N = 500 and up gives 500 x 300, then 512 x 512, halved
  // to 256 x 256.
  while (o->max_size && std::max(width, height) > o->max_size) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
  }
  o->width = width;
  o->height = height;
}

// Saves the level and face that --level and --face pick; S_FALSE when the texture has no such
// level or face (said on stderr).
HRESULT SaveOneImage(const ConvertOptions& o, const std::string& output,
                     IDirect3DBaseTexture9* texture) {
  // Without --level the top level is saved.
  const UINT level = o.level.value_or(0);
  const D3DRESOURCETYPE type = texture->GetType();
  if (o.face && type != D3DRTYPE_CUBETEXTURE) {
    std::fprintf(Messages(), "uttex convert: '%s' is not a cube map: --face does not apply\n",
                 o.input.c_str());
    return S_FALSE;
  }
  if (level >= texture->GetLevelCount()) {
    std::fprintf(Messages(), "uttex convert: '%s': no level %u (the texture has %lu)\n",
                 o.input.c_str(), level, static_cast<unsigned long>(texture->GetLevelCount()));
    return S_FALSE;
  }
  // A volume level goes out whole; --face was rejected for it above.
  if (type == D3DRTYPE_VOLUMETEXTURE) {
    Ref<IDirect3DVolume9> volume;
    HRESULT hr =
        static_cast<IDirect3DVolumeTexture9*>(texture)->GetVolumeLevel(level, volume.out());
    if (SUCCEEDED(hr))
      hr = UtSaveVolumeToFileA(output.c_str(), o.file_format, volume.get(), nullptr, nullptr);
    return hr;
  }
  Ref<IDirect3DSurface9> surface;
  // A cube given only --level saves its +x face.
  HRESULT hr =
      type == D3DRTYPE_CUBETEXTURE
          ? static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(
                o.face.value_or(D3DCUBEMAP_FACE_POSITIVE_X), level, surface.out())
          : static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(level, surface.out());
  if (SUCCEEDED(hr))
    hr = UtSaveSurfaceToFileA(output.c_str(), o.file_format, surface.get(), nullptr, nullptr);
  return hr;
}

// Converts one file; says why on stderr when it can't.
bool ConvertOne(IDirect3DDevice9* device, ConvertOptions o, const std::string& output) {
  UtImageInfo info = {};
  // UT_IFF_FORCE_DWORD marks info as unfilled: if it is still there when loading fails, the file
  // could not be read at all and ReadFailure says why; otherwise the file was read and the message
  // names the texture that could not be made.
  info.ImageFileFormat = UT_IFF_FORCE_DWORD;
  HRESULT hr = S_OK;
  if (o.max_size || o.pow2 != ConvertOptions::Pow2::kKeep) {
    // The size depends on the file's: read its description first.
    hr = ReadImageInfo(o.input, &info);
    if (FAILED(hr)) {
      std::fprintf(Messages(), "uttex convert: %s\n", ReadFailure(o.input, hr).c_str());
      return false;
    }
    SettleSize(info, &o);
    // ReadImageInfo filled info, so the mark is set again for the load's failure test below.
    info.ImageFileFormat = UT_IFF_FORCE_DWORD;
  }
  Ref<IDirect3DBaseTexture9> texture;
  Ref<IDirect3DTexture9> decoded;  // the file's pixels, when its levels are made from them
  // S_FALSE from the reading-once load hands the work to the plain LoadTexture instead.
  hr = LoadTextureReadingOnce(device, o, &info, texture.out(), decoded.out());
  if (hr == S_FALSE) hr = LoadTexture(device, o, &info, texture.out());
  if (FAILED(hr)) {
    if (info.ImageFileFormat == UT_IFF_FORCE_DWORD)
      std::fprintf(Messages(), "uttex convert: %s\n", ReadFailure(o.input, hr).c_str());
    else
      std::fprintf(Messages(), "uttex convert: can't make a %s %s from '%s' (%s)\n",
                   o.format == D3DFMT_UNKNOWN ? PixelFormatName(info.Format).c_str()
                                              : PixelFormatName(o.format).c_str(),
                   ResourceTypeName(info.ResourceType), o.input.c_str(), ResultName(hr).c_str());
    return false;
  }
  // The library may settle on another format or size than asked; a tool must not pass that
  // off as what was asked for.
  D3DFORMAT made_format = D3DFMT_UNKNOWN;
  UINT width = 0, height = 0;
  TopLevel(texture.get(), &made_format, &width, &height);
  // D3DFMT_UNKNOWN means no format was asked, so nothing is checked then.
  if (o.format != D3DFMT_UNKNOWN && made_format != o.format) {
    std::fprintf(Messages(), "uttex convert: '%s': no %s texture can be made (the nearest is %s)\n",
                 o.input.c_str(), PixelFormatName(o.format).c_str(),
                 PixelFormatName(made_format).c_str());
    return false;
  }
  // UT_DEFAULT_NONPOW2 asks for the file's own size, so the made size is checked against that.
  const UINT asked_width = o.width == UT_DEFAULT_NONPOW2 ? info.Width : o.width;
  const UINT asked_height = o.height == UT_DEFAULT_NONPOW2 ? info.Height : o.height;
  if (width != asked_width || height != asked_height) {
    std::fprintf(Messages(),
                 "uttex convert: '%s': %u x %u can't be made (the texture is %u x %u)\n",
                 o.input.c_str(), asked_width, asked_height, width, height);
    return false;
  }
  // The image kind may ask for levels the library's conversion as stored does not make.
  LevelSource source = {info.Format, info.MipLevels,
                        width != info.Width || height != info.Height, UT_FILTER_BOX};
  // Lower levels count as made by the load only when no decoded pixels were kept to make them
  // from.
  source.lower_levels_made = !decoded;
  // Loads a second copy of the file as 32-bit floats with the texture's size and level count, for
  // levels to be computed in; the top-level filter is the caller's.
  const auto load_working = [&](DWORD filter, IDirect3DBaseTexture9** working) {
    ConvertOptions w = o;
    w.format = D3DFMT_A32B32G32R32F;
    w.width = width, w.height = height, w.mips = texture->GetLevelCount();
    w.filter = filter;
    w.mip_filter = UT_FILTER_POINT;  // quick: the levels below the file's are remade anyway
    UtImageInfo ignored = {};
    return LoadTexture(device, w, &ignored, working);
  };
  // Fills a working texture's top level from the pixels decoded once, instead of reading the file
  // again.
  const auto load_top = [&](DWORD filter, IDirect3DBaseTexture9* working) {
    return LoadTopFromDecoded(decoded.get(), working, filter, o.color_key);
  };
  // MakeKindLevels reports its own failures; the top-level loader is passed only when decoded
  // pixels exist.
  if (!MakeKindLevels("convert", o, source, texture.get(), load_working,
                      decoded ? LoadWorkingTop(load_top) : nullptr))
    return false;
  // --level or --face saves one image; otherwise the whole texture goes out with all its levels
  // and faces.
  hr = o.level || o.face
           ? SaveOneImage(o, output, texture.get())
           : UtSaveTextureToFileA(output.c_str(), o.file_format, texture.get(), nullptr);
  if (hr == S_FALSE) return false;  // already reported
  if (FAILED(hr)) {
    std::fprintf(Messages(), "uttex convert: can't write '%s' as %s (%s)\n", output.c_str(),
                 FileFormatName(o.file_format), ResultName(hr).c_str());
    return false;
  }
  return true;
}

// DIR/NAME.EXT for the input DIR/.../NAME.OLD.
std::string OutputInDirectory(const std::string& dir, const std::string& input,
                              const std::string& extension) {
  // With no slash find_last_of gives npos, and npos + 1 wraps to 0: the whole input is the name.
  std::string name = input.substr(input.find_last_of('/') + 1);
  const size_t dot = name.find_last_of('.');
  // The extension is cut only after the first character, so ".hidden" keeps its name. Example: dir
  // "out", input "a/b/photo.png" and ".dds" give "out/photo.dds".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name + extension;
}

}  // namespace

// Parses all options first, then checks how they combine, fixes the file format and every output
// name, and only then runs the conversions, so a usage error writes no file.
int RunConvert(int argc, char** argv) {
  CommandLine args("convert", argc, argv);
  BatchSettings batch{"convert"};
  ConvertOptions o;
  std::vector<std::string> inputs;
  FilterOptions filters;
  std::string output, out_dir, file_format;
  std::string value;
  while (!args.Done()) {
    if (args.Option("-o", &value) || args.Option("--output", &value)) {
      output = value;
    } else if (args.Option("--out-dir", &value)) {
      out_dir = value;
    } else if (args.Option("--file-format", &value)) {
      // The format name is checked by the same table as extensions, with a dot put before it.
      if (FileFormatFromPath("." + value))
        file_format = value;
      else
        args.BadValue("--file-format", value, "bmp, dib, dds, hdr, jpg, jpeg, pfm or png");
    } else if (ParseTextureOption(args, &o, &filters) || ParseBatchOption(args, &batch)) {
    } else if (args.Option("--pow2", &value)) {
      if (value == "up")
        o.pow2 = ConvertOptions::Pow2::kUp;
      else if (value == "down")
        o.pow2 = ConvertOptions::Pow2::kDown;
      else if (value == "nearest")
        o.pow2 = ConvertOptions::Pow2::kNearest;
      else
        args.BadValue("--pow2", value, "up, down or nearest");
    } else if (args.Option("--max-size", &value)) {
      if (!ParseUnsigned(value, &o.max_size) || o.max_size == 0 || o.max_size > 16384)
        args.BadValue("--max-size", value, "a side from 1 to 16384");
    } else if (args.Option("--level", &value)) {
      UINT level = 0;
      if (ParseUnsigned(value, &level) && level < kMaxMips)
        o.level = level;
      else
        args.BadValue("--level", value, "a level from 0 to 31, 0 the top");
    } else if (args.Option("--face", &value)) {
      // Cleared first so an unknown name after a good --face is still reported.
      o.face.reset();
      for (const FaceName& face : kFaces)
        if (value == face.name) o.face = face.face;
      if (!o.face) args.BadValue("--face", value, "+x, -x, +y, -y, +z or -z");
    } else if (auto input = args.Positional()) {
      inputs.push_back(*input);
    } else {
      args.RejectNext();
    }
  }
  if (args.failed()) return kExitUsage;
  // Filters are applied to o only after all options are read.
  filters.Apply(&o);
  if (o.width != UT_DEFAULT_NONPOW2 && (o.max_size || o.pow2 != ConvertOptions::Pow2::kKeep))
    args.Error("--size can't be used with --pow2 or --max-size");
  CheckImageKindOptions(args, o.kinds,
                        o.width != UT_DEFAULT_NONPOW2 || o.max_size ||
                            o.pow2 != ConvertOptions::Pow2::kKeep,
                        "--size, --pow2 or --max-size");
  if (inputs.empty()) args.Error("no input file");
  // Exactly one of -o and --out-dir is needed.
  if (output.empty() == out_dir.empty())
    args.Error(output.empty() ? "no output (-o OUT, or --out-dir DIR)"
                              : "-o and --out-dir can't be used together");
  else if (!output.empty() && inputs.size() > 1)
    args.Error("-o names one output; several inputs need --out-dir DIR");
  if (args.failed()) return kExitUsage;

  // The file format: --file-format, else the output's extension, else DDS in a directory.
  std::string extension = file_format.empty() ? std::string() : "." + file_format;
  // A dot counts only after the last slash: "out.d/file" has no extension.
  if (!output.empty() && extension.empty()) {
    const size_t slash = output.find_last_of('/');
    const size_t dot = output.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
      extension = output.substr(dot);
  }
  // With -o, the name alone must name a format unless --file-format does.
  if (!output.empty() && file_format.empty() && !FileFormatFromPath(output)) {
    args.Error("can't tell a file format from the name '" + output +
               "' (use .bmp, .dib, .dds, .hdr, .jpg, .jpeg, .pfm or .png, or --file-format)");
    return kExitUsage;
  }
  // Only --out-dir without --file-format gets here empty.
  if (extension.empty()) extension = ".dds";
  o.file_format = *FileFormatFromPath(extension);
  // DDS stores every level and face, so picking one does not apply to it.
  if ((o.level || o.face) && o.file_format == UT_IFF_DDS) {
    args.Error("--level and --face pick what a file format of one image stores; DDS keeps all");
    return kExitUsage;
  }

  // Two inputs landing on one target, as "a/x.png" and "b/x.jpg" both making "out/x.dds", stop the
  // command before anything is written; each new target is checked against the earlier ones.
  std::vector<std::string> targets;
  for (const std::string& input : inputs) {
    targets.push_back(output.empty() ? OutputInDirectory(out_dir, input, extension) : output);
    for (size_t i = 0; i + 1 < targets.size(); ++i) {
      if (targets[i] == targets.back()) {
        args.Error("'" + inputs[i] + "' and '" + input + "' would both be written to '" +
                   targets.back() + "'");
        return kExitUsage;
      }
    }
  }

  const long failed = RunBatch(inputs.size(), batch, [&](size_t i, IDirect3DDevice9* device) {
    // Each job gets its own copy of the options, since jobs run on several workers.
    ConvertOptions job = o;
    job.input = inputs[i];
    return ConvertOne(device, job, targets[i]);
  });
  // -1: no device could be made, already said on stderr.
  if (failed < 0) return kExitFailed;
  // The summary is printed for several inputs, unless --quiet is set and none failed.
  if (inputs.size() > 1 && (failed || !batch.quiet))
    std::fprintf(stderr, "uttex convert: %zu of %zu files converted, %ld failed\n",
                 inputs.size() - failed, inputs.size(), failed);
  return failed ? kExitFailed : kExitOk;
}

}  // namespace uttex
