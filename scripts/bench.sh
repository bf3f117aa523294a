#!/usr/bin/env bash
# Builds the benchmarks and runs each, printing its figures beside the targets,
# then one table of every figure: target, measured value, the same work done
# by a standard tool where there is one (snmpwalk, ping), and the ratio to it.
# Some need root (network namespaces, raw ICMP).
#
#   ./scripts/bench.sh [NAME...]
#
# runs every benchmark, or only those named (MonitorStartup, MonitorWindow, ...).
# KOX_BENCH_HOSTS picks the host counts of the Monitor window's start-up and
# fill benchmarks for a quicker run (default "1000 10000 100000"; the fill
# takes the largest): KOX_BENCH_HOSTS="1000 10000" ./scripts/bench.sh MonitorStartup
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --test
./scripts/build.sh
hosts=${KOX_BENCH_HOSTS:-1000 10000 100000}
largest=$(tr ' ' '\n' <<<"$hosts" | sort -n | tail -1)
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export KOX_BENCH_TABLE=$runtime/table.tsv
: >"$KOX_BENCH_TABLE"
status=0
for b in build/bench/bench_*; do
  [[ -f "$b" && -x "$b" ]] || continue
  name=$(basename "$b")
  name=${name#bench_}
  if (($#)) && [[ " $* " != *" $name "* ]]; then
    continue
  fi
  echo "== bench_$name"
  case "$name" in
    # The benchmarks of the Monitor and Tools windows run on a real X display.
    MonitorStartup)
      # shellcheck disable=SC2086 # one argument per host count
      XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x800x24' "$b" $hosts || status=1 ;;
    MonitorWindow)
      XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x800x24' "$b" "$largest" || status=1 ;;
    ToolsScan)
      XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x800x24' "$b" || status=1 ;;
    # The Tools window's Get All, at its first size and filling a large screen.
    SnmpWindow)
      XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1920x1200x24' "$b" || status=1 ;;
    *)
      QT_QPA_PLATFORM=offscreen "$b" || status=1 ;;
  esac
done

echo
echo "== Summary"
awk -F'\t' '
  BEGIN { n = 1; split("Figure|Target|Measured|Peer|Ratio to peer|Met", head, "|")
          for (c = 1; c <= 6; c++) { cellv[0, c] = head[c]; w[c] = length(head[c]) } }
  { for (c = 1; c <= 6; c++) { cellv[n, c] = $c; if (length($c) > w[c]) w[c] = length($c) } n++ }
  function line(r,   c, out) { out = "|"; for (c = 1; c <= 6; c++) out = out sprintf(" %-*s |", w[c], cellv[r, c]); print out }
  END { line(0); out = "|"; for (c = 1; c <= 6; c++) { d = ""; for (i = 0; i < w[c] + 2; i++) d = d "-"; out = out d "|" } print out
        for (r = 1; r < n; r++) line(r) }' "$KOX_BENCH_TABLE"
exit $status
