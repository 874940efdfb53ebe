#!/bin/bash
# uttex_test.sh UTTEX WORK_DIR: every command and option of uttex, its messages and exit codes.
set -uo pipefail
uttex=$1 work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
im=convert-im6.q16
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run RC OUT ERR ARGS...: runs uttex ARGS and checks its exit code, and that stdout and stderr
# match the extended regular expressions OUT and ERR; EMPTY asks for no output at all.
run() {
  local rc=$1 out=$2 err=$3
  shift 3
  "$uttex" "$@" >stdout 2>stderr
  local got=$?
  [ "$got" = "$rc" ] || fail "uttex $*: exit code $got, expected $rc ($(cat stderr))"
  for stream in out err; do
    local pattern=${!stream} file=std$stream
    if [ "$pattern" = EMPTY ]; then
      [ ! -s "$file" ] || fail "uttex $*: unexpected $file: $(cat "$file")"
    elif ! grep -Eq -- "$pattern" "$file"; then
      fail "uttex $*: $file does not match '$pattern': $(cat "$file")"
    fi
  done
}

u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

# Fixtures: 8 bits per channel throughout.
$im -size 40x24 -depth 8 gradient:red-blue PNG24:grad.png
$im -size 8x8 -depth 8 'xc:rgba(0,255,0,0.25)' PNG32:alpha.png
$im -size 30x18 -depth 8 gradient:white-black PNG24:odd.png
$im -size 2x2 xc:black -fill white -draw 'point 0,0' -draw 'point 1,1' BMP3:check.bmp
$im -size 4x4 xc:black PNG24:black.png
$im -size 4x4 'xc:rgb(51,0,0)' PNG24:red20.png
$im -size 4x4 'xc:rgba(51,0,0,0.5)' PNG32:red20half.png
echo "not an image" >bad.png

# The command line.
run 2 EMPTY "no command; 'uttex --help' lists them"
run 2 EMPTY "unknown command 'frob'" frob
run 2 EMPTY "info: unknown option '--bogus'" info --bogus grad.png
run 2 EMPTY "info: no input files" info
run 2 EMPTY "convert: unknown option '-x'" convert grad.png -o x.dds -x
run 2 EMPTY "convert: no output \(-o OUT, or --out-dir DIR\)" convert grad.png
run 2 EMPTY "convert: no input file" convert -o x.dds
run 2 EMPTY "convert: -o needs a value" convert grad.png -o
run 2 EMPTY "-o names one output; several inputs need --out-dir DIR" \
  convert grad.png odd.png -o x.dds
run 2 EMPTY "-o and --out-dir can't be used together" convert grad.png -o x.dds --out-dir .
run 2 EMPTY "bad value 'tga' for --file-format \(expected bmp, dib, dds, hdr, jpg, jpeg, pfm or png\)" \
  convert grad.png --out-dir . --file-format tga
run 2 EMPTY "can't tell a file format from the name 'x.xyz'" convert grad.png -o x.xyz
run 2 EMPTY "can't tell a file format from the name 'dir.dds/x'" convert grad.png -o dir.dds/x
run 2 EMPTY "bad value 'P9' for --format" convert grad.png -o x.dds --format P9
run 2 EMPTY "bad value '-1' for --mips \(expected a count from 0 to 32\)" \
  convert grad.png -o x.dds --mips -1
run 2 EMPTY "bad value '33' for --mips" convert grad.png -o x.dds --mips 33
run 2 EMPTY "bad value '2x' for --mips" convert grad.png -o x.dds --mips=2x
run 2 EMPTY "bad value 'cubic' for --filter \(expected none, point, linear, triangle or box\)" \
  convert grad.png -o x.dds --filter cubic
run 2 EMPTY "bad value 'Box' for --mip-filter" convert grad.png -o x.dds --mip-filter Box
run 2 EMPTY "bad value '16' for --size \(expected WIDTHxHEIGHT, each from 1 to 16384\)" \
  convert grad.png -o x.dds --size 16
run 2 EMPTY "bad value '0x8' for --size" convert grad.png -o x.dds --size 0x8
run 2 EMPTY "bad value '16x16385' for --size" convert grad.png -o x.dds --size=16x16385
run 2 EMPTY "bad value 'FF00FF' for --color-key \(expected AARRGGBB in hex" \
  convert grad.png -o x.dds --color-key FF00FF
run 2 EMPTY "bad value 'GGFF00FF' for --color-key" convert grad.png -o x.dds --color-key GGFF00FF
run 2 EMPTY "bad value '32' for --level \(expected a level from 0 to 31, 0 the top\)" \
  convert grad.png -o x.png --level 32
run 2 EMPTY "bad value 'x' for --face \(expected \+x, -x, \+y, -y, \+z or -z\)" \
  convert grad.png -o x.png --face x
run 2 EMPTY "--level and --face pick what a file format of one image stores; DDS keeps all" \
  convert grad.png -o x.dds --level 1
run 2 EMPTY "unknown option '--dither=1'" convert grad.png -o x.dds --dither=1
run 2 EMPTY "compare: two files to compare are needed" compare grad.png
run 2 EMPTY "compare: two files only \(got a third, 'odd.png'\)" compare grad.png grad.png odd.png
run 2 EMPTY "compare: unknown option '--json'" compare --json grad.png grad.png
[ ! -e x.dds ] || fail "a wrong command line wrote x.dds"

# --help lists exactly the options the commands accept, and says what --mips 0 means.
run 0 "makes the full chain down to 1 x 1" EMPTY --help
help_options=$(grep -Eo -- '(^|[ ,(])--?[a-z][a-z0-9-]*' stdout | sed 's/^[ ,(]//' |
  grep -vx -- '-[xyz]' | LC_ALL=C sort -u | tr '\n' ' ')
accepted="--alpha-coverage --color-key --diffusion --dither --exact --face --file-format --filter"
accepted+=" --format --from-cross --from-strip --help --json --level --max-size --mip-filter --mips"
accepted+=" --mirror --out-dir --output --per-level --pow2 --premultiply --quiet --size --threads"
accepted+=" --type --validate -h -o "
[ "$help_options" = "$accepted" ] ||
  fail "--help lists the options: $help_options"
grep -q 'RMSE = sqrt(sum((a - b)^2) / N)' stdout || fail "--help has no RMSE formula"
grep -q 'PSNR = 10 \* log10(1 / RMSE^2) dB' stdout || fail "--help has no PSNR formula"
# Every pixel format name --help lists is accepted by --format (made or refused by the library,
# never a bad value), and the list holds both families' names.
formats=$(sed -n '/NAME is one of/,/(BC1 = DXT1/p' stdout | sed '1d;$d' | tr -d ' \n' | tr ',' ' ')
for name in A8R8G8B8 R5G6B5 A16B16G16R16F DXT1 DXT3 DXT5 BC1 BC2 BC3; do
  [[ " $formats " == *" $name "* ]] || fail "--help does not list $name: $formats"
