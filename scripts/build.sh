#!/usr/bin/env bash
# Builds the project into build/ (and, with --sanitize, into build-asan/ with
# AddressSanitizer and UndefinedBehaviorSanitizer), after installing what it needs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deps=$("$top/scripts/deps.sh")
dir=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags=(-DDRAWDT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S "$top" -B "$top/$dir" -DDRAWDT_DEPS="$deps" "${flags[@]}" >/dev/null
log=$top/$dir/build.log
if ! cmake --build "$top/$dir" -j"$(nproc)" >"$log" 2>&1; then
  grep -E 'error|Error' "$log" | head -n 40 >&2
  echo "build failed in $dir; the whole output is in $log" >&2
  exit 1
fi
grep -E 'warning' "$log" >&2 || true
