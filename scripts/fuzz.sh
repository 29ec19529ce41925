#!/usr/bin/env bash
# Fuzzing with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (clang).
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options]   runs the target (svg, dr2d or iff)
#   scripts/fuzz.sh --replay [TARGET...]                 runs every committed input once
#
# Builds into build-fuzz/ first, installing clang and its runtimes when they are missing.
# A run starts from the committed seeds (fuzz/corpus/TARGET, only read) and the inputs of
# earlier runs (build-fuzz/corpus/TARGET, where new ones go); what fails is written to
# build-fuzz/findings/TARGET/. Exit status 0 when nothing was found.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
targets=(svg dr2d iff)
usage() { echo "usage: $0 TARGET SECONDS [libFuzzer options] | $0 --replay [TARGET...]  (TARGET: ${targets[*]})" >&2; exit 2; }
known() { local t; for t in "${targets[@]}"; do [ "$t" = "$1" ] && return 0; done; return 1; }
[ $# -ge 1 ] || usage

if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-dev >/dev/null
fi
deps=$("$top/scripts/deps.sh")
dir=$top/build-fuzz
mkdir -p "$dir"
# Runs started side by side build one after the other.
exec 9>"$dir/.build-lock"
flock 9
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -DDRAWDT_DEPS="$deps" -DDRAWDT_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
log=$dir/build.log
if ! cmake --build "$dir" -j"$(nproc)" --target fuzz_svg fuzz_dr2d fuzz_iff >"$log" 2>&1; then
  grep -E 'error|Error' "$log" | head -n 40 >&2
  echo "fuzz build failed; the whole output is in $log" >&2
  exit 1
fi
grep -E 'warning' "$log" >&2 || true
flock -u 9
exec 9>&-

# Leaks are reported by the tests; here they would stop every run at the first input
# that leaves a cached library behind.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# An input is a hang past 60 s: the seed that expands <use> up to the element budget takes
# 16 s of processor time under the sanitizers, and more on a busy machine.

if [ "$1" = --replay ]; then
  shift
  [ $# -gt 0 ] || set -- "${targets[@]}"
  for t in "$@"; do
    known "$t" || usage
    echo "== replaying fuzz/corpus/$t ($(ls "$top/fuzz/corpus/$t" | wc -l) inputs)"
    "$dir/fuzz_$t" -runs=0 -timeout=60 "$top/fuzz/corpus/$t" 2>&1 | tail -n 3
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz_$t failed on its committed corpus" >&2; exit 1; }
  done
  exit 0
fi

[ $# -ge 2 ] && known "$1" && [[ "$2" =~ ^[0-9]+$ ]] || usage
t=$1 seconds=$2
shift 2
mkdir -p "$dir/corpus/$t" "$dir/findings/$t"
dict=()
[ -f "$top/fuzz/$t.dict" ] && dict=(-dict="$top/fuzz/$t.dict")
exec "$dir/fuzz_$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$dir/findings/$t/" "${dict[@]}" "$@" "$dir/corpus/$t" "$top/fuzz/corpus/$t"