done
for name in $formats; do
  "$uttex" convert alpha.png -o "format-$name.dds" --format "$name" --mips 1 2>/dev/null
  [ $? -ne 2 ] || fail "--format $name, listed in --help, is refused as a bad value"
done
rm -f format-*.dds
cp stdout help.txt
run 0 "^usage: uttex COMMAND" EMPTY -h
cmp -s stdout help.txt || fail "-h differs from --help"
run 0 "^usage: uttex COMMAND" EMPTY convert --help

# info: an aligned table, or JSON; a file it can't read is named on stderr and the others listed.
run 0 "^FILE +FILE FORMAT +TYPE" EMPTY info grad.png alpha.png check.bmp
cat >expected <<'TABLE'
FILE       FILE FORMAT  TYPE     WIDTH  HEIGHT  DEPTH  LEVELS  FORMAT
grad.png   PNG          texture     40      24      1       1  X8R8G8B8
alpha.png  PNG          texture      8       8      1       1  A8R8G8B8
check.bmp  BMP          texture      2       2      1       1  R8G8B8
TABLE
"$uttex" info grad.png alpha.png check.bmp >stdout
diff -u expected stdout || fail "info table"
run 1 "^grad.png " "^uttex info: cannot read 'bad.png' as an image \(UTERR_INVALIDDATA\)$" \
  info bad.png grad.png
run 1 EMPTY "cannot read 'missing.png' as an image \(UTERR_INVALIDDATA\)" info missing.png
run 1 '"error": "cannot read' "bad.png" info --json grad.png bad.png
python3 - <<'PY' || fail "info --json"
import json
rows = json.load(open("stdout"))
assert rows[0] == {"file": "grad.png", "fileFormat": "PNG", "type": "texture", "width": 40,
                   "height": 24, "depth": 1, "levels": 1, "format": "X8R8G8B8"}, rows[0]
assert rows[1] == {"file": "bad.png",
                   "error": "cannot read 'bad.png' as an image (UTERR_INVALIDDATA)"}, rows[1]
PY
cp grad.png 'we"ird.png'
run 0 '"file": "we\\"ird.png"' EMPTY info --json 'we"ird.png'

# convert: format names of both families, mip counts (0 = the full chain), the file format from
# the extension.
while read -r name levels format file_format out; do
  [ -n "$name" ] || continue
  run 0 EMPTY EMPTY convert grad.png -o "$out" --format "$name" --mips "$levels"
  run 0 "^$out +$file_format +texture +40 +24 +1 +[0-9]+ +$format\$" EMPTY info "$out"
done <<'CASES'
BC1            0  DXT1           DDS  bc1.dds
dxt1           3  DXT1           DDS  dxt1.dds
bc2            1  DXT3           DDS  bc2.dds
BC3            0  DXT5           DDS  bc3.dds
D3DFMT_R5G6B5  2  R5G6B5         DDS  r5g6b5.dds
a16b16g16r16f  0  A16B16G16R16F  DDS  half.dds
A8R8G8B8       1  A8R8G8B8       BMP  out.bmp
X8R8G8B8       1  X8R8G8B8       PNG  out.PNG
X8R8G8B8       1  X8R8G8B8       JPG  out.jpeg
CASES
# 40 x 24 down to 1 x 1 is six levels; --mips counts the top one.
[ "$(u32 bc1.dds 28)" = 6 ] || fail "--mips 0: $(u32 bc1.dds 28) levels, expected 6"
[ "$(u32 dxt1.dds 28)" = 3 ] || fail "--mips 3: $(u32 dxt1.dds 28) levels"
[ "$(u32 bc2.dds 28)" -le 1 ] || fail "--mips 1: $(u32 bc2.dds 28) levels"
run 0 EMPTY EMPTY convert grad.png -o default.dds
run 0 "^default.dds +DDS +texture +40 +24 +1 +6 +X8R8G8B8$" EMPTY info default.dds
run 0 EMPTY EMPTY convert --mips=2 --output=opts.dds -- grad.png
run 0 "^opts.dds .* 2 +X8R8G8B8$" EMPTY info opts.dds

# What uttex stores reads back unchanged where the format holds the pixels exactly.
for out in default.dds out.bmp out.PNG; do
  run 0 "^RGBA +0\.000000 +inf$" EMPTY compare grad.png "$out"
done
run 0 "^A +0\.000000 +inf$" EMPTY compare alpha.png alpha.png

# The filters: --filter none and point copy at the same size; the default dithers on its way
# to fewer bits.
run 0 EMPTY EMPTY convert odd.png -o point.dds --format R5G6B5 --filter point --mips 1
run 0 EMPTY EMPTY convert odd.png -o none.dds --format R5G6B5 --filter none --mips 1
run 0 EMPTY EMPTY convert odd.png -o dither.dds --format R5G6B5 --mips 1
cmp -s point.dds none.dds || fail "--filter point and none differ on a copy"
cmp -s point.dds dither.dds && fail "--filter point dithers like the default"
# --mip-filter: the 1 x 1 level of a 2 x 2 checkerboard is grey with box, black or white with
# point (A8R8G8B8: level 1 is the 4 bytes after the 16 of level 0), averaging stored values.
level1() { od -An -tu1 -j 144 -N3 "$1" | tr -s ' '; }
run 0 EMPTY EMPTY convert check.bmp -o box.dds --format A8R8G8B8 --mip-filter box --type linear
run 0 EMPTY EMPTY convert check.bmp -o pt.dds --format A8R8G8B8 --mip-filter=point
[ "$(level1 box.dds)" = " 128 128 128" ] || [ "$(level1 box.dds)" = " 127 127 127" ] ||
  fail "--mip-filter box: level 1 is$(level1 box.dds)"
case "$(level1 pt.dds)" in " 0 0 0" | " 255 255 255") ;; *) fail "--mip-filter point: level 1 is$(level1 pt.dds)" ;; esac

# Batches: every input into --out-dir, past a file that fails, with a summary.
mkdir batch batchpng sub
run 1 EMPTY "cannot read 'bad.png' as an image" \
  convert grad.png bad.png alpha.png --out-dir batch --format A8R8G8B8
grep -q "^uttex convert: 2 of 3 files converted, 1 failed$" stderr || fail "batch summary: $(cat stderr)"
[ "$(ls batch | tr '\n' ' ')" = "alpha.dds grad.dds " ] || fail "batch wrote: $(ls batch)"
run 0 "^batch/alpha.dds +DDS +texture +8 +8 +1 +4 +A8R8G8B8$" EMPTY info batch/alpha.dds
run 0 EMPTY "^uttex convert: 2 of 2 files converted, 0 failed$" \
  convert --out-dir batchpng/ --file-format png grad.png sub/../alpha.png
