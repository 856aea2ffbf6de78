#!/usr/bin/env bash
# Instructions beside the times of bench/README.md: what each benchmark and
# each whole-process measurement executes, counted by callgrind (perf_event
# is not open in the containers the figures come from), so that a figure can
# be checked on any machine and at any load. A count does not depend on the
# load; it moves a little between runs where the work depends on the clock,
# addresses or file names.
#
#   bench/instructions.sh benchmarks [REGEX]
#       every Google Benchmark of scv_bench and scv_gui_bench (or those whose
#       name REGEX finds): instructions of one iteration, and the same-state
#       check (below)
#   bench/instructions.sh processes [startup] [large] [limit] [edges] [first-page] [peers]
#       the processes that bench/startup.sh, bench/large_score.sh,
#       bench/first_page.sh and bench/peers.sh time (all without arguments)
#
# How a benchmark is counted. Callgrind dumps its counts when the benchmark's
# function is entered (BM_...(benchmark::State&)) and when the library's
# ResumeTiming and PauseTiming are entered (the timed loop starts and ends
# with them, and a benchmark that takes work out of the timing calls them
# inside the loop). The counts dumped at PauseTiming are the timed ones: the
# set-up before the loop, the work between PauseTiming and ResumeTiming and
# the library's own bookkeeping are left out; the body of ResumeTiming (a
# clock read, some hundred instructions a stretch) is in. The figure is the
# timed instructions of the run that the benchmark reports, divided by that
# run's iterations from the benchmark's JSON output (the library calls a
# benchmark's function a few times with growing iteration counts and reports
# the last call, or the last R calls for R repetitions; a benchmark's calls
# end where the console reporter is called). Each benchmark runs alone for
# it. MIN_TIME (seconds under callgrind, default 2) sets how many iterations
# that is.
#
# The same-state check: a benchmark must start from the same state whatever
# ran before it. Each program's whole suite also runs in one process, as a
# plain run of the program does (SUITE=0 leaves it out), the benchmarks told
# apart by the console reporter, which is called once a benchmark is done.
# Beside each benchmark's count alone stand its count in the suite and the
# counts of its first call alone and in the suite (one iteration, or its
# fixed count: the library always starts there). A difference beyond
# CHECK_PERCENT (default 2) and CHECK_FLOOR instructions (default 100,000,
# well above the dynamic loader binding a function at its first call) is
# marked: DEPENDS ON WHAT RAN BEFORE where the mean differs, FIRST
# ITERATION DEPENDS ON WHAT RAN BEFORE where only the first does (something
# the process makes once, made inside the timing by whichever benchmark
# comes first).
#
# The other programs a benchmark starts (abc2midi, abcm2ps) are not counted:
# the figures are this program's own.
#
# How a process is counted: callgrind over the whole process, from exec to
# exit (the dynamic loader included), the processes it starts counted each
# on its own line. The first page on screen is counted from exec to the
# moment bench/first_page/first_paint_probe.cpp sees the page's first stave
# line on the display and ends the program; timers that fire before then
# count too, so this figure grows where the start is slow under callgrind.
# `scvtool save`'s writer is also counted on its own for 1,008 staves
# (WriteScoreFile and what it calls).
#
# JOBS (default 4) runs that many callgrind processes at once; KEEP=FOLDER
# keeps the benchmarks' summaries there.
set -euo pipefail

SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${SCORVANE_BUILD_DIR:-$SOURCE_DIR/build}
JOBS=${JOBS:-4}
MIN_TIME=${MIN_TIME:-2}
CHECK_PERCENT=${CHECK_PERCENT:-2}
CHECK_FLOOR=${CHECK_FLOOR:-100000}
SCVTOOL=$BUILD_DIR/tools/scvtool/scvtool
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen

command -v valgrind > /dev/null || { echo "instructions.sh: valgrind is not installed" >&2; exit 1; }

callgrind() { valgrind --tool=callgrind --dump-line=no "$@"; }

# ---------------------------------------------------------------- benchmarks

