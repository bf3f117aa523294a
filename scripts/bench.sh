#!/usr/bin/env bash
# Builds the benchmarks and runs each, printing its figures beside the targets.
# Some need root (network namespaces, raw ICMP).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --test
./scripts/build.sh
status=0
for b in build/bench/bench_*; do
  [[ -f "$b" && -x "$b" ]] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" || status=1
done
exit $status
