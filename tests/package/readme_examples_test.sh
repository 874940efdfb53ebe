#!/bin/bash
# readme_examples_test.sh SOURCE_DIR BUILD_DIR WORK_DIR
# Runs the shell blocks of the README's "Using the library" and "Using uttex" sections as they
# stand, with HOME in WORK_DIR and the README's build/default replaced by BUILD_DIR.
set -euo pipefail
source_dir=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work/home" "$work/uttex"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The shell block of the README section headed $1.
block() {
  awk -v heading="## $1" '
    $0 == heading { inside = 1; next }
    inside && /^## / { exit }
    inside && /^```sh$/ { code = 1; next }
    inside && /^```$/ { code = 0; next }
    inside && code { print }
  ' "$source_dir/README.md"
}

library=$(block "Using the library")
uttex=$(block "Using uttex")
[ -n "$library" ] && [ -n "$uttex" ] || fail "the README has no examples to run"

export HOME=$work/home
(cd "$source_dir" && set -x && eval "${library//build\/default/$build}") || fail "Using the library"
[ -s "$HOME/mud.dds" ] && [ "$(head -c4 "$HOME/mud.dds")" = "DDS " ] || fail "no mud.dds"
[ -x "$HOME/texture_to_dds" ] || fail "the pkg-config build made no program"
cmp -s "$HOME/mud.dds" "$HOME/mud-shared.dds" || fail "the shared build wrote another mud.dds"

# uttex as installed by the steps above, on the demo's picture.
export PATH=$HOME/.local/bin:$PATH
[ "$(command -v uttex)" = "$HOME/.local/bin/uttex" ] || fail "uttex is not installed"
cp "$source_dir/demo/assets/mud.jpg" "$work/uttex/"
(cd "$work/uttex" && set -x && eval "$uttex") >"$work/uttex.out" || fail "Using uttex"
grep -Eq '^mud.jpg +JPG +texture ' "$work/uttex.out" || fail "uttex info printed no row"
grep -q '"format": "DXT1"' "$work/uttex.out" || fail "uttex info --json printed no DXT1"
grep -Eq '^RGBA +[0-9.]+ +[0-9.]+$' "$work/uttex.out" || fail "uttex compare printed no result"
[ -s "$work/uttex/mud-dxt1.png" ] || fail "no mud-dxt1.png"
[ "$(head -c4 "$work/uttex/textures/mud.dds")" = "DDS " ] || fail "the batch wrote no textures/mud.dds"
[ "$(head -c4 "$work/uttex/mud-data.dds")" = "DDS " ] || fail "no mud-data.dds"
echo "README examples: pass"