# Runs PROGRAM under callgrind with the dumps described above into DIR
# (DIR/cg.out.N), the benchmark's JSON output into DIR/run.json. The console
# reporter's ReportRuns, called once a benchmark's runs are all done, marks
# where the next benchmark begins.
run_counted() {
  local dir=$1 program=$2
  shift 2
  mkdir -p "$dir"
  callgrind --callgrind-out-file="$dir/cg.out" \
    --dump-before='*BM_*(benchmark::State&)' \
    --dump-before='benchmark::State::ResumeTiming()' \
    --dump-before='benchmark::State::PauseTiming()' \
    --dump-before='benchmark::ConsoleReporter::ReportRuns(*' \
    "$program" --benchmark_format=console --benchmark_out_format=json --benchmark_out="$dir/run.json" \
    --benchmark_min_time="$MIN_TIME" "$@" > "$dir/stdout" 2> "$dir/stderr" || {
      echo "instructions.sh: $(basename "$program") $* failed under callgrind:" >&2
      tail -5 "$dir/stderr" >&2
      return 1
    }
}

# Reads the dumps and the JSON output of DIR (deleting the dumps) and prints
# one line per benchmark: NAME, timed instructions of an iteration of the
# reported runs, their iterations, timed instructions of the first call and
# its iterations (1, or the benchmark's fixed count).
summarise() {
  python3 - "$1" <<'PY'
import json, os, re, sys
folder = sys.argv[1]
numbered = sorted((int(name.rsplit(".", 1)[1]), name) for name in os.listdir(folder)
                  if re.fullmatch(r"cg\.out\.\d+", name))
groups, calls, timed = [], [], False
for _, name in numbered:
    trigger, cost = "", 0
    with open(os.path.join(folder, name), errors="replace") as dump:
        for line in dump:
            if line.startswith("desc: Trigger:"):
                trigger = line
            elif line.startswith("summary:"):
                cost = int(line.split()[1])
                break
    os.remove(os.path.join(folder, name))
    if timed and calls:
        calls[-1] += cost
    if "PauseTiming" in trigger:
        timed = False
    elif "ResumeTiming" in trigger:
        timed = True
    elif "ReportRuns" in trigger:
        # Called again for the statistics of repetitions: nothing ran since.
        if calls:
            groups.append(calls)
        calls, timed = [], False
    elif "BM_" in trigger:
        calls.append(0)
        timed = False
runs = {}
for run in json.load(open(os.path.join(folder, "run.json")))["benchmarks"]:
    if run.get("run_type", "iteration") == "iteration":
        runs.setdefault(run.get("run_name", run["name"]), []).append(run["iterations"])
if len(groups) != len(runs):
    print(f"# {len(groups)} benchmarks counted, {len(runs)} reported: not matched")
    sys.exit()
for (name, iterations), calls in zip(runs.items(), groups):
    if len(calls) < len(iterations):
        print(f"# {name}: {len(calls)} calls for {len(iterations)} runs")
        continue
    reported = calls[-len(iterations):]
    first_iterations = iterations[0] if len(calls) == len(iterations) else 1
    print(name, sum(reported) / sum(iterations), sum(iterations), calls[0], first_iterations)
PY
}

# One job: "suite PROGRAM" (every benchmark of PROGRAM in one process) or
# "alone PROGRAM NAME" (that benchmark on its own).
count_job() {
  local kind=$1 program=$2 name=${3:-} dir filter
  if [ "$kind" = suite ]; then
    dir="$WORK/suite/$(basename "$program")"
    filter=$REGEX
  else
    dir="$WORK/alone/$(basename "$program")/$(printf '%s' "$name" | tr '/:' '__')"
    filter="^$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
  fi
  run_counted "$dir" "$program" --benchmark_filter="$filter" || return 0
  summarise "$dir" > "$dir/summary"
}
export -f callgrind run_counted summarise count_job
export WORK MIN_TIME

