#!/usr/bin/env bash
# The fuzzer of user actions run as long as you like: random keys, clicks
# and menu commands played on the score window, the program's rules checked
# after each action, every start score (templates, tests/data, a new score)
# in turn. A sequence that fails is shrunk to the shortest that still fails
# and printed as the keys and clicks to replay.
#
#   scripts/action_fuzz.sh [SEED [SEQUENCES [LENGTH]]]
#
#   SEED       the seed of the sequences (1)
#   SEQUENCES  how many sequences (200)
#   LENGTH     actions in each (150)
#   SCORVANE_JOBS         sequences at once (nproc)
#   SCORVANE_KEEP_GOING=1 goes on after a fault, counting each kind
#   SCORVANE_ACTION_BUDGET seconds an action may take before it counts as a hang (20)
#
# A shrunk sequence replays with
#   build/tests/action_tests --replay FILE --start START
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

SEED=${1:-1}
SEQUENCES=${2:-200}
LENGTH=${3:-150}
JOBS=${SCORVANE_JOBS:-$(nproc)}
KEEP=()
[ "${SCORVANE_KEEP_GOING:-0}" = 1 ] && KEEP=(--keep-going)

SCORVANE_CMAKE_OPTIONS=(-DSCORVANE_WERROR=ON)
phase_start "Building the action fuzzer in $BUILD_DIR"
build_project --target action_tests
phase_end

phase_start "Fuzzing user actions: seed $SEED, $SEQUENCES sequences of $LENGTH actions, $JOBS at once"
cd "$BUILD_DIR/tests"
status=0
QT_QPA_PLATFORM=offscreen ./action_tests --fuzz --seed "$SEED" --sequences "$SEQUENCES" --length "$LENGTH" \
  --jobs "$JOBS" --budget "${SCORVANE_ACTION_BUDGET:-20}" ${KEEP[@]+"${KEEP[@]}"} || status=$?
phase_end
exit $status
