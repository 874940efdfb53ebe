// uttex: reads, converts and compares texture files with the library.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "names.h"

namespace uttex {

// The usage text doubles as a printf format string: main fills its single %s, in the --format
// entry, with the list of pixel format names. Any literal percent sign added to this text must
// therefore be written as %%, or printf will read it as a conversion. A second conversion would
// also need a matching argument in main's call. The text is printed only from main's help branch,
// on stdout.
const char* const kUsage =
    "usage: uttex COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  uttex info [--json] [--validate] FILE...\n"
    "      For each file: its file format, texture type (texture, cube or volume), width,\n"
    "      height, depth, mip levels and pixel format, as a table or, with --json, as a JSON\n"
    "      array (a file that can't be read gets an \"error\" member).\n"
    "      --validate         also lists what is inconsistent in each DDS file's header\n"
    "                         (sizes, flags, level count, pitch; \"issues\" in JSON); these\n"
    "                         are notes and never change the exit code\n"
    "  uttex convert IN -o OUT [OPTIONS]\n"
    "  uttex convert IN... --out-dir DIR [OPTIONS]\n"
    "      Reads each input into a texture of the kind it holds (2D, cube or volume), at its\n"
    "      own size, and saves it in the file format the output's extension names: .bmp,\n"
    "      .dib, .dds, .hdr, .jpg, .jpeg, .pfm or .png. DDS keeps every level and face; the\n"
    "      other formats store the top level (of the positive-x face of a cube). An input that\n"
    "      fails is reported and the others are still converted; with several inputs a\n"
    "      summary ends the output.\n"
    "      -o OUT, --output OUT  the output file; it is replaced only once fully written\n"
    "      --out-dir DIR      write DIR/NAME.dds for each input NAME.EXT (another extension\n"
    "                         with --file-format)\n"
    "      --file-format EXT  the file format by its extension without the dot (bmp, dib, dds,\n"
    "                         hdr, jpg, jpeg, pfm or png), whatever the output's name\n"
    "      --format NAME      the pixel format (default: the input's); NAME is one of\n"
    "                         %s\n"
    "                         (BC1 = DXT1, BC2 = DXT3, BC3 = DXT5; case does not matter)\n"
    "      --mips N           mip levels to make, counting the top level; 0 (the default)\n"
    "                         makes the full chain down to 1 x 1\n"
    "      --size WxH         the size of the top level (default: the input's); a size that\n"
    "                         can't be made, such as DXT sides that are not multiples of 4,\n"
    "                         is an error, never changed\n"
    "      --max-size N       scale down, keeping the aspect, until no side exceeds N\n"
    "      --pow2 up|down|nearest  make each side a power of two (after --max-size; a side\n"
    "                         rounded up past N is halved back, both sides together)\n"
    "      --filter NAME      how the image is resampled and converted: none, point, linear,\n"
    "                         triangle or box (default: triangle with --dither)\n"
    "      --mip-filter NAME  how each mip level is made from the one above, the same names\n"
    "                         (default: box)\n"
    "      --dither           ordered dithering, of the image and of the mip levels\n"
    "      --diffusion        error-diffusion dithering, of the image and of the mip levels\n"
    "      --mirror           filters mirror at the edges instead of wrapping around\n"
    "      --color-key AARRGGBB  pixels of this colour become transparent black\n"
    "      --exact            keep the file's own size, as convert does unless --size, --pow2\n"
    "                         or --max-size is given (--exact can't be used with them); a\n"
    "                         size the format or device can't take is an error\n"
    "      --type color|linear|normal  what the texels hold, and so how levels are made:\n"
    "                         color (the default for colour images): resampled and filtered\n"
    "                         in linear light, the stored values decoded with a 2.2 gamma and\n"
    "                         encoded again (not into a signed format, which holds no gamma);\n"
    "                         linear (the default for signed, floating-point, A8 and G16R16\n"
    "                         images): values as stored; normal: no gamma, every\n"
    "                         level's vectors renormalised to unit length. The vector is R, G,\n"
    "                         B, each read as 2c - 1 in unsigned formats and as stored in signed\n"
    "                         and floating-point ones; formats without blue (V8U8, V16U16,\n"
    "                         CxV8U8, L6V5U5, X8L8V8U8, G16R16, G16R16F, G32R32F) hold x and y,\n"
    "                         and z = sqrt(1 - x^2 - y^2). A vector too short to have a\n"
    "                         direction becomes (0, 0, 1)\n"
    "      --premultiply      make the mip levels with colour weighted by alpha, so transparent\n"
    "                         texels don't bleed their colour into the levels below (not with\n"
    "                         --type normal)\n"
    "      --alpha-coverage REF  keep on every mip level the share of texels whose alpha is at\n"
    "                         or above REF that the top level has, by scaling the level's alpha\n"
    "                         (for alpha-tested foliage and fences). REF with a decimal point is\n"
    "                         a fraction of full alpha, above 0 up to 1.0 (0.5); a whole number\n"
    "                         is in 8-bit steps, 1 to 255 (128)\n"
    "      --level N          for a file format of one image: store level N (0 = the top)\n"
    "      --face F           ... and face F of a cube map: +x, -x, +y, -y, +z or -z\n"
    "      --threads N        convert N files at once (default: one per processor core;\n"
    "                         1 converts them one after another); messages and outputs are\n"
    "                         the same whatever N\n"
    "      --quiet            no progress line (which is shown only when stderr is a\n"
    "                         terminal), and no summary unless a file failed\n"
    "  uttex cube PX NX PY NY PZ NZ -o OUT.dds [TEXTURE OPTIONS]\n"
    "  uttex cube --from-strip IMG -o OUT.dds [TEXTURE OPTIONS]\n"
    "  uttex cube --from-cross IMG -o OUT.dds [TEXTURE OPTIONS]\n"
    "      A cube map from six square images of one size, in the order +x -x +y -y +z -z, or\n"
    "      from one image that holds them all:\n"
    "      --from-strip IMG   six faces side by side, +x -x +y -y +z -z, the image six times\n"
    "                         as wide as it is high\n"
    "      --from-cross IMG   a horizontal cross, four faces wide and three high:\n"
    "                                   +y\n"
    "                               -x  +z  +x  -z\n"
    "                                   -y\n"
    "  uttex volume SLICE... -o OUT.dds [TEXTURE OPTIONS]\n"
    "      A volume from its slices, front to back, images of one size.\n"
    "      The texture options of cube and volume are those of convert: --format, --mips,\n"
    "      --size, --filter, --mip-filter, --dither, --diffusion, --mirror, --color-key,\n"
    "      --exact, --type, --premultiply, --alpha-coverage.\n"
    "  uttex compare A B [--per-level]\n"
    "      Per channel, how far B's top level is from A's: values are read as floats with\n"
    "      1.0 for full intensity (an image without alpha has alpha 1.0), over the N texels:\n"
    "        RMSE = sqrt(sum((a - b)^2) / N)      PSNR = 10 * log10(1 / RMSE^2) dB\n"
    "      for R, G, B, A and all four together (RGBA); identical channels have PSNR inf.\n"
    "      --per-level        each mip level and cube face on its own (a volume's slices\n"
    "                         together), for files of one shape, such as two DDS files\n"
    "  uttex --help, uttex -h, uttex COMMAND --help\n"
    "      This text.\n"
    "\n"
    "An option's value is the next argument or follows '=' (--mips 3, --mips=3); \"--\" ends\n"
    "the options.\n"
    "Exit codes: 0 done; 1 a file could not be read, converted or written (the message names\n"
    "the library's error); 2 the command line is wrong.\n";

}  // namespace uttex

