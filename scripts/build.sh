#!/usr/bin/env bash
# Configures and builds into build/ (or $KOX_BUILD_DIR) with Ninja.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KOX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOX_WERROR=ON ${KOX_CMAKE_ARGS:-} >/dev/null
# What an earlier tree built and this one no longer does (a test binary of a
# folder that has moved) goes, so that build/ holds only this tree's programs.
ninja -C "$build_dir" -t cleandead >/dev/null
cmake --build "$build_dir" --parallel "${KOX_JOBS:-$(nproc)}"
