#!/usr/bin/env bash
# The reliability checks:
#   0. each test program of the tests' build (build/) runs all its tests in
#      one process, in an order shuffled with a fixed seed: a test that leans
#      on what another left behind, or is upset by it, fails here, and fails
#      again the same way (the tests run each in a process of their own);
#      they run beside the fuzz build;
#   1. every file reader's libFuzzer program, and those of the whole ABC
#      import and of opening and printing a score file (clang, build-fuzz/),
#      runs over its seeds in tests/fuzz/<name>/ and then fuzzes for a while;
#      the text reader's (score_text) loads each input whole, changes half
#      of them as damaged and hand-edited files are changed, and fails on
#      an object lost at load without a word;
#   2. the fuzzer of user actions (tests/actions/, in build/): a fixed
#      number of random sequences of keys, clicks and menu commands from a
#      fixed seed, played on the score window offscreen over every start
#      score, the program's rules checked after each action and the
#      agreement of the outputs at the end of each sequence (the longer runs
#      of scripts/action_fuzz.sh find the disagreements still left: about
#      one sequence in thirty ends in one); a hang is an
#      action that has not returned within the budget; every fault is
#      counted by its kind, the first of each kind shrunk and printed as the
#      keys and clicks that replay it;
#   3. the engine test programs, built under AddressSanitizer,
#      UndefinedBehaviorSanitizer and LeakSanitizer in the fuzz programs'
#      build (clang, build-fuzz/: the libraries, the larger part, are built
#      once for both), run with no report allowed, each program shuffled
#      with the next seed;
#      among them the tests that kill saves and
#      settings writes and the one that plants links where play writes.
#      With SCORVANE_SANITIZE_GUI=1 the offscreen GUI tests too (among them
#      every bad input opened through File > Open), each in a process of its
#      own as in the tests: about 17 minutes more on two cores, so CI leaves
#      them out.
# The build treats a warning in our own code as an error, as the tests do.
# A crash, hang, leak or sanitizer report fails the run. Each figure is
# printed (the runs of each fuzz program, the killed saves and settings writes).
#
#   SCORVANE_FUZZ_SECONDS  fuzzing time of each program (30)
#   SCORVANE_KILL_TRIALS   saves and settings writes killed (300 each)
#   SCORVANE_JOBS          builds, fuzz programs and test programs at once (nproc)
#   SCORVANE_SANITIZE_GUI  1 adds the GUI tests to the sanitized run (0)
#   SCORVANE_SHUFFLE_SEED  the shuffled run's seed (1; the sanitized run takes
#                          the next one)
#   SCORVANE_ACTION_SEED   the action fuzzer's seed (1: with the start scores of
#                          today, its 60 sequences find a hang and a broken
#                          Undo of beams that were mended, each put back)
#   SCORVANE_ACTION_SEQUENCES  its sequences, of 150 actions each (60;
#                          scripts/action_fuzz.sh runs it longer with any seed)
#   SCORVANE_ACTION_BUDGET seconds an action may take before it counts as a
#                          hang (30: the run's only limit on the clock)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# libFuzzer and clang's sanitizer runtimes.
PACKAGES+=(clang libclang-rt-dev)
phase_start "Installing the packages the checks need"
install_missing_packages
phase_end

FUZZ_SECONDS=${SCORVANE_FUZZ_SECONDS:-30}
export SCORVANE_KILL_TRIALS=${SCORVANE_KILL_TRIALS:-300}
JOBS=${SCORVANE_JOBS:-$(nproc)}
FUZZ_DIR=$SOURCE_DIR/build-fuzz
SANITIZE_DIR=$FUZZ_DIR
ENGINE_TESTS=(platform_tests model_tests files_tests layout_tests render_tests window_tests playback_tests interchange_tests)
GUI_TESTS=gui_tests
SANITIZE_GUI=${SCORVANE_SANITIZE_GUI:-0}
SHUFFLE_SEED=${SCORVANE_SHUFFLE_SEED:-1}
ACTION_SEED=${SCORVANE_ACTION_SEED:-1}
ACTION_SEQUENCES=${SCORVANE_ACTION_SEQUENCES:-60}
ACTION_BUDGET=${SCORVANE_ACTION_BUDGET:-30}