// Dispatches on the first argument. The help check runs before dispatch, so a known command
// followed by --help alone never reaches its Run function. Otherwise each Run function gets only
// the arguments after the command name, and its return value becomes the process exit code.
// Anything that is not one of the five commands is a usage error.
int main(int argc, char** argv) {
  using namespace uttex;
  // Only the program name was given, so there is no command to run; this is reported as a
  // command-line error.
  if (argc < 2) {
    std::fprintf(stderr, "uttex: no command; 'uttex --help' lists them\n");
    return kExitUsage;
  }
  // The command is copied into a std::string so that it can be compared with == against each
  // literal.
  const std::string command = argv[1];
  // This must list the same five commands as the dispatch below. A command missing here still
  // runs, but "uttex NEWCMD --help" would then be passed to its Run function instead of printing
  // the usage.
  const bool known = command == "info" || command == "convert" || command == "compare" ||
                     command == "cube" || command == "volume";
  // "uttex --help" and "-h" print the usage whatever follows them. For a known command, main
  // prints the usage only when --help is its one and only argument (argc == 3). For example,
  // "uttex convert --help" prints here, while "uttex convert in.png --help" is passed on to
  // RunConvert like any other argument list.
  if (command == "--help" || command == "-h" ||
      (known && argc == 3 && !std::strcmp(argv[2], "--help"))) {
    // The indent of 25 is the column where %s sits in kUsage: six spaces, "--format NAME" and six
    // more spaces. With it, the wrapped lines of the name list line up under the first one.
    std::printf(kUsage, PixelFormatNameList(25).c_str());
    return kExitOk;
  }
  // argv + 2 skips the program name and the command, and argc - 2 counts what remains. That count
  // may be 0, for example for "uttex info", which the Run function must then handle.
  if (command == "info") return RunInfo(argc - 2, argv + 2);
  if (command == "convert") return RunConvert(argc - 2, argv + 2);
  if (command == "compare") return RunCompare(argc - 2, argv + 2);
  if (command == "cube") return RunCube(argc - 2, argv + 2);
  if (command == "volume") return RunVolume(argc - 2, argv + 2);
  // This is also reached by an option given in place of a command, such as "uttex --json". Only
  // --help and -h are accepted before a command.
  std::fprintf(stderr, "uttex: unknown command '%s'; 'uttex --help' lists them\n",
               command.c_str());
  return kExitUsage;
}
