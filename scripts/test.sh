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
  for binary in "${KOX_BUILD_DIR:-build}"/tests/*_tests; do
    platform=${QT_QPA_PLATFORM:-}
    case "$binary" in *_gui_tests) platform=offscreen ;; esac
    echo "== $(basename "$binary") as one process"
    QT_QPA_PLATFORM=$platform QT_LOGGING_RULES='qt.qpa.*=false' timeout 600 "$binary" --gtest_brief=1
  done
fi
if [ $# -eq 0 ] && [ "${KOX_SOAK:-1}" != 0 ]; then
  ./scripts/soak.sh --no-deps --lsan "${KOX_SOAK_HOURS:-24}"
fi
