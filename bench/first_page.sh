#!/usr/bin/env bash
# The program's first page on screen, measured from outside: the time from
# starting `scorvane SCORE` to the first stave line on the X display
# (bench/first_page/first_paint_probe.cpp), on a display of its own (Xvfb, 1600 x 1000,
# no window manager), in a fresh settings folder that has seen the program
# run before (no first-run box, no tip). Two scores: a one-stave tune and
# bench/large_score.sh's 21 dense pages (1,008 staves). With BEFORE=<another
# scorvane>, that program runs in turn with this one on the same scores.
# Prints `NAME: scorvane S ms[, before B ms, ratio R]` (medians of ROUNDS)
# and the shared libraries each program loads at start.
set -euo pipefail

SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${SCORVANE_BUILD_DIR:-$SOURCE_DIR/build}
ROUNDS=${ROUNDS:-5}
SCREEN=${BENCH_DISPLAY:-:99}
PROGRAM=$BUILD_DIR/scorvane
BEFORE=${BEFORE:-}
WORK=$(mktemp -d)
XVFB=""
cleanup() {
  [ -n "$XVFB" ] && kill "$XVFB" 2> /dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

c++ -O2 -o "$WORK/probe" "$SOURCE_DIR/bench/first_page/first_paint_probe.cpp" -lX11
Xvfb "$SCREEN" -screen 0 1600x1000x24 -wr -nolisten tcp > /dev/null 2>&1 &
XVFB=$!
sleep 1
export DISPLAY=$SCREEN

cp "$SOURCE_DIR/bench/short_tune.abc" "$WORK/tune.abc"
"$BUILD_DIR/tools/scvtool/scvtool" abc-import "$WORK/tune.abc" 1 "$WORK/one-stave.scv" > /dev/null
"$BUILD_DIR/bench/scv_bench_music" dense 21 "$WORK/thousand-staves.scv" "$WORK/large.abc" > /dev/null

# One start, in a settings folder made afresh each time.
first_paint() {
  local program=$1 score=$2 home="$WORK/home"
  rm -rf "$home"
  mkdir -p "$home/config" "$home/data"
  printf '[User]\nRuns=10\nTutorial=1\n[Options]\nTips=0\n' > "$home/config/Scorvane 6.ini"
  HOME=$home SCORVANE_CONFIG_DIR=$home/config SCORVANE_DATA_DIR=$home/data "$WORK/probe" 300 "$program" "$score"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for name in one-stave thousand-staves; do
  : > "$WORK/ours" ; : > "$WORK/before"
  for ((round = 1; round <= ROUNDS; ++round))
  do
    first_paint "$PROGRAM" "$WORK/$name.scv" >> "$WORK/ours"
    if [ -n "$BEFORE" ]; then
      first_paint "$BEFORE" "$WORK/$name.scv" >> "$WORK/before"
    fi
  done
  ours=$(median < "$WORK/ours")
  if [ -n "$BEFORE" ]; then
    before=$(median < "$WORK/before")
    printf '%s: scorvane %s ms, before %s ms, ratio %.2f\n' "$name" "$ours" "$before" "$(echo "$ours / $before" | bc -l)"
  else
    printf '%s: scorvane %s ms\n' "$name" "$ours"
  fi
done
libraries="shared libraries at start (ldd): scorvane $(ldd "$PROGRAM" | wc -l)"
if [ -n "$BEFORE" ]; then
  libraries+=", before $(ldd "$BEFORE" | wc -l)"
fi
echo "$libraries"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
