#!/usr/bin/env bash
# Builds the project twice, plainly and with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs the whole test suite in both builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
for variant in "" --sanitize; do
  "$top/scripts/build.sh" $variant
  dir=$top/build
  [ -n "$variant" ] && dir=$top/build-asan
  echo "== tests in $(basename "$dir")"
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)")
done
