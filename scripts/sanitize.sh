#!/usr/bin/env bash
# Builds into build-asan/ with AddressSanitizer and UBSan and runs the whole
# test suite there. Slower than scripts/test.sh; run it before a release and
# after touching coroutines or sockets.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --test
KOX_BUILD_DIR=build-asan KOX_CMAKE_ARGS="-DKOX_SANITIZE=ON -DKOX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug" ./scripts/build.sh
cd build-asan
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} exec ctest --output-on-failure --timeout 600 -j "${KOX_TEST_JOBS:-$(nproc)}" "$@"
