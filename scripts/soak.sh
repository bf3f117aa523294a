#!/usr/bin/env bash
# The monitor's long run: Run Monitor over 50 hosts (answering, silent,
# unresolvable) for a simulated day, with alert mails to a real SMTP server,
# under AddressSanitizer with LeakSanitizer and UBSan. It checks that the event
# log stays at its cap, the heap does not grow, every alert mail arrives and
# nothing leaks, and prints the memory figures.
#
# Builds only the test program it needs (and the libraries under it) into
# build-asan/, the build scripts/sanitize.sh uses.
#
#   ./scripts/soak.sh            # the whole day, 24 simulated hours
#   ./scripts/soak.sh 4          # a shorter day (at least 4 hours)
#   ./scripts/soak.sh --lsan     # the normal build (build/) with the LeakSanitizer
#                                # runtime preloaded: no second build, leaks only
#                                # (the heap count is the ASan run's); what CI runs
#
# KOX_JOBS sets the build's parallel jobs; --no-deps skips the package check
# (scripts/test.sh has made it already).
set -euo pipefail
cd "$(dirname "$0")/.."
deps=1
lsan=0
hours=24
for arg in "$@"; do
  case "$arg" in
    --no-deps) deps=0 ;;
    --lsan) lsan=1 ;;
    *) hours=$arg ;;
  esac
done
if [ "$deps" = 1 ]; then
  ./scripts/install-deps.sh --test
fi
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false'
export KOX_SOAK_HOURS=$hours
if [ "$lsan" = 1 ]; then
  build_dir=${KOX_BUILD_DIR:-build}
  runtime=$(gcc -print-file-name=liblsan.so)
  runtime=$(readlink -f "$runtime")
  [ -f "$runtime" ] || { echo "soak: no LeakSanitizer runtime (liblsan0)" >&2; exit 1; }
  cmake --build "$build_dir" --parallel "${KOX_JOBS:-$(nproc)}" --target app_gui_tests
  export LSAN_OPTIONS=${LSAN_OPTIONS:-detect_leaks=1:exitcode=23}
  LD_PRELOAD=$runtime exec "$build_dir/tests/app_gui_tests" --gtest_filter='Soak.*'
fi
build_dir=build-asan
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOX_WERROR=ON -DKOX_SANITIZE=ON \
  -DKOX_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel "${KOX_JOBS:-$(nproc)}" --target app_gui_tests
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
exec "$build_dir/tests/app_gui_tests" --gtest_filter='Soak.*'