# (the library's PNG writer stores colour without alpha: the colour channels are compared)
"$uttex" compare alpha.png batchpng/alpha.png >stdout
[ "$(grep -cE '^[RGB] +0\.000000 +inf$' stdout)" = 3 ] || fail "batch PNG colours: $(cat stdout)"
run 0 "^batchpng/grad.png +PNG " EMPTY info batchpng/grad.png
cp grad.png sub/grad.png
run 2 EMPTY "'grad.png' and 'sub/grad.png' would both be written to 'batch/grad.dds'" \
  convert grad.png sub/grad.png --out-dir batch
run 1 EMPTY "can't write 'nodir/grad.dds' as DDS" convert grad.png --out-dir nodir
run 0 EMPTY EMPTY convert grad.png -o named.out --file-format png
run 0 "^named.out +PNG " EMPTY info named.out

# Cube maps and volumes stay what they are: a 4 x 4 cube of six solid faces (+X red, -X green,
# +Y blue, -Y white, +Z black, -Z grey) and a 4 x 4 x 2 volume (a red slice, a green one).
python3 - <<'PY'
import struct
def dds(name, w, h, depth, caps2, colors):
    flags = 0x1007 | (0x800000 if depth > 1 else 0)
    header = struct.pack("<4s7I", b"DDS ", 124, flags, h, w, 0, depth if depth > 1 else 0, 1)
    header += bytes(44) + struct.pack("<8I", 32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    header += struct.pack("<5I", 0x1008, caps2, 0, 0, 0)
    open(name, "wb").write(header + b"".join(bytes(c) * (w * h) for c in colors))
bgra = [(0, 0, 255, 255), (0, 255, 0, 255), (255, 0, 0, 255), (255, 255, 255, 255),
        (0, 0, 0, 255), (128, 128, 128, 255)]
dds("cube.dds", 4, 4, 1, 0xFE00, bgra)
dds("volume.dds", 4, 4, 2, 0x200000, bgra[:2])
PY
run 0 "^cube.dds +DDS +cube +4 +4 +1 +1 +A8R8G8B8$" EMPTY info cube.dds
run 0 "^volume.dds +DDS +volume +4 +4 +2 +1 +A8R8G8B8$" EMPTY info volume.dds
run 0 EMPTY EMPTY convert cube.dds -o cube-bc1.dds --format BC1
run 0 "^cube-bc1.dds +DDS +cube +4 +4 +1 +3 +DXT1$" EMPTY info cube-bc1.dds
[ "$(u32 cube-bc1.dds 112)" = $((0xFE00)) ] || fail "the DXT1 cube lost faces: caps2 $(u32 cube-bc1.dds 112)"
# Six faces of three levels of DXT1 blocks (one each for 4 x 4, 2 x 2 and 1 x 1).
[ "$(stat -c %s cube-bc1.dds)" = $((128 + 6 * 3 * 8)) ] || fail "cube-bc1.dds: $(stat -c %s cube-bc1.dds) bytes"
run 0 EMPTY EMPTY convert volume.dds -o volume-mips.dds --mips 0
run 0 "^volume-mips.dds +DDS +volume +4 +4 +2 +3 +A8R8G8B8$" EMPTY info volume-mips.dds
# Other file formats store the positive-x face and the first slice.
for input in cube.dds volume.dds; do
  run 0 EMPTY EMPTY convert "$input" -o "$input.png"
  [ "$(convert-im6.q16 "$input.png" -format '%[pixel:p{1,1}]' info:)" = "srgb(255,0,0)" ] ||
    fail "$input.png is not the red face or slice"
done

# compare --per-level: every level, every face of a cube, a volume's slices together.
run 0 EMPTY EMPTY convert cube.dds -o cube-one.dds --format BC1 --mips 1
run 0 "^level 0, face -z: 4 x 4$" EMPTY compare --per-level cube.dds cube-one.dds
[ "$(grep -c '^level 0, face [-+][xyz]: 4 x 4$' stdout)" = 6 ] || fail "--per-level faces: $(cat stdout)"
# Red is exact in DXT1, the grey of -z is not (128 has no 5-bit value).
[ "$(sed -n '/face +x/,/^RGBA/p' stdout | grep -c ' inf$')" = 5 ] || fail "--per-level +x: $(cat stdout)"
[ "$(sed -n '/face -z/,/^RGBA/p' stdout | grep -E -c '^R +0\.0[0-9]*[1-9][0-9]* ')" = 1 ] ||
  fail "--per-level -z: $(cat stdout)"
run 0 "^level 5: 1 x 1$" EMPTY compare --per-level bc1.dds bc1.dds
[ "$(grep -c '^level [0-5]: ' stdout)" = 6 ] && [ "$(grep -c ' inf$' stdout)" = 30 ] ||
  fail "--per-level of a file and itself: $(cat stdout)"
run 0 "^level 1: 2 x 2 x 1$" EMPTY compare --per-level volume-mips.dds volume-mips.dds
run 1 EMPTY "the files differ in shape: 'cube.dds' is a cube of 4 x 4 x 1 with 1 levels, 'cube-bc1.dds' a cube of 4 x 4 x 1 with 3 levels" \
  compare --per-level cube.dds cube-bc1.dds

# --level and --face pick what a file format of one image stores.
run 0 EMPTY EMPTY convert cube.dds -o face-nx.png --face -x
[ "$(convert-im6.q16 face-nx.png -format '%[pixel:p{1,1}]' info:)" = "srgb(0,255,0)" ] || fail "--face -x"
run 0 EMPTY EMPTY convert cube.dds -o face-nz1.png --face=-z --level 1
[ "$(convert-im6.q16 face-nz1.png -format '%wx%h %[pixel:p{1,1}]' info:)" = "2x2 srgb(128,128,128)" ] ||
  fail "--face -z --level 1"
run 0 EMPTY EMPTY convert grad.png -o level2.bmp --level 2
run 0 "^level2.bmp +BMP +texture +10 +6 " EMPTY info level2.bmp
run 0 EMPTY EMPTY convert volume.dds -o slice1.png --level 1
run 0 "^slice1.png +PNG +texture +2 +2 " EMPTY info slice1.png
run 1 EMPTY "'volume.dds': no level 5 \(the texture has 3\)" convert volume.dds -o x.png --level 5
run 1 EMPTY "'grad.png' is not a cube map: --face does not apply" \
  convert grad.png -o x.png --face +x

# --size resizes; a size the format can't take is an error, not a silent change.
run 0 EMPTY EMPTY convert grad.png -o size.dds --size 16x8 --format BC1
run 0 "^size.dds +DDS +texture +16 +8 +1 +5 +DXT1$" EMPTY info size.dds
run 1 EMPTY "'grad.png': 17 x 8 can't be made \(the texture is 20 x 8\)" \
  convert grad.png -o x.dds --size 17x8 --format BC1

# --max-size and --pow2 settle the size from the file's (40 x 24 here).
while read -r options size; do
  [ -n "$options" ] || continue
  # shellcheck disable=SC2086
  run 0 EMPTY EMPTY convert grad.png -o settled.dds ${options//,/ }
  run 0 "^settled.dds +DDS +texture +${size/x/ +} " EMPTY info settled.dds
done <<'CASES'
--pow2=up                   64x32
--pow2=down                 32x16
--pow2=nearest              32x32
--max-size=20               20x12
--max-size=7                7x4
--max-size=50               40x24
--max-size=20,--pow2=up     16x8
--max-size=30,--pow2=down   16x16
CASES
run 2 EMPTY "bad value 'round' for --pow2 \(expected up, down or nearest\)" \
  convert grad.png -o x.dds --pow2 round
run 2 EMPTY "bad value '0' for --max-size \(expected a side from 1 to 16384\)" \
  convert grad.png -o x.dds --max-size 0
run 2 EMPTY "--size can't be used with --pow2 or --max-size" \
  convert grad.png -o x.dds --size 8x8 --pow2 up
run 1 EMPTY "cannot read 'bad.png' as an image" convert bad.png -o x.dds --pow2 up

# --color-key: the key colour becomes transparent black, other pixels stay opaque.
$im -size 4x4 xc:white -fill magenta -draw 'point 0,0' PNG24:keyed.png
run 0 EMPTY EMPTY convert keyed.png -o keyed.dds --format A8R8G8B8 --color-key FFFF00FF --mips 1
[ "$(od -An -tu1 -j 128 -N8 keyed.dds | tr -s ' ')" = " 0 0 0 0 255 255 255 255" ] ||
  fail "--color-key: $(od -An -tu1 -j 128 -N8 keyed.dds)"
run 0 EMPTY EMPTY convert keyed.png -o unkeyed.dds --format A8R8G8B8 --color-key 0xFF00FF00 --mips 1
[ "$(od -An -tu1 -j 128 -N4 unkeyed.dds | tr -s ' ')" = " 255 0 255 255" ] || fail "a key of another colour"

# --dither and --diffusion change how fewer bits are reached; --mirror how edges are sampled:
# a 2 x 1 row, black then white, doubled: wrapping brings white into the first pixel.
run 0 EMPTY EMPTY convert odd.png -o ordered.dds --format R5G6B5 --filter point --dither --mips 1
run 0 EMPTY EMPTY convert odd.png -o diffused.dds --format R5G6B5 --filter point --diffusion --mips 1
cmp -s ordered.dds point.dds && fail "--dither changes nothing"
cmp -s diffused.dds point.dds && fail "--diffusion changes nothing"
cmp -s diffused.dds ordered.dds && fail "--diffusion dithers as --dither does"
$im -size 2x1 xc:black -fill white -draw 'point 1,0' PNG24:row.png
run 0 EMPTY EMPTY convert row.png -o wrap.dds --format A8R8G8B8 --size 4x1 --filter linear --mips 1
run 0 EMPTY EMPTY convert row.png -o mirror.dds --format A8R8G8B8 --size 4x1 --filter linear --mirror --mips 1
first() { od -An -tu1 -j 128 -N1 "$1" | tr -d ' '; }
[ "$(first mirror.dds)" = 0 ] && [ "$(first wrap.dds)" -gt 0 ] ||
  fail "--mirror: first pixel $(first mirror.dds), wrapping $(first wrap.dds)"

# info --validate: notes on what is inconsistent in a DDS header, without changing the exit code.
python3 - <<'PY'
import struct
data = bytearray(open("default.dds", "rb").read())    # 40 x 24 X8R8G8B8, 6 levels
def put(offset, value): struct.pack_into("<I", data, offset, value)
flags = struct.unpack_from("<I", data, 8)[0]
put(8, (flags | 0x8 | 0x80000) & ~0x20000)             # PITCH and LINEARSIZE, no MIPMAPCOUNT
put(20, 100)                                           # pitch 100, not 160
put(108, 0x1000)                                       # caps TEXTURE only
open("odd-header.dds", "wb").write(data)
put(8, struct.unpack_from("<I", data, 8)[0] & ~0x4)    # no WIDTH
put(28, 9)                                             # 9 levels
open("bad-header.dds", "wb").write(data)
bc1 = bytearray(open("bc1.dds", "rb").read())           # 40 x 24 DXT1
struct.pack_into("<I", bc1, 8, struct.unpack_from("<I", bc1, 8)[0] | 0x80000 | 0x8)
struct.pack_into("<I", bc1, 20, 64)
open("odd-bc1.dds", "wb").write(bc1)
open("short.dds", "wb").write(b"DDS " + bytes(40))
PY
run 0 "^odd-header.dds +DDS " EMPTY info --validate odd-header.dds default.dds
cat >expected <<'NOTES'
odd-header.dds: 6 levels without the MIPMAPCOUNT flag
odd-header.dds: several levels without caps MIPMAP
odd-header.dds: several levels without caps COMPLEX
odd-header.dds: the LINEARSIZE flag on a format that is not block-compressed
odd-header.dds: pitch 100, expected 160
default.dds: the DDS header is consistent
NOTES
sed -n '/^$/,$p' stdout | sed 1d | diff -u expected - || fail "info --validate notes"
# A header the library refuses still gets its notes.
run 1 "^bad-header.dds: 9 levels, more than the 6 of a full chain$" "cannot read 'bad-header.dds'" \
  info --validate bad-header.dds
grep -q "^bad-header.dds: flags lack WIDTH$" stdout || fail "no WIDTH flag: $(cat stdout)"
run 0 "^odd-bc1.dds: linear size 64, expected 480$" EMPTY info --validate odd-bc1.dds
grep -q "^odd-bc1.dds: the PITCH flag on a block-compressed format$" stdout || fail "PITCH on DXT1"
run 1 '"issues": \["the header is cut short: 44 of 128 bytes"\]' "cannot read 'short.dds'" \
  info --json --validate short.dds
run 0 '"levels": 6, "format": "X8R8G8B8", "issues": \[\]' EMPTY info --json --validate default.dds
run 0 '"format": "X8R8G8B8"}' EMPTY info --json --validate grad.png

# uttex cube and uttex volume: textures assembled from images, with the texture options.
for color in red lime blue white black gray; do $im -size 8x8 "xc:$color" "PNG24:f-$color.png"; done
faces=(f-red.png f-lime.png f-blue.png f-white.png f-black.png f-gray.png)
run 0 EMPTY EMPTY cube "${faces[@]}" -o made-cube.dds --format BC1
run 0 "^made-cube.dds +DDS +cube +8 +8 +1 +4 +DXT1$" EMPTY info made-cube.dds
run 0 EMPTY EMPTY convert made-cube.dds -o made-face.png --face +y
[ "$(convert-im6.q16 made-face.png -format '%[pixel:p{1,1}]' info:)" = "srgb(0,0,255)" ] || fail "cube face +y"
run 0 EMPTY EMPTY cube "${faces[@]}" -o made-cube16.dds --size 16x16 --mips 1
run 0 "^made-cube16.dds +DDS +cube +16 +16 +1 +1 +X8R8G8B8$" EMPTY info made-cube16.dds
run 0 EMPTY EMPTY volume f-red.png f-lime.png f-blue.png -o made-volume.dds --type linear
run 0 "^made-volume.dds +DDS +volume +8 +8 +3 +4 +X8R8G8B8$" EMPTY info made-volume.dds
# Level 1 of the volume (4 x 4 x 1) averages its three slices' stored values: red, lime and
# blue make grey.
run 0 EMPTY EMPTY convert made-volume.dds -o made-slice.png --level 1
[ "$(convert-im6.q16 made-slice.png -format '%wx%h %[pixel:p{1,1}]' info:)" = "4x4 srgb(85,85,85)" ] ||
  fail "volume level 1: $(convert-im6.q16 made-slice.png -format '%wx%h %[pixel:p{1,1}]' info:)"
run 0 EMPTY EMPTY volume f-red.png grad.png -o made-volume16.dds --size 16x16 --mips 1 --format A8R8G8B8
run 0 "^made-volume16.dds +DDS +volume +16 +16 +2 +1 +A8R8G8B8$" EMPTY info made-volume16.dds
run 2 EMPTY "cube: six images are needed, \+x -x \+y -y \+z -z \(got 1\)" cube f-red.png -o x.dds
run 2 EMPTY "cube: 'x.png': only a DDS file holds a cube map" cube "${faces[@]}" -o x.png
run 2 EMPTY "cube: cube faces are square: --size NxN" cube "${faces[@]}" -o x.dds --size 16x8
run 2 EMPTY "cube: unknown option '--level'" cube "${faces[@]}" -o x.dds --level 1
run 2 EMPTY "volume: no slices" volume -o x.dds
run 2 EMPTY "volume: no output file \(-o OUT.dds\)" volume f-red.png
run 1 EMPTY "cube: 'f-red.png' is 8 x 8, 'grad.png' 40 x 24: the images must be of one size \(or --size sets it\)" \
  cube f-red.png f-lime.png f-blue.png f-white.png f-black.png grad.png -o x.dds
run 1 EMPTY "cube: the faces are 40 x 24, not square" \
  cube grad.png grad.png grad.png grad.png grad.png grad.png -o x.dds
run 1 EMPTY "volume: cannot read 'bad.png' as an image \(UTERR_INVALIDDATA\)" \
  volume f-red.png bad.png -o x.dds
run 1 EMPTY "cube: 10 x 10 can't be made \(the texture is 12 x 12\)" \
  cube "${faces[@]}" -o x.dds --size 10x10 --format BC1
[ ! -e x.dds ] && [ ! -e x.png ] || fail "a failed cube or volume left a file"

# Failures: the library's reason, exit code 1, and nothing under the output name (an old file
# stays as it was).
cp grad.png keep.dds
run 1 EMPTY "cannot read 'bad.png' as an image \(UTERR_INVALIDDATA\)" convert bad.png -o keep.dds
run 1 EMPTY "'grad.png': no P8 texture can be made \(the nearest is [A-Z0-9]+\)" \
  convert grad.png -o keep.dds --format P8
run 1 EMPTY "'odd.png': 30 x 18 can't be made \(the texture is 32 x 20\)" \
  convert odd.png -o keep.dds --format BC3
cmp -s grad.png keep.dds || fail "a failed conversion changed the output file"
# The pair formats have codecs: a UYVY file is made.
run 0 EMPTY EMPTY convert grad.png -o uyvy.dds --format UYVY --mips 1
[ -s uyvy.dds ] || fail "no UYVY file was written"
rm -f uyvy.dds
run 1 EMPTY "cannot read 'missing.png'" convert missing.png -o new.dds
run 1 EMPTY "can't write 'no/such/dir.dds' as DDS \([A-Z_0-9x]+\)" \
  convert grad.png -o no/such/dir.dds
[ ! -e new.dds ] || fail "a failed conversion wrote new.dds"
[ -z "$(ls -A | grep -v -E '\.(png|dds|bmp|PNG|jpeg|txt|out)$|^(stdout|stderr|expected|batch|batchpng|sub)$')" ] ||
  fail "files left behind: $(ls -A)"

# compare: per channel, alpha included; the sizes must match.
run 0 "^R +0\.200000 +13\.98$" EMPTY compare black.png red20.png
cat >expected <<'TABLE'
channel      RMSE  PSNR (dB)
R        0.200000      13.98
G        0.000000        inf
B        0.000000        inf
A        0.000000        inf
RGBA     0.100000      20.00
TABLE
"$uttex" compare black.png red20.png >stdout
diff -u expected stdout || fail "compare table"
run 0 "^A +0\.501961 +5\.99$" EMPTY compare red20.png red20half.png
run 1 EMPTY "the sizes differ: 'grad.png' is 40 x 24, 'odd.png' is 30 x 18" compare grad.png odd.png
run 1 EMPTY "cannot read 'bad.png' as an image" compare grad.png bad.png
# DXT1 keeps a two-colour gradient close: worse than a copy, far better than nothing.
"$uttex" compare grad.png bc1.dds >stdout
psnr=$(awk '$1 == "RGBA" { print $3 }' stdout)
awk -v p="$psnr" 'BEGIN { exit !(p > 30 && p < 200) }' || fail "DXT1 PSNR $psnr"

# ImageMagick reads the DDS files uttex writes with the pixels uttex decodes (its DXT decoder
# rounds the interpolated colours its own way: within 2 of 255).
for dds in default.dds bc1.dds bc3.dds; do
  "$uttex" convert "$dds" -o "decoded-$dds.png" || fail "decoding $dds"
  differing=$(compare-im6.q16 -metric AE -fuzz 0.8% "decoded-$dds.png" "$dds" null: 2>&1)
  [ "$differing" = 0 ] || fail "ImageMagick reads $dds with $differing other pixels"
done

# Image kinds. ddsread.py reads the levels of a 2D DDS file of 32-bit texels (A8R8G8B8 or
# Q8W8V8U8) as lists of byte tuples in memory order (B, G, R, A; or U, V, W, Q).
cat >ddsread.py <<'PY'
import struct
def levels(name, face=0):  # the faces of a cube follow one another, each with its levels
    data = open(name, "rb").read()
    height, width = struct.unpack_from("<2I", data, 12)
    count = max(1, struct.unpack_from("<I", data, 28)[0])
    sizes = [max(1, width >> i) * max(1, height >> i) * 4 for i in range(count)]
    offset = 128 + face * sum(sizes)
    result = []
    for size in sizes:
        result.append([tuple(data[i:i + 4]) for i in range(offset, offset + size, 4)])
        offset += size
    return result
def write(name, width, height, texels):  # texels: (r, g, b, a) bytes, one level of A8R8G8B8
    header = struct.pack("<4s7I", b"DDS ", 124, 0x1007, height, width, 0, 0, 1) + bytes(44)
    header += struct.pack("<8I", 32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    header += struct.pack("<5I", 0x1000, 0, 0, 0, 0)
    body = b"".join(bytes((b, g, r, a)) for r, g, b, a in texels)
    open(name, "wb").write(header + body)
PY

# Command-line errors of the kind options.
while IFS='|' read -r message args; do
  [ -n "$message" ] || continue
  # shellcheck disable=SC2086
  run 2 EMPTY "$message" $args
done <<'CASES'
convert: bad value 'rgb' for --type \(expected color, linear or normal\)|convert grad.png -o k.dds --type rgb
bad value '0' for --alpha-coverage \(expected a fraction above 0 up to 1\.0 such as 0\.5, or a whole number from 1 to 255\)|convert grad.png -o k.dds --alpha-coverage 0
bad value '256' for --alpha-coverage|convert grad.png -o k.dds --alpha-coverage 256
bad value '1.5' for --alpha-coverage|convert grad.png -o k.dds --alpha-coverage=1.5
bad value '0.0' for --alpha-coverage|convert grad.png -o k.dds --alpha-coverage 0.0
bad value 'half' for --alpha-coverage|convert grad.png -o k.dds --alpha-coverage half
convert: --exact keeps the file's own size: it can't be used with --size, --pow2 or --max-size|convert grad.png -o k.dds --exact --size 8x8
it can't be used with --size, --pow2 or --max-size|convert grad.png -o k.dds --pow2 up --exact
it can't be used with --size, --pow2 or --max-size|convert grad.png -o k.dds --exact --max-size 16
cube: --exact keeps the file's own size: it can't be used with --size$|cube --from-strip strip.png -o k.dds --exact --size 8x8
volume: --exact keeps the file's own size|volume f-red.png -o k.dds --size 8x8 --exact
convert: --premultiply can't be used with --type normal|convert grad.png -o k.dds --premultiply --type normal
cube: --premultiply can't be used with --type normal|cube --from-cross cross.png -o k.dds --type normal --premultiply
unknown option '--premultiply=yes'|convert grad.png -o k.dds --premultiply=yes
cube: one --from-strip or --from-cross only|cube --from-strip strip.png --from-cross cross.png -o k.dds
cube: --from-strip and --from-cross take the place of the six images \(got 'f-red.png'\)|cube f-red.png --from-strip strip.png -o k.dds
cube: --from-cross needs a value|cube -o k.dds --from-cross
volume: unknown option '--from-strip'|volume --from-strip strip.png -o k.dds
CASES
[ ! -e k.dds ] || fail "a wrong command line wrote k.dds"

# --exact keeps the file's size, and a format that can't hold it is an error, not a change.
run 0 EMPTY EMPTY convert grad.png -o exact.dds --exact
run 0 "^exact.dds +DDS +texture +40 +24 +1 +6 +X8R8G8B8$" EMPTY info exact.dds
run 1 EMPTY "'odd.png': 30 x 18 can't be made \(the texture is 32 x 20\)" \
  convert odd.png -o k.dds --exact --format BC1
run 0 EMPTY EMPTY volume f-red.png f-lime.png -o exact-volume.dds --exact
run 0 "^exact-volume.dds +DDS +volume +8 +8 +2 +4 +X8R8G8B8$" EMPTY info exact-volume.dds

# --type: a black and white checkerboard averages to 0.5 in linear light, which the 2.2 gamma
# stores as 186 (the sRGB curve would give 188); as stored values it averages to 128. Colour
# is the default for a colour image, linear for a floating-point one; resampling the top level
# weighs light the same way (2 x 1 to 1 x 1).
$im -size 2x1 xc:black -fill white -draw 'point 1,0' BMP3:pair.bmp
run 0 EMPTY EMPTY convert check.bmp -o float.dds --format A32B32G32R32F --mips 1 --type linear
while read -r input options expected; do
  [ -n "$input" ] || continue
  # shellcheck disable=SC2086
  run 0 EMPTY EMPTY convert "$input" -o kind.dds --format A8R8G8B8 ${options//,/ }
  got=$(python3 -c 'import ddsread; print(ddsread.levels("kind.dds")[-1][0][:3])')
  [ "$got" = "$expected" ] || fail "$input $options: the last level is $got, expected $expected"
done <<'CASES'
check.bmp  --mips=0                           (186, 186, 186)
check.bmp  --type=color                       (186, 186, 186)
check.bmp  --type=linear                      (128, 128, 128)
float.dds  --mips=0                           (128, 128, 128)
float.dds  --type=color                       (186, 186, 186)
pair.bmp   --size=1x1,--mips=1,--filter=box   (186, 186, 186)
pair.bmp   --size=1x1,--mips=1,--type=linear  (128, 128, 128)
CASES
# Cube maps and volumes too: red, lime and blue slices average to a third of each in linear
# light (155 after the gamma; 85 as stored).
run 0 EMPTY EMPTY volume f-red.png f-lime.png f-blue.png -o color-volume.dds
run 0 EMPTY EMPTY convert color-volume.dds -o color-slice.png --level 1
case "$($im color-slice.png -format '%[pixel:p{1,1}]' info:)" in
  "srgb(15"[4-6]","15[4-6]","15[4-6]")") ;;
  *) fail "colour volume level 1: $($im color-slice.png -format '%[pixel:p{1,1}]' info:)" ;;
esac

# A colour image stored in a signed format keeps the value conversion (2x - 1) on every level:
# 200 and 100 become 72 and -26 or so, in the top level and in the levels made below it.
$im -size 4x4 'xc:rgb(200,100,50)' PNG24:solid.png
for options in --type=color --premultiply --alpha-coverage=0.5; do
  run 0 EMPTY EMPTY convert solid.png -o solid-v8u8.dds --format V8U8 "$options"
  python3 - <<'PY' || fail "V8U8 levels with $options: $(od -An -td1 -j 128 solid-v8u8.dds)"
import struct
data = open("solid-v8u8.dds", "rb").read()[128:]
assert len(data) == 2 * (16 + 4 + 1), len(data)
values = struct.unpack(f"<{len(data)}b", data)
assert all(abs(u - 72) <= 2 for u in values[0::2]) and all(abs(v + 26) <= 2 for v in values[1::2]), values
PY
done

# A volume made in a signed format gets its lower levels too: red and lime slices (U, V, W of
# 1, -1, -1 and -1, 1, -1) average to 0, 0, -1.
run 0 EMPTY EMPTY volume f-red.png f-lime.png -o signed-volume.dds --format Q8W8V8U8
python3 - <<'PY' || fail "signed volume: $(od -An -td1 -j 128 signed-volume.dds | tail -2)"
import struct
u, v, w, q = struct.unpack("<4b", open("signed-volume.dds", "rb").read()[-4:])
assert abs(u) <= 4 and abs(v) <= 4 and w <= -120 and q == 127, (u, v, w, q)
PY

# --type normal: every level's vectors have unit length, within the 8-bit steps (and the
# ordered dithering of the top level); filtered as stored values they come out short. The map
# is random directions of the upper half-sphere; Q8W8V8U8 stores them signed.
python3 - <<'PY'
import math, random, ddsread
random.seed(20)
texels = []
for _ in range(16 * 16):
    z = random.uniform(0.2, 1.0)
    angle = random.uniform(0, 2 * math.pi)
    r = math.sqrt(1 - z * z)
    v = (r * math.cos(angle), r * math.sin(angle), z)
    texels.append(tuple(int(round((c + 1) * 127.5)) for c in v) + (255,))
ddsread.write("normals.dds", 16, 16, texels)
PY
run 0 EMPTY EMPTY convert normals.dds -o normal.dds --type normal
run 0 EMPTY EMPTY convert normals.dds -o normal-linear.dds --type linear
run 0 EMPTY EMPTY convert normals.dds -o normal-signed.dds --type normal --format Q8W8V8U8
run 0 "^normal-signed.dds +DDS +texture +16 +16 +1 +5 +Q8W8V8U8$" EMPTY info normal-signed.dds
python3 - <<'PY' || fail "--type normal: lengths"
import math, ddsread
def lengths(name, signed):
    def component(byte):
        return (byte - 256 if byte > 127 else byte) / 127.0 if signed else byte / 127.5 - 1
    for level in ddsread.levels(name):
        # memory order B, G, R, A for A8R8G8B8; U, V, W, Q for Q8W8V8U8
        yield [math.sqrt(sum(component(t[i]) ** 2 for i in ((2, 1, 0) if not signed else (0, 1, 2))))
               for t in level]
for name, signed in (("normal.dds", False), ("normal-signed.dds", True)):
    for number, level in enumerate(lengths(name, signed)):
        worst = max(abs(length - 1) for length in level)
        assert worst < 0.02, (name, number, worst)
shortest = min(min(level) for level in list(lengths("normal-linear.dds", False))[1:])
assert shortest < 0.9, shortest  # the fixture shows what renormalising mends
PY

# --premultiply: one opaque red texel and three transparent green ones. The 1 x 1 level is
# red at a quarter alpha; filtered without premultiplying, the green bleeds into it. The top
# level is the same either way.
$im -size 2x2 'xc:rgba(0,255,0,0)' -fill red -draw 'point 0,0' PNG32:sprite.png
for kind in color linear; do
  run 0 EMPTY EMPTY convert sprite.png -o "sprite-$kind.dds" --format A8R8G8B8 --premultiply --type "$kind"
  run 0 EMPTY EMPTY convert sprite.png -o "bleed-$kind.dds" --format A8R8G8B8 --type "$kind"
  python3 - "$kind" <<'PY' || fail "--premultiply --type $kind"
import sys, ddsread
kind = sys.argv[1]
kept, bled = ddsread.levels(f"sprite-{kind}.dds"), ddsread.levels(f"bleed-{kind}.dds")
assert kept[0] == bled[0], (kept[0], bled[0])
assert kept[1][0] in ((0, 0, 255, 64), (0, 0, 255, 63)), kept[1]
assert bled[1][0][1] > 100, bled[1]  # green
PY
done

# --alpha-coverage: foliage-like alpha (a soft blob and noise). On every level the share of
# texels at or above REF stays within one texel's share of the top level's; without the
# option it drifts. REF 128 is in 8-bit steps, 0.3 a fraction (stored 77 and above).
python3 - <<'PY'
import random, ddsread
random.seed(7)
texels = []
for y in range(32):
    for x in range(32):
        blob = max(0, 255 - int(((x - 10) ** 2 + (y - 12) ** 2) * 1.6))
        texels.append((40, 160, 30, blob if (x + y) % 3 else random.randrange(0, 200)))
ddsread.write("leaf.dds", 32, 32, texels)
PY
cat >coverage.py <<'PY'
import sys, ddsread
name, reference, keeps = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "keeps"
for face in range(int(sys.argv[4]) if len(sys.argv) > 4 else 1):
    levels = ddsread.levels(name, face)
    shares = [sum(t[3] >= reference for t in level) / len(level) for level in levels]
    off = [abs(share - shares[0]) * len(level) for share, level in zip(shares, levels)]
    assert len(levels) == 6, len(levels)
    assert (max(off) <= 1) == keeps, (face, shares, off)
PY
run 0 EMPTY EMPTY convert leaf.dds -o leaf-128.dds --alpha-coverage 128
run 0 EMPTY EMPTY convert leaf.dds -o leaf-03.dds --alpha-coverage 0.3 --type linear
run 0 EMPTY EMPTY convert leaf.dds -o leaf-drift.dds
python3 coverage.py leaf-128.dds 128 keeps || fail "--alpha-coverage 128"
python3 coverage.py leaf-03.dds 77 keeps || fail "--alpha-coverage 0.3"
python3 coverage.py leaf-drift.dds 128 drifts || fail "the coverage fixture does not drift"
# Each face of a cube map keeps its own coverage.
run 0 EMPTY EMPTY cube leaf.dds leaf.dds leaf.dds leaf.dds leaf.dds leaf.dds -o leaf-cube.dds \
  --alpha-coverage 128 --format A8R8G8B8
python3 coverage.py leaf-cube.dds 128 keeps 6 || fail "--alpha-coverage on a cube map"
# The top level and the colour stay as they were.
python3 -c 'import ddsread; a, b = ddsread.levels("leaf-128.dds"), ddsread.levels("leaf-drift.dds"); assert a[0] == b[0] and all(t[:3] == u[:3] for t, u in zip(a[1], b[1]))' ||
  fail "--alpha-coverage changed more than the lower levels' alpha"

# cube --from-strip and --from-cross: each face lands where its colour says (+x red, -x lime,
# +y blue, -y white, +z black, -z grey; the cross's empty cells are yellow).
$im f-red.png f-lime.png f-blue.png f-white.png f-black.png f-gray.png +append PNG24:strip.png
$im -size 32x24 xc:yellow f-blue.png -geometry +8+0 -composite f-lime.png -geometry +0+8 -composite \
  f-black.png -geometry +8+8 -composite f-red.png -geometry +16+8 -composite \
  f-gray.png -geometry +24+8 -composite f-white.png -geometry +8+16 -composite PNG24:cross.png
run 0 EMPTY EMPTY cube --from-strip strip.png -o strip-cube.dds
run 0 EMPTY EMPTY cube --from-cross=cross.png -o cross-cube.dds --format BC1 --size 4x4
run 0 "^strip-cube.dds +DDS +cube +8 +8 +1 +4 +X8R8G8B8$" EMPTY info strip-cube.dds
run 0 "^cross-cube.dds +DDS +cube +4 +4 +1 +3 +DXT1$" EMPTY info cross-cube.dds
# (DXT1 keeps grey 126 as 123, 125, 123: five bits of red and blue, six of green.)
while read -r face strip_color cross_color; do
  [ -n "$face" ] || continue
  for cube in strip cross; do
    run 0 EMPTY EMPTY convert "$cube-cube.dds" -o face.png --face "$face"
    got=$($im face.png -format '%[pixel:p{1,1}]' info:) expected=${cube}_color
    [ "$got" = "${!expected}" ] || fail "$cube-cube.dds face $face is $got, expected ${!expected}"
  done
done <<'CASES'
+x srgb(255,0,0)       srgb(255,0,0)
-x srgb(0,255,0)       srgb(0,255,0)
+y srgb(0,0,255)       srgb(0,0,255)
-y srgb(255,255,255)   srgb(255,255,255)
+z srgb(0,0,0)         srgb(0,0,0)
-z srgb(126,126,126)   srgb(123,125,123)
CASES
# Sizes that don't divide into square faces, and images that can't be read.
$im -size 40x8 xc:red PNG24:strip40.png
run 1 EMPTY "cube: 'strip40.png' is 40 x 8: a strip of six square faces is six times as wide as it is high" \
  cube --from-strip strip40.png -o k.dds
run 1 EMPTY "cube: 'strip.png' is 48 x 8: a horizontal cross of square faces is four faces wide and three high \(width x 3 = height x 4\)" \
  cube --from-cross strip.png -o k.dds
run 1 EMPTY "cube: 'cross.png' is 32 x 24: a strip" cube --from-strip cross.png -o k.dds
run 1 EMPTY "cube: cannot read 'bad.png' as an image \(UTERR_INVALIDDATA\)" cube --from-cross bad.png -o k.dds
# A DXT1 strip is cut block by block; faces of 2 x 2 have no DXT1 texture of their size.
python3 - <<'PY'
import struct
def dxt1(name, width, height):  # solid red blocks
    blocks = ((width + 3) // 4) * ((height + 3) // 4)
    header = struct.pack("<4s7I", b"DDS ", 124, 0x81007, height, width, blocks * 8, 0, 1)
    header += bytes(44) + struct.pack("<2I4s5I", 32, 0x4, b"DXT1", 0, 0, 0, 0, 0)
    header += struct.pack("<5I", 0x1000, 0, 0, 0, 0)
    open(name, "wb").write(header + bytes.fromhex("00f800f800000000") * blocks)
dxt1("strip-dxt1.dds", 24, 4)
dxt1("strip-dxt1-small.dds", 12, 2)
PY
run 0 EMPTY EMPTY cube --from-strip strip-dxt1.dds -o dxt1-cube.dds --mips 1
run 0 "^dxt1-cube.dds +DDS +cube +4 +4 +1 +1 +DXT1$" EMPTY info dxt1-cube.dds
cmp -s <(tail -c 8 dxt1-cube.dds) <(tail -c 8 strip-dxt1.dds) || fail "the DXT1 strip's blocks changed"
run 1 EMPTY "cube: 'strip-dxt1-small.dds': no DXT1 faces of 2 x 2 can be made" \
  cube --from-strip strip-dxt1-small.dds -o k.dds
[ ! -e k.dds ] || fail "a failed cube left k.dds"

# The colour default reads a file once and makes level 1 straight from the file's pixels; the
# levels are the same, byte for byte, as those made the longer ways. The top level is the
# library's own conversion of the file (as --type linear stores it); the levels below are those
# made from a float copy of the whole top level, as --premultiply of an opaque image makes them
# (its alpha of 1 changes nothing). Each kind of file, and a 16-bit PNG (read the usual way).
$im -size 48x40 -seed 3 plasma:fractal -depth 8 PNG24:plasma.png
$im plasma.png -quality 90 plasma.jpg
$im plasma.png BMP3:plasma.bmp
$im plasma.png -colorspace gray -depth 8 -define png:color-type=0 plasma-grey.png
$im -size 48x40 -seed 3 plasma:fractal -depth 16 PNG48:plasma16.png
for image in plasma.png plasma.jpg plasma.bmp plasma-grey.png plasma16.png; do
  for format in BC1 A8R8G8B8 R5G6B5; do
    case $format in BC1) top=960 ;; A8R8G8B8) top=7680 ;; *) top=3840 ;; esac
    run 0 EMPTY EMPTY convert "$image" -o once.dds --format $format
    run 0 EMPTY EMPTY convert "$image" -o direct.dds --format $format --type linear --mips 1
    run 0 EMPTY EMPTY convert "$image" -o whole.dds --format $format --premultiply
    cmp -s -i 128 -n $top once.dds direct.dds ||
      fail "$image to $format: the top level is not the library's conversion of the file"
    cmp -s once.dds whole.dds || fail "$image to $format: the levels differ from the float top's"
  done
done
# The same with point mips, a colour key's top level, and a cube map's faces.
run 0 EMPTY EMPTY convert plasma.png -o once.dds --format BC3 --mip-filter point
run 0 EMPTY EMPTY convert plasma.png -o whole.dds --format BC3 --mip-filter point --premultiply
cmp -s once.dds whole.dds || fail "point mips: the levels differ from the float top's"
key=$($im plasma.png -format 'FF%[hex:p{5,5}]' info:)
run 0 EMPTY EMPTY convert plasma.png -o once.dds --format A8R8G8B8 --color-key "$key"
run 0 EMPTY EMPTY convert plasma.png -o direct.dds --format A8R8G8B8 --color-key "$key" --type linear --mips 1
cmp -s -i 128 -n 7680 once.dds direct.dds || fail "colour key: the top level is not the library's"
$im plasma.png -crop 40x40+0+0 +repage PNG24:square.png
run 0 EMPTY EMPTY cube square.png square.png square.png square.png square.png square.png -o once.dds --format BC1
run 0 EMPTY EMPTY cube square.png square.png square.png square.png square.png square.png -o whole.dds --format BC1 --premultiply
cmp -s once.dds whole.dds || fail "cube: the levels differ from the float top's"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "uttex: all commands behave"