export CCACHE_BASEDIR="$SOURCE_DIR" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
# Keyed on the compiler's dependency file, as in the tests' build.
export CCACHE_DEPEND=1
# A small quarantine lets freed memory be used again soon: far fewer page
# faults for programs that allocate whole staves on every run.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:quarantine_size_mb=16
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=exitcode=23

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAILED: $*"; }
# Called before a phase starts a background job: waits until fewer than
# JOBS of the phase's jobs run. A phase sets running=0 before its first.
wait_for_slot() {
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  running=$((running + 1))
}

# --- Each test program shuffled in one process ----------------------------
# The tests' build as the test command leaves it (built here when it is not);
# the programs run in their folder, as ctest runs them, the GUI tests
# offscreen, and with the killed saves at their own number.
SCORVANE_CMAKE_OPTIONS=(-DSCORVANE_WERROR=ON)
phase_start "Building the test programs in $BUILD_DIR"
# The action fuzzer checks the agreement of the outputs with the agreement
# test's program, run beside it.
build_project --target "$GUI_TESTS" "${ENGINE_TESTS[@]}" action_tests agree_tests
phase_end

# They run beside the fuzz build: the GUI tests' program, the longest,
# spends most of its time waiting (for timers, child programs, music played
# at its pace), which leaves the processors to the compiler. Each program
# leaves its exit status beside its log, and all of them their processor
# time; the results are read after the build. (Their processor time counts
# in the phase in which the last of them ends.)
shuffle_logs=$BUILD_DIR/logs/shuffled
mkdir -p "$shuffle_logs"
rm -f "$shuffle_logs"/*.status "$shuffle_logs/processor"
# The GUI tests take longest: they start first.
shuffled=("$GUI_TESTS" "${ENGINE_TESTS[@]}")
run_shuffled() {
  local t
  running=0
  for t in "${shuffled[@]}"; do
    wait_for_slot
    (
      status=0
      (cd "$BUILD_DIR/tests" && env -u SCORVANE_KILL_TRIALS QT_QPA_PLATFORM=offscreen timeout 1800 \
        "./$t" --gtest_shuffle --gtest_random_seed="$SHUFFLE_SEED" --gtest_brief=1 >"$shuffle_logs/$t.log" 2>&1) ||
        status=$?
      echo "$status" >"$shuffle_logs/$t.status"
    ) &
  done
  wait
  children_cpu
  echo "$(((phase_cpu_now + 50) / 100))" >"$shuffle_logs/processor"
}
shuffle_began=$(date +%s)
echo
echo "== Each test program shuffled in one process (seed $SHUFFLE_SEED) starts, beside the fuzz build"
run_shuffled &
shuffle_runner=$!

# --- Fuzzing ---------------------------------------------------------------
# One clang build under the sanitizers gives the fuzz programs and the
# sanitized tests. It optimises lightly and keeps line tables only: it
# compiles about twice as fast, which is most of the checks' time on a small
# machine. The benchmarks are left out (no check runs them).
phase_start "Building the fuzz programs (clang, under the sanitizers) in $FUZZ_DIR"
CC=clang CXX=clang++ cmake -S "$SOURCE_DIR" -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DSCORVANE_FUZZ=ON -DSCORVANE_SANITIZE=ON -DSCORVANE_TESTS=ON -DSCORVANE_BENCH=OFF -DSCORVANE_WERROR=ON >/dev/null
cmake --build "$FUZZ_DIR" -j"$JOBS" --target fuzz_targets
phase_end

phase_start "Running each test program shuffled in one process (seed $SHUFFLE_SEED): the rest after the build"
wait "$shuffle_runner" || true
for t in "${shuffled[@]}"; do
  log=$shuffle_logs/$t.log
  if [ "$(cat "$shuffle_logs/$t.status" 2>/dev/null)" = 0 ]; then
    pass
    echo "shuffled $t: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran.*' "$log" | head -1)"
  else
    fail "shuffled $t (seed $SHUFFLE_SEED; log in $log)"
    grep -n -B2 -A20 "Failure\|FAILED" "$log" | head -60
  fi
done
echo "   (the shuffled programs took $(($(date +%s) - shuffle_began)) s from their start;" \
  "processor $(cat "$shuffle_logs/processor" 2>/dev/null || echo ?) s)"
phase_end

# One fuzz program: its seeds once, then fuzzing into a scratch corpus that
# starts from the seeds. What it finds is left in build-fuzz/findings/ to be
# added to the seeds once mended.
fuzz_one() {
  local name=$1 program=$FUZZ_DIR/tests/fuzz/fuzz_$1
  local seeds=$SOURCE_DIR/tests/fuzz/$name corpus=$FUZZ_DIR/corpus/$name log=$FUZZ_DIR/logs/$name
  mkdir -p "$corpus" "$FUZZ_DIR/findings" "$FUZZ_DIR/logs"
  local common=(-timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1
    "-artifact_prefix=$FUZZ_DIR/findings/$name-")
  if ! "$program" "${common[@]}" -runs=0 "$seeds" >"$log.seeds" 2>&1; then
    echo "fuzz $name: a seed fails; see $log.seeds"; tail -40 "$log.seeds"; return 1
  fi
  if ! "$program" "${common[@]}" -max_total_time="$FUZZ_SECONDS" "$corpus" "$seeds" >"$log.fuzz" 2>&1; then
    echo "fuzz $name: fuzzing found a fault; see $log.fuzz"; tail -60 "$log.fuzz"; return 1
  fi
  local seedCount runs
  seedCount=$(find "$seeds" -type f | wc -l)
  runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$log.fuzz")
  echo "fuzz $name: $seedCount seeds clean; fuzzed $runs, no crash, hang or leak"
}

phase_start "Fuzzing each reader for ${FUZZ_SECONDS} s"
mkdir -p "$FUZZ_DIR/logs"
names=()
for source in "$SOURCE_DIR"/tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  names+=("$name")
done
declare -A fuzz_pid
running=0
for name in "${names[@]}"; do
  wait_for_slot
  fuzz_one "$name" >"$FUZZ_DIR/logs/$name.summary" 2>&1 &
  fuzz_pid[$name]=$!
done
for name in "${names[@]}"; do
  if wait "${fuzz_pid[$name]}"; then pass; else fail "fuzz $name"; fi
  cat "$FUZZ_DIR/logs/$name.summary"
done
phase_end

# --- User actions ----------------------------------------------------------
# The sequences go on past a fault, so that the run counts every fault by its
# kind; the first of each kind is shrunk to the keys and clicks to replay.
phase_start "Fuzzing user actions: seed $ACTION_SEED, $ACTION_SEQUENCES sequences of 150 actions, $JOBS at once"
action_log=$BUILD_DIR/logs/action_fuzz.log
mkdir -p "$BUILD_DIR/logs"
if (cd "$BUILD_DIR/tests" && QT_QPA_PLATFORM=offscreen ./action_tests --fuzz --seed "$ACTION_SEED" \
      --sequences "$ACTION_SEQUENCES" --length 150 --jobs "$JOBS" --budget "$ACTION_BUDGET" --keep-going \
      >"$action_log" 2>&1); then
  pass
else
  fail "action fuzz (seed $ACTION_SEED; log in $action_log)"
  grep -v "^action fuzz: [0-9]* actions" "$action_log" | tail -80
fi
grep "^action fuzz: [0-9]* actions" "$action_log" || true
phase_end

# --- Sanitized engine tests ------------------------------------------------
# The test programs of the fuzz programs' build: their libraries are built.
phase_start "Building the tests under the sanitizers in $SANITIZE_DIR"
# The list is read once: grep -q ending a pipe early would fail ninja with
# SIGPIPE, and under pipefail drop a test program without a word.
known=$(ninja -C "$SANITIZE_DIR" -t targets all 2>/dev/null)
targets=()
sanitized=("${ENGINE_TESTS[@]}")
[ "$SANITIZE_GUI" = 1 ] && sanitized+=("$GUI_TESTS")
for t in "${sanitized[@]}"; do
  if grep -q "^$t:" <<<"$known"; then targets+=("$t"); fi
done
cmake --build "$SANITIZE_DIR" -j"$JOBS" --target "${targets[@]}"
phase_end

phase_start "Running the engine tests under the sanitizers (killed saves: $SCORVANE_KILL_TRIALS)"
mkdir -p "$SANITIZE_DIR/logs"
declare -A test_pid
running=0
engine=()
for t in "${targets[@]}"; do
  [ "$t" = "$GUI_TESTS" ] || engine+=("$t")
done
for t in "${engine[@]}"; do
  wait_for_slot
  (cd "$SANITIZE_DIR/tests" && "./$t" --gtest_shuffle --gtest_random_seed=$((SHUFFLE_SEED + 1)) --gtest_brief=1 \
    >"$SANITIZE_DIR/logs/$t.log" 2>&1) &
  test_pid[$t]=$!
done
for t in "${engine[@]}"; do
  log=$SANITIZE_DIR/logs/$t.log
  if wait "${test_pid[$t]}" && ! grep -q "runtime error:\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer" "$log"; then
    pass
    echo "sanitized $t: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran.*' "$log" | head -1)"
  else
    fail "sanitized $t"
    grep -n -A30 "runtime error:\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|FAILED\|Failure" "$log" | head -80
  fi
  grep -h "^killed saves\|^killed settings writes" "$log" || true
done
phase_end

# The GUI tests as the test command runs them: offscreen, each test in a
# process of its own, JOBS at once. A test that fails or draws a sanitizer
# report leaves its log in logs/gui/.
if [[ " ${targets[*]} " == *" $GUI_TESTS "* ]]; then
  phase_start "Running the GUI tests under the sanitizers, offscreen"
  gui_logs=$SANITIZE_DIR/logs/gui
  rm -rf "$gui_logs"
  mkdir -p "$gui_logs"
  (cd "$SANITIZE_DIR/tests" && "./$GUI_TESTS" --gtest_list_tests | awk '/^[^ ]/ {suite = $1} /^  / {print suite $1}' \
    >"$gui_logs/list")
  (cd "$SANITIZE_DIR/tests" && QT_QPA_PLATFORM=offscreen xargs -P "$JOBS" -I{} sh -c '
      log="$2/$(printf %s "$1" | tr / _).log"
      if "./$0" --gtest_filter="$1" --gtest_brief=1 >"$log" 2>&1 &&
         ! grep -q "runtime error:\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer" "$log"; then
        rm -f "$log"
      else
        echo "$1" >>"$2/failed"
      fi' "$GUI_TESTS" {} "$gui_logs" <"$gui_logs/list")
  if [ -s "$gui_logs/list" ] && [ ! -e "$gui_logs/failed" ]; then
    pass
    echo "sanitized $GUI_TESTS: $(wc -l <"$gui_logs/list") tests, each in its own process, no failure or report"
  else
    fail "sanitized $GUI_TESTS"
    while read -r name; do
      log="$gui_logs/$(printf %s "$name" | tr / _).log"
      echo "--- $name"
      grep -n -A30 "runtime error:\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|FAILED\|Failure" "$log" | head -40
    done < <(head -20 "$gui_logs/failed" 2>/dev/null)
  fi
  phase_end
fi

echo
echo "reliability: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
