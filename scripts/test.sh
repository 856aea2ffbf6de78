#!/usr/bin/env bash
# Builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
phase_start "Installing the packages the build needs"
install_missing_packages
phase_end
# A warning fails the build here.
SCORVANE_CMAKE_OPTIONS=(-DSCORVANE_WERROR=ON)
phase_start "Building everything in $BUILD_DIR"
build_project
phase_end
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
phase_start "Running every test, each in a process of its own"
ctest --output-on-failure -j"$(nproc)"
phase_end
