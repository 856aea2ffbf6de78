#!/usr/bin/env bash
# Builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
phase_start "Installing the packages the build needs"
install_missing_packages
phase_end
# A warning fails the build here.
SCORVANE_CMAKE_OPTIONS=(-DSCORVANE_WERROR=ON)
# CI runs no benchmark, and so does not build them (their measurements are
# made in a build of your own).
# Its optimised code keeps functions and lines as its debugging information
# (what a backtrace needs), not where each variable lives: at -O2 that
# tracking of variables is up to half of a unit's compile time.
if [ "${CI:-}" = true ]; then
  SCORVANE_CMAKE_OPTIONS+=(-DSCORVANE_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
fi
phase_start "Building everything in $BUILD_DIR"
build_project
phase_end
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
phase_start "Running every test, each in a process of its own"
# Twice as many at once as there are processors: a test that waits (for a
# timer, a child program, music played at its pace) leaves its processor to
# another. No test holds the program to a time on the clock, so a loaded
# machine only makes the run longer.
ctest --output-on-failure -j"$((2 * $(nproc)))"
phase_end
