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
cmake --build "$top/$dir" -j"$(nproc)" 2>&1 | grep -v '^\[' || true
test "${PIPESTATUS[0]}" = 0
