#!/bin/bash
# uttex_vs_imagemagick.sh UTTEX [WORK_DIR]: uttex against ImageMagick 6 on the same jobs, run by
# hand (not part of ctest):
#   bash bench/uttex/uttex_vs_imagemagick.sh build/default/tools/uttex/uttex /tmp/uttex-bench
#
# 1. DXT1: 24 photo-like 768 x 512 PNGs (ImageMagick plasma, fixed seeds, slightly blurred)
#    to DXT1 DDS files with the full mip chain, one worker per core, against `mogrify -format
#    dds -define dds:compression=dxt1` (ImageMagick's own threads): uttex with the library's
#    default filter (triangle with dithering), and without dithering (--filter triangle); also
#    with the mip levels made from the values as stored (--type linear) rather than in linear
#    light, with --threads 1, and with --mips 1: ImageMagick 6 writes one level for sides that
#    are not powers of two, whatever dds:mipmaps says, so its job is the --mips 1 one.
# 2. Quality of those files: PSNR of R, G and B together against the PNG, from `uttex compare`
#    (PSNR = 10 log10(1 / RMSE^2), RMSE over the three channels), mean and range over the 24
#    files, with and without dithering.
# 3. info: `uttex info` on 100 PNGs against `identify` on them.
#
# Timing: whole processes, wall clock, RUNS (default 7) counted runs after one warm-up, the two
# commands in turn (A B A B ...), so a drift of the machine's speed falls on both; printed: the
# median with the minimum and maximum of each command's time and of the ratio A/B pair by pair.
# The machine may be shared: read the spread beside the median.
set -euo pipefail
uttex=$(realpath "$1")
work=${2:-/tmp/uttex-bench}
runs=${RUNS:-7}
mkdir -p "$work" && cd "$work"

# The inputs, made once.
if [ ! -f photos/p24.png ]; then
  mkdir -p photos info
  for i in $(seq 1 24); do
    convert-im6.q16 -size 768x512 -seed "$i" plasma:fractal -blur 0x1 -depth 8 PNG24:"photos/p$i.png"
  done
  for i in $(seq 1 100); do
    convert-im6.q16 -size 256x192 -seed "$((100 + i))" plasma:fractal -depth 8 PNG24:"info/i$i.png"
  done
fi

now() { date +%s.%N; }
# seconds COMMAND...: the wall time of one run, output thrown away.
seconds() {
  local start
  start=$(now)
  "$@" >/dev/null 2>&1 || true
  awk -v a="$(now)" -v b="$start" 'BEGIN { printf "%.4f\n", a - b }'
}
# stats: median (min .. max) of the numbers on stdin.
stats() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f (%.3f .. %.3f)", m, v[1], v[NR] }'
}
# pair NAME "A" "B": A and B in turn, `runs` times after a warm-up of each.
pair() {
  local name=$1 a=$2 b=$3 ta tb
  : >a.times && : >b.times && : >ratio.times
  eval "$a" >/dev/null 2>&1 || true
  eval "$b" >/dev/null 2>&1 || true
  for _ in $(seq "$runs"); do
    ta=$(seconds eval "$a")
    tb=$(seconds eval "$b")
    echo "$ta" >>a.times && echo "$tb" >>b.times && awk -v a="$ta" -v b="$tb" 'BEGIN { print a / b }' >>ratio.times
  done
  printf '%s\n  A %s s: %s\n  B %s s: %s\n  A/B: %s\n' "$name" "$(stats <a.times)" "$a" \
    "$(stats <b.times)" "$b" "$(stats <ratio.times)"
}

echo "$runs runs each; $(nproc) processors; load: $(cut -d' ' -f1-3 /proc/loadavg)"
outs="out-ut out-plain out-plain-linear out-plain1 out-plain-mips1 out-im"
# shellcheck disable=SC2086
rm -rf $outs && mkdir -p $outs
im="mogrify-im6.q16 -path out-im -format dds -define dds:compression=dxt1 photos/*.png"
convert="'$uttex' convert photos/*.png --format DXT1 --quiet"
pair "DXT1, full chain, uttex (default filter: triangle, dithered) vs ImageMagick" \
  "$convert --out-dir out-ut" "$im"
pair "DXT1, full chain, uttex --filter triangle (no dithering) vs ImageMagick" \
  "$convert --out-dir out-plain --filter triangle" "$im"
pair "DXT1, full chain, uttex --filter triangle --type linear (mips as stored) vs ImageMagick" \
  "$convert --out-dir out-plain-linear --filter triangle --type linear" "$im"
pair "DXT1, full chain, uttex --filter triangle --threads 1 vs ImageMagick" \
  "$convert --out-dir out-plain1 --filter triangle --threads 1" "$im"
pair "DXT1, one level (ImageMagick's job), uttex --filter triangle --mips 1 vs ImageMagick" \
  "$convert --out-dir out-plain-mips1 --filter triangle --mips 1" "$im"
pair "info on 100 PNGs, uttex vs identify" "'$uttex' info info/*.png" "identify-im6.q16 info/*.png"

# PSNR of R, G, B together, per file: from the R, G and B RMSE rows of uttex compare.
psnr() {
  for i in $(seq 1 24); do
    "$uttex" compare "photos/p$i.png" "$1/p$i.dds" |
      awk '$1 ~ /^[RGB]$/ { s += $2 * $2 } END { printf "%.4f\n", 10 * log(1 / (s / 3)) / log(10) }'
  done
}
mean() { awk '{ s += $1; if (NR == 1 || $1 < lo) lo = $1; if (NR == 1 || $1 > hi) hi = $1 }
  END { printf "%.2f dB (%.2f .. %.2f)", s / NR, lo, hi }'; }
psnr out-ut >dither.psnr && psnr out-plain >plain.psnr && psnr out-im >im.psnr
echo "PSNR of R, G, B against the PNG, mean (range) over 24 files"
echo "  uttex DXT1, dithered (default):         $(mean <dither.psnr)"
echo "  uttex DXT1, --filter triangle (plain):  $(mean <plain.psnr)"
echo "  ImageMagick DXT1:                       $(mean <im.psnr)"
echo "  per file, dithered - plain: $(paste dither.psnr plain.psnr | awk '{ print $1 - $2 }' | stats) dB"
echo "  per file, plain - ImageMagick: $(paste plain.psnr im.psnr | awk '{ print $1 - $2 }' | stats) dB"
levels() { "$uttex" info "$1" | awk 'NR == 2 { print $7 }'; }
echo "  levels: uttex $(levels out-ut/p1.dds), ImageMagick $(levels out-im/p1.dds)"
