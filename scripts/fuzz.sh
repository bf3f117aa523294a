#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (or $KOX_FUZZ_BUILD_DIR)
# and runs each one for a short while ($KOX_FUZZ_SECONDS, 20 by default), starting
# from the seed files in tests/fuzz/seeds/. A finding stops the run with the
# crashing input saved in the build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
./scripts/install-deps.sh --fuzz
build_dir=${KOX_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${KOX_FUZZ_SECONDS:-20}
export CC=clang CXX=clang++
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKOX_FUZZ=ON -DKOX_TESTS=OFF -DKOX_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target fuzz_targets --parallel "${KOX_JOBS:-$(nproc)}"
for target in HostFileFuzz IniFileFuzz SmtpReplyFuzz ModemLineFuzz IcmpReplyFuzz SnmpResponseFuzz \
  AddressWalkFuzz TerminalScreenFuzz WebConfigFuzz; do
  corpus="$build_dir/fuzz-corpus/$target"
  mkdir -p "$corpus"
  echo "== $target: ${seconds}s"
  (cd "$build_dir" && "./tests/fuzz/$target" -max_total_time="$seconds" -max_len=65536 \
    -print_final_stats=1 "fuzz-corpus/$target" "$root/tests/fuzz/seeds/$target")
done
