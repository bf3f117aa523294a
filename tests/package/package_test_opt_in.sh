#!/usr/bin/env bash
# The package test changes the machine only when asked to:
#
#   package_test_opt_in.sh PACKAGE_INSTALL_TEST
#
# Run with each setting of CI and KOX_PACKAGE_TEST below, and with a build and
# source folder that do not exist, it must skip (exit 77, saying how to run it)
# where not asked, and go on where asked, failing there on the missing build
# before it changes anything.
set -euo pipefail

script=$1
missing=/nonexistent/kox-package-test
failures=0

# Each case: the environment settings, then "skip" or "run".
cases=(
    "|skip"
    "CI=false|skip"
    "CI=1|skip"
    "KOX_PACKAGE_TEST=0|skip"
    "KOX_PACKAGE_TEST=yes|skip"
    "KOX_PACKAGE_TEST=1|run"
    "CI=true|run"
    "CI=true KOX_PACKAGE_TEST=0|run"
)
for c in "${cases[@]}"; do
    settings=${c%|*}
    want=${c##*|}
    # shellcheck disable=SC2086 # the settings are words on purpose
    output=$(env -u CI -u KOX_PACKAGE_TEST $settings "$script" "$missing/build" "$missing/src" 2>&1) &&
        status=0 || status=$?
    if [[ $want == skip ]]; then
        if ((status != 77)) || [[ $output != *KOX_PACKAGE_TEST=1* ]]; then
            echo "FAIL [${settings:-nothing set}]: expected a skip (77) naming KOX_PACKAGE_TEST=1, got $status: $output" >&2
            failures=$((failures + 1))
        fi
    elif ((status == 77 || status == 0)); then
        echo "FAIL [$settings]: expected the test to run and fail on the missing build, got $status: $output" >&2
        failures=$((failures + 1))
    fi
done
((failures == 0)) || exit 1
echo "package test opt-in: all cases as expected"