benchmarks() {
  REGEX=${1:-.}
  export REGEX
  local program
  : > "$WORK/jobs"
  : > "$WORK/alone-jobs"
  for program in "$BUILD_DIR/bench/scv_bench" "$BUILD_DIR/bench/scv_gui_bench"; do
    [ -x "$program" ] || { echo "instructions.sh: $program is missing; build the project first" >&2; exit 1; }
    "$program" --benchmark_list_tests --benchmark_filter="$REGEX" 2> /dev/null | sed "s|^|alone $program |" > "$WORK/listed"
    if [ -s "$WORK/listed" ]; then
      [ "${SUITE:-1}" = 0 ] || echo "suite $program" >> "$WORK/jobs"
      cat "$WORK/listed" >> "$WORK/alone-jobs"
    fi
  done
  cat "$WORK/alone-jobs" >> "$WORK/jobs"
  xargs -P "$JOBS" -L 1 bash -c 'count_job "$@"' count_job < "$WORK/jobs"
  [ -n "${KEEP:-}" ] && cp -r "$WORK" "$KEEP"

  python3 - "$WORK" "$CHECK_PERCENT" "$CHECK_FLOOR" <<'PY'
import os, sys
work, limit, floor = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
def read(path):
    rows = {}
    if os.path.exists(path):
        for line in open(path):
            if not line.startswith("#"):
                name, each, iterations, first, first_iterations = line.split()
                rows[name] = (float(each), int(iterations), int(first), int(first_iterations))
    return rows
def figure(n):
    if n >= 1e9:
        return f"{n / 1e9:.3f} G"
    if n >= 1e6:
        return f"{n / 1e6:.3f} M"
    return f"{n:,.0f}"
def change(a, b):
    return 100.0 * (b - a) / a if a else 0.0
for program in ("scv_bench", "scv_gui_bench"):
    suite = read(os.path.join(work, "suite", program, "summary"))
    alone_folder = os.path.join(work, "alone", program)
    alone = {}
    for sub in sorted(os.listdir(alone_folder)) if os.path.isdir(alone_folder) else []:
        alone.update(read(os.path.join(alone_folder, sub, "summary")))
    if suite or alone:
        print(f"{program} (instructions of one iteration; alone, then in the whole suite in one process):")
    for name in list(suite) + [n for n in alone if n not in suite]:
        if name not in alone:
            print(f"  {name}: not counted alone (the run failed)")
            continue
        each, iterations, first, first_iterations = alone[name]
        text = f"  {name}: {figure(each)} ({iterations} iterations)"
        if name in suite:
            s_each, s_iterations, s_first, _ = suite[name]
            text += (f"; in the suite {figure(s_each)} ({change(each, s_each):+.1f}%); "
                     f"first {'iteration' if first_iterations == 1 else f'{first_iterations} iterations'} "
                     f"alone {figure(first)}, in the suite {figure(s_first)} ({change(first, s_first):+.1f}%)")
            if abs(change(each, s_each)) > limit and abs(each - s_each) > floor:
                text += "  DEPENDS ON WHAT RAN BEFORE"
            elif abs(change(first, s_first)) > limit and abs(first - s_first) > floor:
                text += "  FIRST ITERATION DEPENDS ON WHAT RAN BEFORE"
        print(text)
PY
}

# ----------------------------------------------------------------- processes

