#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. Tests that
# start peers (network namespaces, an SMTP server, raw ICMP) need root.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --test
./scripts/build.sh
cd "${KOX_BUILD_DIR:-build}"
exec ctest --output-on-failure --timeout 600 -j "${KOX_TEST_JOBS:-$(nproc)}" "$@"
