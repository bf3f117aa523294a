#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. Tests that
# start peers (network namespaces, an SMTP server, raw ICMP) need root. The
# package test, which installs the package system-wide and adds a user, runs
# only under CI=true or with KOX_PACKAGE_TEST=1 and is reported skipped otherwise.
#
# Run without arguments (as CI does), it then runs every test binary once more
# as one process, all its tests in turn (ctest gives each test a process of its
# own, so a wait one test leaves behind would wake in the next one unseen there;
# KOX_WHOLE=0 skips this), and the monitor's soak for a whole simulated day
# under LeakSanitizer (scripts/soak.sh --lsan: the suite's own build with the
# runtime preloaded; the suite itself runs six hours of it and checks the
# heap). Arguments go to ctest and skip both; KOX_SOAK=0 skips the soak,
# KOX_SOAK_HOURS sets its simulated hours.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --test
./scripts/build.sh
(cd "${KOX_BUILD_DIR:-build}" &&
  ctest --output-on-failure --timeout 600 -j "${KOX_TEST_JOBS:-$(nproc)}" "$@")
if [ $# -eq 0 ] && [ "${KOX_WHOLE:-1}" != 0 ]; then
  # The binaries run side by side, as many at once as ctest runs tests (their
  # tests already share the machine under ctest); each one's output is shown
  # whole, in name order, once all have ended.
  whole=$(mktemp -d)
  trap 'rm -rf "$whole"' EXIT
  jobs_max=${KOX_TEST_JOBS:-$(nproc)}
  binaries=("${KOX_BUILD_DIR:-build}"/tests/*_tests)
  for binary in "${binaries[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
    platform=${QT_QPA_PLATFORM:-}
    case "$binary" in *_gui_tests) platform=offscreen ;; esac
    name=$(basename "$binary")
    (
      rc=0
      QT_QPA_PLATFORM=$platform QT_LOGGING_RULES='qt.qpa.*=false' timeout 600 "$binary" --gtest_brief=1 \
        >"$whole/$name.log" 2>&1 || rc=$?
      echo "$rc" >"$whole/$name.rc"
    ) &
  done
  wait
  failed=0
  for binary in "${binaries[@]}"; do
    name=$(basename "$binary")
    echo "== $name as one process"
    cat "$whole/$name.log"
    if [ "$(cat "$whole/$name.rc" 2>/dev/null || echo 1)" != 0 ]; then
      echo "== $name as one process FAILED"
      failed=1
    fi
  done
  [ "$failed" = 0 ]
fi
if [ $# -eq 0 ] && [ "${KOX_SOAK:-1}" != 0 ]; then
  ./scripts/soak.sh --no-deps --lsan "${KOX_SOAK_HOURS:-24}"
fi
