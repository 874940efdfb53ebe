#!/bin/bash
# package_consumer_test.sh BUILD_DIR EXAMPLE_DIR WORK_DIR
# Installs the build into WORK_DIR/prefix, builds the example against it with CMake and with
# pkg-config, each against the static and the shared library, and checks the DDS files the
# builds write from a small image; checks that the runtime registers itself in both linkings.
set -euo pipefail
build=$1 example=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

# Nothing of the build tree may leak into the installed package.
if grep -rl -- "$build\|$(dirname "$example")" "$prefix/lib/cmake" "$prefix/lib/pkgconfig"; then
  fail "the installed package names the build or source tree"
fi
[ -f "$prefix/include/ut/ut.h" ] || fail "ut.h not installed"
for file in libut.a libut.so libut.so.0 libut.so.0.1.0; do
  [ -e "$prefix/lib/$file" ] || fail "lib/$file not installed"
done

for linking in static shared; do
  shared=OFF && [ $linking = shared ] && shared=ON
  cmake -S "$example" -B "$work/cmake-$linking" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DUT_SHARED=$shared >/dev/null
  cmake --build "$work/cmake-$linking" >/dev/null
done

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --modversion ut)" = 0.1.0 ] || fail "pkg-config does not find ut 0.1.0"
[ "$(pkg-config --modversion ut-shared)" = 0.1.0 ] ||
  fail "pkg-config does not find ut-shared 0.1.0"
libdir=$(realpath "$(pkg-config --variable=libdir ut-shared)")
for source in "$example/main.cpp" "$(dirname "$0")/runtime_module_check.cpp"; do
  name=$(basename "$source" .cpp)
  # shellcheck disable=SC2046
  c++ -std=c++20 -o "$work/pc-static-$name" "$source" $(pkg-config --cflags --libs ut)
  # shellcheck disable=SC2046
  c++ -std=c++20 -o "$work/pc-shared-$name" "$source" $(pkg-config --cflags --libs ut-shared) \
    -Wl,-rpath,"$libdir"
done

# Each program links what it asked for: the shared library, or none at all.
for program in cmake-static/texture_to_dds pc-static-main; do
  ! ldd "$work/$program" | grep -q libut ||
    fail "$program loads $(ldd "$work/$program" | grep libut)"
done
for program in cmake-shared/texture_to_dds pc-shared-main; do
  # grep reads the whole list (no -q): quitting at the match would leave ldd writing into a
  # closed pipe, which pipefail reports as a failure.
  ldd "$work/$program" | grep "libut.so.0 => $prefix/lib/libut.so.0" >/dev/null ||
    fail "$program does not load the installed libut.so: $(ldd "$work/$program")"
done

# The runtime's module is registered whether it comes from the archive or the shared object.
for linking in static shared; do
  program=$work/pc-$linking-runtime_module_check
  UT_DEBUG_OUTPUT=1 UT_REGISTRY_FILE=$work/no-registry.reg "$program" 2>"$work/stderr" ||
    fail "$program failed: $(cat "$work/stderr")"
  sed -n '1,/^-- muted --$/p' "$work/stderr" | grep "Direct3DCreate9" >/dev/null ||
    fail "$linking: the runtime reported nothing: $(cat "$work/stderr")"
  [ -z "$(sed '1,/^-- muted --$/d' "$work/stderr")" ] ||
    fail "$linking: UtDebugMute did not reach the runtime: $(cat "$work/stderr")"
done

# A 40 x 24 image of red at half opacity: rounded up to 64 x 32 by the default device, 7 levels.
convert-im6.q16 -size 40x24 'xc:rgba(255,0,0,0.5)' "PNG32:$work/in.png"

u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
check_dds() {
  local file=$1
  [ "$(head -c4 "$file")" = "DDS " ] || fail "$file: no DDS magic"
  [ "$(u32 "$file" 12)" = 32 ] || fail "$file: height $(u32 "$file" 12), expected 32"
  [ "$(u32 "$file" 16)" = 64 ] || fail "$file: width $(u32 "$file" 16), expected 64"
  [ "$(u32 "$file" 28)" = 7 ] || fail "$file: $(u32 "$file" 28) levels, expected 7"
  [ "$(dd if="$file" bs=1 skip=84 count=4 2>/dev/null)" = DXT5 ] || fail "$file: not DXT5"
  # 128 header bytes, then 2048 + 512 + 128 + 32 + 16 + 16 + 16 bytes of blocks.
  [ "$(stat -c %s "$file")" = 2896 ] || fail "$file: $(stat -c %s "$file") bytes, expected 2896"
  # ImageMagick reads the top level back as the same red at half opacity.
  local rgba
  rgba=$(convert-im6.q16 "$file" -format '%[fx:round(255*p{9,9}.r)] %[fx:round(255*p{9,9}.g)] %[fx:round(255*p{9,9}.b)] %[fx:round(255*p{9,9}.a)]' info:)
  read -r r g b a <<<"$rgba"
  [ "$r" = 255 ] && [ "$g" = 0 ] && [ "$b" = 0 ] && [ "$a" -ge 126 ] && [ "$a" -le 129 ] ||
    fail "$file: pixel reads back as $rgba, expected 255 0 0 128"
}

programs=("$work/cmake-static/texture_to_dds" "$work/pc-static-main"
  "$work/cmake-shared/texture_to_dds" "$work/pc-shared-main")
for program in "${programs[@]}"; do
  out=$work/$(echo "${program#"$work"/}" | tr / -).dds
  "$program" "$work/in.png" "$out" >"$work/stdout"
  grep -q "64 x 32, 7 levels" "$work/stdout" || fail "$program: unexpected report: $(cat "$work/stdout")"
  check_dds "$out"
  # A missing input is an error, and leaves no file behind.
  if "$program" "$work/missing.png" "$work/missing.dds" 2>"$work/stderr"; then
    fail "$program: a missing input succeeded"
  fi
  grep -q UtCreateTextureFromFileExA "$work/stderr" || fail "$program: no message for a missing input"
  [ ! -e "$work/missing.dds" ] || fail "$program: wrote an output for a missing input"
done
for out in pc-static-main cmake-shared-texture_to_dds pc-shared-main; do
  cmp "$work/cmake-static-texture_to_dds.dds" "$work/$out.dds" || fail "$out wrote another file"
done
echo "package consumer: CMake and pkg-config builds, static and shared, pass"
