#!/usr/bin/env bash
# Formats every C++ file of the project with the repository's .clang-format;
# with --check, lists the files that differ and fails instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed: run scripts/install-deps.sh --test" >&2
  exit 1
fi
# Tracked and new files alike; a file deleted but not yet committed is left out.
files=()
while IFS= read -r f; do
  if [[ -f "$f" ]]; then files+=("$f"); fi
done < <(git ls-files --cached --others --exclude-standard --deduplicate \
           'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'packaging/*.cpp')
if ((${#files[@]} == 0)); then
  echo "No sources found: run this inside the project's git checkout" >&2
  exit 1
fi
if [[ "${1:-}" == "--check" ]]; then
  status=0
  for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || { echo "$f"; status=1; }
  done
  exit $status
fi
clang-format -i "${files[@]}"