# Instructions of every process a command line starts, one line each:
# "  WHAT: N M (program)". Shell wrappers are left out. With PREFIX set (a
# command and its arguments before callgrind), callgrind runs under it.
count_processes() {
  local what=$1
  shift
  local dir="$WORK/processes/$BASHPID-$RANDOM"
  mkdir -p "$dir"
  if ! ${PREFIX:-} valgrind --tool=callgrind --dump-line=no --trace-children=yes --callgrind-out-file="$dir/cg.%p" \
    "$@" > "$dir/stdout" 2> "$dir/stderr" && [ -n "${PREFIX:-}" ]; then
    echo "  $what: not counted ($(tail -1 "$dir/stderr"))"
    rm -rf "$dir"
    return 0
  fi
  python3 - "$dir" "$what" <<'PY'
import os, sys
folder, what = sys.argv[1], sys.argv[2]
rows = []
for name in sorted(os.listdir(folder), key=lambda n: (len(n), n)):
    if not name.startswith("cg."):
        continue
    command, cost = "", 0
    for line in open(os.path.join(folder, name), errors="replace"):
        if line.startswith("cmd:"):
            command = line[4:].strip()
        elif line.startswith("summary:"):
            cost = int(line.split()[1])
        elif line.startswith("totals:") and not cost:
            cost = int(line.split()[1])
    program = os.path.basename(command.split()[0]) if command else "?"
    if program in ("sh", "bash", "dash", "ps2pdf", "ps2pdfwr", "dirname"):
        continue
    rows.append((program, cost))
for program, cost in rows:
    print(f"  {what}: {cost / 1e6:,.1f} M ({program})")
if len(rows) > 1:
    print(f"  {what}: {sum(c for _, c in rows) / 1e6:,.1f} M (all {len(rows)} processes)")
if not rows:
    print(f"  {what}: not counted")
PY
  rm -rf "$dir"
}

# The instructions of WriteScoreFile within `scvtool save IN OUT`.
count_writer() {
  local what=$1 in=$2
  callgrind --callgrind-out-file="$WORK/writer.out" --collect-atstart=no \
    --toggle-collect='WriteScoreFile(*' "$SCVTOOL" save "$in" "$WORK/saved.scv" > /dev/null 2>&1
  awk -v w="$what" '/^summary:/ { printf "  %s: %.1f M (WriteScoreFile within scvtool save)\n", w, $2 / 1e6 }' "$WORK/writer.out"
  rm -f "$WORK/writer.out" "$WORK/saved.scv"
}

