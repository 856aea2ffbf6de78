#!/usr/bin/env bash
# Start-up of the engine commands as whole processes, beside abc2midi on the
# same short tune (one line of four bars), alternating in one run:
#   load         `scvtool load` of the tune as a one-stave score file
#   abc-to-midi  `scvtool abc-import` then `scvtool midi` (two processes)
#                against abc2midi's one
# Prints `NAME: scorvane S ms, abc2midi P ms, ratio R` (medians of ROUNDS
# rounds of RUNS runs each side, hyperfine) and the instructions each side
# took (callgrind, children included, so any machine can check the figure).
set -euo pipefail

SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${SCORVANE_BUILD_DIR:-$SOURCE_DIR/build}
ROUNDS=${ROUNDS:-5}
RUNS=${RUNS:-20}
SCVTOOL=$BUILD_DIR/tools/scvtool/scvtool
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

for program in hyperfine abc2midi valgrind; do
  command -v "$program" > /dev/null || { echo "startup.sh: $program is not installed" >&2; exit 1; }
done

cp "$SOURCE_DIR/bench/short_tune.abc" "$WORK/tune.abc"
"$SCVTOOL" abc-import "$WORK/tune.abc" 1 "$WORK/tune.scv" > /dev/null

ours_load="$SCVTOOL load $WORK/tune.scv"
ours_midi="$SCVTOOL abc-import $WORK/tune.abc 1 $WORK/t.scv && $SCVTOOL midi $WORK/t.scv $WORK/t.mid"
peer="abc2midi $WORK/tune.abc 1 -o $WORK/p.mid"

# The median of every run of one command over the rounds' JSON files.
median() {
  local index=$1
  shift
  python3 - "$index" "$@" <<'PY'
import json, statistics, sys
index = int(sys.argv[1])
times = []
for name in sys.argv[2:]:
    times += json.load(open(name))["results"][index]["times"]
print(f"{statistics.median(times) * 1000:.2f}")
PY
}

# Instructions of a command line, summed over its processes.
instructions() {
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file=/dev/null sh -c "$1" 2>&1 > /dev/null |
    awk '/Collected :/ { n += $NF } END { printf "%.2f M", n / 1e6 }'
}

row() {
  local name=$1 ours=$2 shell=$3
  local files=()
  for ((round = 1; round <= ROUNDS; ++round))
  do
    # Alternating which side goes first; hyperfine subtracts the shell's own
    # start when it runs one.
    local json="$WORK/$name.$round.json"
    if ((round % 2)); then
      hyperfine $shell -w 3 -r "$RUNS" --export-json "$json" "$ours" "$peer" > /dev/null 2>&1
    else
      hyperfine $shell -w 3 -r "$RUNS" --export-json "$json.swapped" "$peer" "$ours" > /dev/null 2>&1
      python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); d["results"].reverse(); json.dump(d, open(sys.argv[2], "w"))' \
        "$json.swapped" "$json"
    fi
    files+=("$json")
  done
  local s p
  s=$(median 0 "${files[@]}")
  p=$(median 1 "${files[@]}")
  printf '%s: scorvane %s ms, abc2midi %s ms, ratio %.2f (instructions: %s against %s)\n' "$name" "$s" "$p" \
    "$(echo "$s / $p" | bc -l)" "$(instructions "$ours")" "$(instructions "$peer")"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
row load "$ours_load" -N
row abc-to-midi "$ours_midi" ""
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
