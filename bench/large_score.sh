#!/usr/bin/env bash
# A 1,000-stave score as a whole process meets it: scv_bench_music writes
# 21 dense pages (1,008 staves of 193 objects, 194,000 objects, 16 MB), then
# `scvtool load` reads it and `scvtool render` reads it and draws page 1 as
# the score window shows it. Prints the median of ROUNDS runs of each, with
# the peak resident memory.
set -euo pipefail

SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${SCORVANE_BUILD_DIR:-$SOURCE_DIR/build}
ROUNDS=${ROUNDS:-5}
SCVTOOL=$BUILD_DIR/tools/scvtool/scvtool
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen

"$BUILD_DIR/bench/scv_bench_music" dense 21 "$WORK/large.scv" "$WORK/large.abc"

measure() {
  local what=$1
  shift
  : > "$WORK/times"
  for ((round = 1; round <= ROUNDS; ++round))
  do
    /usr/bin/time -f "%e %M" -o "$WORK/one" "$@" > /dev/null 2>&1
    cat "$WORK/one" >> "$WORK/times"
  done
  sort -g "$WORK/times" | awk -v w="$what" '{ t[NR] = $1; m[NR] = $2 } END {
    i = int((NR + 1) / 2); printf "%s: %.2f s (median of %d), peak %.0f MB\n", w, t[i], NR, m[i] / 1024 }'
}

measure "load, whole process" "$SCVTOOL" load "$WORK/large.scv"
measure "first page on screen, whole process" "$SCVTOOL" render "$WORK/large.scv" 1 "$WORK/page.png"
