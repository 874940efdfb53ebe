#!/bin/bash
# uttex_batch_test.sh UTTEX WORK_DIR: batches of uttex convert on several workers: the same
# files and messages whatever the number of workers, past files that fail; the progress line
# only on a terminal and never with --quiet.
set -uo pipefail
uttex=$1 work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
im=convert-im6.q16
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Photo-like images of several sizes (odd ones too, so the mip chains differ), two of them
# JPEG (whose decoder asks the processor's features), and three files that fail in the middle
# of the batch: not an image, a cut-off PNG, and one that is missing.
inputs=()
for i in 1 2 3 4 5 6 7 8; do
  file=p$i.png && [ $((i % 4)) = 3 ] && file=p$i.jpg
  $im -size $((24 + 8 * i))x$((16 + 4 * i)) -seed "$i" plasma:fractal -depth 8 "$file"
  inputs+=("$file")
  case $i in
    2) echo "not an image" >bad.png && inputs+=(bad.png) ;;
    4) head -c 100 p1.png >cut.png && inputs+=(cut.png) ;;
    6) inputs+=(missing.png) ;;
  esac
done

# convert_batch THREADS DIR [OPTIONS...]: the batch into DIR; stderr into DIR.err.
convert_batch() {
  local threads=$1 dir=$2
  shift 2
  rm -rf "$dir" && mkdir "$dir"
  "$uttex" convert "${inputs[@]}" --out-dir "$dir" --threads "$threads" "$@" 2>"$dir.err"
}

for case in "dxt1:--format DXT1" "keep:" "r5g6b5:--format R5G6B5 --mips 3 --dither"; do
  name=${case%%:*} options=${case#*:}
  # shellcheck disable=SC2086
  convert_batch 1 "$name-1" $options
  rc=$?
  [ "$rc" = 1 ] || fail "$name: a batch with failed files exits with $rc"
  [ "$(ls "$name-1" | wc -l)" = 8 ] || fail "$name: one worker wrote $(ls "$name-1")"
  for threads in 2 3 16; do
    # shellcheck disable=SC2086
    convert_batch "$threads" "$name-$threads" $options
    rc=$?
    [ "$rc" = 1 ] || fail "$name, $threads workers: exit code $rc"
    diff -r "$name-1" "$name-$threads" >/dev/null ||
      fail "$name: $threads workers wrote other files: $(diff -rq "$name-1" "$name-$threads")"
    cmp -s "$name-1.err" "$name-$threads.err" ||
      fail "$name: $threads workers said other things than one: $(cat "$name-$threads.err")"
  done
done

# The messages: one per failed file, in input order, then the summary; no progress line, as
# stderr is not a terminal here.
cat >expected <<'TEXT'
uttex convert: cannot read 'bad.png' as an image (UTERR_INVALIDDATA)
uttex convert: cannot read 'cut.png' as an image (UTERR_INVALIDDATA)
uttex convert: cannot read 'missing.png' as an image (UTERR_INVALIDDATA)
uttex convert: 8 of 11 files converted, 3 failed
TEXT
diff -u expected dxt1-2.err || fail "the messages of a batch"
# Each output is what converting its file alone makes.
"$uttex" convert p5.png -o alone.dds --format DXT1 || fail "converting p5.png alone"
cmp -s alone.dds dxt1-2/p5.dds || fail "p5.png converted in a batch differs from alone"
"$uttex" info dxt1-2/p8.dds >stdout
grep -Eq ' 88 +48 +1 +7 +DXT1$' stdout || fail "dxt1-2/p8.dds: $(cat stdout)"

# --quiet: nothing at all when every file converts; failures and the summary still said.
good=(p1.png p2.png p3.jpg)
mkdir quiet
"$uttex" convert "${good[@]}" --out-dir quiet --quiet 2>quiet.err
[ $? = 0 ] && [ ! -s quiet.err ] || fail "--quiet on a good batch said: $(cat quiet.err)"
"$uttex" convert "${good[@]}" --out-dir quiet 2>loud.err
grep -qx "uttex convert: 3 of 3 files converted, 0 failed" loud.err ||
  fail "summary: $(cat loud.err)"
convert_batch 2 quiet-failed --quiet
diff -u expected quiet-failed.err || fail "--quiet with failed files"

# The command line.
for bad in 0 257 x -1 ""; do
  "$uttex" convert p1.png --out-dir quiet --threads "$bad" 2>err
  rc=$?
  expected="bad value '$bad' for --threads (expected a count of workers from 1 to 256)"
  [ "$rc" = 2 ] && grep -qF "$expected" err ||
    fail "--threads '$bad': exit code $rc, $(cat err)"
done

# On a terminal a progress line is kept up to date on stderr, rewritten in place and cleared
# before the messages and the summary; --quiet has none. (script gives the tool a terminal.)
on_terminal() { script -qec "$*" /dev/null | tr -d '\n'; }
if ! script -qec true /dev/null >/dev/null 2>&1; then
  fail "script can't open a pseudo-terminal"
else
  mkdir tty
  text=$(on_terminal "'$uttex' convert p1.png bad.png p2.png p3.jpg --out-dir tty --threads 1")
  progress=$'\r\e[K'
  for n in 1 2 3; do
    # (at the start of a line: after the clearing, or after a message)
    line="uttex convert: $n of 4 files done"
    [[ "$text" == *"$progress$line"* || "$text" == *$'\r'"$line"* ]] ||
      fail "no progress line $n: $(printf %q "$text")"
  done
  [[ "$text" == *"2 of 4 files done, 1 failed"* ]] || fail "the progress line counts no failure"
  [[ "$text" == *"${progress}uttex convert: cannot read 'bad.png'"* ]] ||
    fail "the progress line is not cleared before a message: $(printf %q "$text")"
  [[ "$text" == *"${progress}uttex convert: 3 of 4 files converted, 1 failed"$'\r' ]] ||
    fail "the progress line is not cleared before the summary: $(printf %q "$text")"
  [[ "$text" != *"4 of 4 files done"* ]] || fail "the finished progress line stays"
  text=$(on_terminal "'$uttex' convert p1.png bad.png p2.png --out-dir tty --threads 2 --quiet")
  [[ "$text" != *$'\e'* && "$text" != *"files done"* ]] ||
    fail "--quiet shows progress: $(printf %q "$text")"
  summary="uttex convert: 2 of 3 files converted, 1 failed"
  [[ "$text" == "uttex convert: cannot read 'bad.png'"*"$summary"$'\r' ]] ||
    fail "--quiet on a terminal: $(printf %q "$text")"
  # One file has no progress to show.
  text=$(on_terminal "'$uttex' convert p1.png -o tty/one.dds")
  [ -z "$text" ] || fail "a single file shows: $(printf %q "$text")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "uttex: batches behave"
