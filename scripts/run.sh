#!/usr/bin/env bash
# Builds the program and starts it, optionally with a score file to open.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
build_project --target scorvane
exec "$BUILD_DIR/scorvane" "$@"
