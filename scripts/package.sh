#!/usr/bin/env bash
# Builds the Debian package korvane-ox_<version>_amd64.deb: a Release build in
# build-release/ (or $KOX_PACKAGE_BUILD_DIR) for the prefix /usr, then
# `cpack -G DEB` there. Prints the package's path as the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --package
build_dir=${KOX_PACKAGE_BUILD_DIR:-build-release}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKOX_TESTS=OFF -DKOX_BENCH=OFF -DKOX_WERROR=ON ${KOX_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --parallel "${KOX_JOBS:-$(nproc)}" >&2
(cd "$build_dir" && cpack -G DEB) >&2
version=$("$build_dir/korvane-ox" --version | awk '{print $2}')
realpath "$build_dir/korvane-ox_${version}_amd64.deb"