processes() {
  local want=" ${*:-startup large limit edges first-page peers} "
  local music=$BUILD_DIR/bench/scv_bench_music
  echo "processes (callgrind, whole process from exec):"

  if [[ $want == *" startup "* ]]; then
    # bench/startup.sh
    cp "$SOURCE_DIR/bench/short_tune.abc" "$WORK/tune.abc"
    "$SCVTOOL" abc-import "$WORK/tune.abc" 1 "$WORK/tune.scv" > /dev/null
    echo " bench/startup.sh"
    count_processes "load of the one-stave tune" "$SCVTOOL" load "$WORK/tune.scv"
    count_processes "abc-to-midi, abc-import" "$SCVTOOL" abc-import "$WORK/tune.abc" 1 "$WORK/t.scv"
    count_processes "abc-to-midi, midi" "$SCVTOOL" midi "$WORK/t.scv" "$WORK/t.mid"
    count_processes "abc-to-midi, peer" abc2midi "$WORK/tune.abc" 1 -o "$WORK/p.mid"
  fi

  if [[ $want == *" large "* ]]; then
    # bench/large_score.sh: 21 dense pages, 1,008 staves
    "$music" dense 21 "$WORK/large.scv" "$WORK/large.abc" > /dev/null
    echo " bench/large_score.sh, 1,008 staves"
    count_processes "load" "$SCVTOOL" load "$WORK/large.scv"
    count_processes "save" "$SCVTOOL" save "$WORK/large.scv" "$WORK/large-saved.scv"
    count_writer "save, the writer" "$WORK/large.scv"
    count_processes "first page (render)" "$SCVTOOL" render "$WORK/large.scv" 1 "$WORK/page.png"
    rm -f "$WORK/large-saved.scv"
  fi

  if [[ $want == *" limit "* ]]; then
    # The format's limit: 208 dense pages, 9,984 staves
    "$music" full 208 "$WORK/limit.scv" "$WORK/limit.abc" > /dev/null
    echo " bench/large_score.sh, 9,984 staves (the save's share: save less load)"
    # The two at once: each is several minutes under callgrind.
    count_processes "load" "$SCVTOOL" load "$WORK/limit.scv" > "$WORK/limit-load.txt" &
    count_processes "save" "$SCVTOOL" save "$WORK/limit.scv" "$WORK/limit-saved.scv" > "$WORK/limit-save.txt" &
    wait
    cat "$WORK/limit-load.txt" "$WORK/limit-save.txt"
    rm -f "$WORK/limit.scv" "$WORK/limit.abc" "$WORK/limit-saved.scv"
  fi

  if [[ $want == *" edges "* ]]; then
    # bench/large_score.sh: 10,000 staves of one bar to MIDI, one ABC line
    # of 4 MB imported
    "$music" onebar 1000 "$WORK/staves.scv" "$WORK/staves.abc" > /dev/null
    python3 -c 'import sys; sys.stdout.write("X:1\nT:One long line\nM:4/4\nL:1/8\nK:C\n" + "abcd efga|" * 420000 + "\n")' \
      > "$WORK/line.abc"
    echo " bench/large_score.sh, the format's other edges"
    count_processes "MIDI of 10,000 staves" "$SCVTOOL" midi "$WORK/staves.scv" "$WORK/staves.mid"
    count_processes "import of one ABC line of 4 MB" "$SCVTOOL" abc-import "$WORK/line.abc" 1 "$WORK/line.scv"
    rm -f "$WORK/staves.scv" "$WORK/staves.abc" "$WORK/staves.mid" "$WORK/line.abc" "$WORK/line.scv"
  fi

  if [[ $want == *" first-page "* ]]; then
    # bench/first_page.sh: exec to the first stave line on a display of our own
    command -v Xvfb > /dev/null || { echo "instructions.sh: Xvfb is not installed" >&2; exit 1; }
    local screen=${BENCH_DISPLAY:-:98}
    c++ -O2 -o "$WORK/probe" "$SOURCE_DIR/bench/first_page/first_paint_probe.cpp" -lX11
    Xvfb "$screen" -screen 0 1600x1000x24 -wr -nolisten tcp > /dev/null 2>&1 &
    local xvfb=$!
    sleep 1
    [ -f "$WORK/tune.scv" ] || {
      cp "$SOURCE_DIR/bench/short_tune.abc" "$WORK/tune.abc"
      "$SCVTOOL" abc-import "$WORK/tune.abc" 1 "$WORK/tune.scv" > /dev/null
    }
    [ -f "$WORK/large.scv" ] || "$music" dense 21 "$WORK/large.scv" "$WORK/large.abc" > /dev/null
    echo " bench/first_page.sh (to the first stave line on the display)"
    local name score home="$WORK/home"
    for name in one-stave thousand-staves; do
      score=$WORK/tune.scv
      [ "$name" = thousand-staves ] && score=$WORK/large.scv
      rm -rf "$home"
      mkdir -p "$home/config" "$home/data"
      printf '[User]\nRuns=10\nTutorial=1\n[Options]\nTips=0\n' > "$home/config/Scorvane 6.ini"
      QT_QPA_PLATFORM=xcb DISPLAY=$screen HOME=$home SCORVANE_CONFIG_DIR=$home/config SCORVANE_DATA_DIR=$home/data \
        PROBE_TIMEOUT_MS=600000 PREFIX="$WORK/probe 300" count_processes "$name" "$BUILD_DIR/scorvane" "$score"
    done
    kill "$xvfb" 2> /dev/null || true
  fi

  if [[ $want == *" peers "* ]]; then
    # bench/peers.sh: 20 pages, printed by us and by abcm2ps + ps2pdf
    local pages=${PAGES:-20} name
    echo " bench/peers.sh ($pages pages each; divide by $pages for a page)"
    for name in light dense; do
      "$music" "$name" "$pages" "$WORK/$name.scv" "$WORK/$name.abc" > /dev/null
      count_processes "$name, scorvane print" "$SCVTOOL" print "$WORK/$name.scv" "$WORK/$name.pdf"
      count_processes "$name, abcm2ps" abcm2ps -q "$WORK/$name.abc" -O "$WORK/$name.ps"
      count_processes "$name, ps2pdf" ps2pdf "$WORK/$name.ps" "$WORK/$name-abc.pdf"
    done
  fi
}

case ${1:-} in
  benchmarks) shift; benchmarks "$@" ;;
  processes) shift; processes "$@" ;;
  *) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
