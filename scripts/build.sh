#!/usr/bin/env bash
# Configures and builds into build/ (or $KOX_BUILD_DIR) with Ninja.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KOX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOX_WERROR=ON ${KOX_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --parallel "${KOX_JOBS:-$(nproc)}"
