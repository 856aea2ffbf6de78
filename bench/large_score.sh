#!/usr/bin/env bash
# A large score as a whole process meets it. scv_bench_music writes 21 dense
# pages (1,008 staves of 193 objects, 194,000 objects, 16 MB) and, unless
# LIMIT=0, the format's limit in whole pages (`full 208`: 9,984 staves of
# 243 objects, 2.43 M objects); then, for each:
#   load        `scvtool load` reads it
#   save        `scvtool save` reads it and writes it through the program's
#               save; the save's own CPU is this less the load's
#   first page  `scvtool render` reads it and draws page 1 as the score
#               window shows it (the 1,008 staves only)
# and, unless EDGES=0, the two other edges of the format:
#   MIDI        `scvtool midi` of 10,000 staves of one bar
#               (`scv_bench_music onebar 1000`), the most a score holds
#   ABC line    `scvtool abc-import` of a tune of one music line of 4 MB
#               (420,000 bars of eight quavers), beside the short tune
# Prints the median of ROUNDS runs of each: wall time, CPU time (user +
# sys) and peak resident memory. bench/instructions.sh counts the same
# processes' instructions.
set -euo pipefail

SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${SCORVANE_BUILD_DIR:-$SOURCE_DIR/build}
ROUNDS=${ROUNDS:-5}
LIMIT=${LIMIT:-1}
EDGES=${EDGES:-1}
SCVTOOL=$BUILD_DIR/tools/scvtool/scvtool
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen

# Runs a command ROUNDS times; prints "WALL CPU PEAK_KB" medians.
measure() {
  : > "$WORK/times"
  for ((round = 1; round <= ROUNDS; ++round))
  do
    /usr/bin/time -f "%e %U %S %M" -o "$WORK/one" "$@" > /dev/null 2>&1
    cat "$WORK/one" >> "$WORK/times"
  done
  awk '{ print $1, $2 + $3, $4 }' "$WORK/times" | python3 -c '
import statistics, sys
rows = [list(map(float, line.split())) for line in sys.stdin]
print(*(statistics.median(column) for column in zip(*rows)))'
}

# A tune of one music line of 4 MB: 420,000 bars of eight quavers.
long_abc_line() {
  python3 -c 'import sys; sys.stdout.write("X:1\nT:One long line\nM:4/4\nL:1/8\nK:C\n" + "abcd efga|" * 420000 + "\n")' > "$1"
}

report() {
  local what=$1 wall=$2 cpu=$3 peak=$4
  awk -v w="$what" -v t="$wall" -v c="$cpu" -v m="$peak" -v n="$ROUNDS" 'BEGIN {
    printf "%s: %.3f s wall, %.3f s CPU (medians of %d), peak %.0f MB\n", w, t, c, n, m / 1024 }'
}

score() {
  local name=$1 file=$2
  read -r load_wall load_cpu load_peak < <(measure "$SCVTOOL" load "$file")
  report "$name, load" "$load_wall" "$load_cpu" "$load_peak"
  read -r save_wall save_cpu save_peak < <(measure "$SCVTOOL" save "$file" "$WORK/saved.scv")
  report "$name, load and save" "$save_wall" "$save_cpu" "$save_peak"
  awk -v w="$name" -v a="$save_cpu" -v b="$load_cpu" 'BEGIN {
    printf "%s, the save alone: %.3f s CPU (load and save less load)\n", w, a - b }'
  rm -f "$WORK/saved.scv"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$BUILD_DIR/bench/scv_bench_music" dense 21 "$WORK/large.scv" "$WORK/large.abc" > /dev/null
score "1,008 staves" "$WORK/large.scv"
read -r wall cpu peak < <(measure "$SCVTOOL" render "$WORK/large.scv" 1 "$WORK/page.png")
report "1,008 staves, first page on screen" "$wall" "$cpu" "$peak"
if [ "$LIMIT" != 0 ]; then
  "$BUILD_DIR/bench/scv_bench_music" full 208 "$WORK/limit.scv" "$WORK/limit.abc" > /dev/null
  score "9,984 staves" "$WORK/limit.scv"
fi
if [ "$EDGES" != 0 ]; then
  "$BUILD_DIR/bench/scv_bench_music" onebar 1000 "$WORK/staves.scv" "$WORK/staves.abc" > /dev/null
  read -r wall cpu peak < <(measure "$SCVTOOL" midi "$WORK/staves.scv" "$WORK/staves.mid")
  report "10,000 staves of one bar, MIDI" "$wall" "$cpu" "$peak"
  long_abc_line "$WORK/line.abc"
  read -r wall cpu peak < <(measure "$SCVTOOL" abc-import "$WORK/line.abc" 1 "$WORK/line.scv")
  report "one ABC line of 4 MB, import" "$wall" "$cpu" "$peak"
  read -r wall cpu peak < <(measure "$SCVTOOL" abc-import "$SOURCE_DIR/bench/short_tune.abc" 1 "$WORK/tune.scv")
  report "the short tune, import" "$wall" "$cpu" "$peak"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
