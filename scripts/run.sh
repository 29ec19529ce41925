#!/usr/bin/env bash
# The main job: sets up what is missing, builds drawdt, converts the bundled example
# drawings (or the drawings given as arguments) to PNG and DR2D, loads each DR2D again and
# renders it, and says where the results are. It says which step it is on; everything the
# steps print goes to a log file that it names.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/out
mkdir -p "$out"
log=$out/run.log
: > "$log"
echo "drawdt: the full log of this run is in $log"
step=0
say() { echo "[$step/4] $*"; }
# A step that fails says so on the standard error that the run began with (fd 3), even
# from within a step whose own errors go to the log.
exec 3>&2
trap 'status=$?; if [ $status -ne 0 ]; then
        echo "step $step failed; the last lines of $log:" >&3; tail -n 25 "$log" >&3; fi' EXIT

# 1 and 2: scripts/deps.sh installs the missing Debian packages, then builds libsvgtiny from
# Debian's netsurf source (once: later runs find it built). Its lines tell the step.
step=1
say "packages: checking the Debian packages the build needs"
building=0
deps=$({ "$top/scripts/deps.sh" 2>&1 > "$out/.deps-prefix" | while IFS= read -r line; do
  printf '%s\n' "$line" >> "$log"
  case $line in
    "deps: installing "*) echo "[1/4] packages: ${line#deps: } (apt-get; a few minutes)" >&2 ;;
    "deps: building "*) echo "[2/4] dependency build: ${line#deps: } (a few minutes, once)" >&2 ;;
  esac
done; } && cat "$out/.deps-prefix")
rm -f "$out/.deps-prefix"
step=2
grep -q '^deps: building ' "$log" || say "dependency build: libsvgtiny is built already in $deps"

# 3: only what the main job runs: drawdt with its class libraries (and its viewer), not the
# test suite.
step=3
say "project build: drawdt and the class libraries, into $top/build"
{
  cmake -S "$top" -B "$top/build" -DDRAWDT_DEPS="$deps"
  cmake --build "$top/build" --target drawdt -j"$(nproc)"
} >> "$log" 2>&1
grep -E 'warning' "$log" >&2 || true

# 4: the default drawing of every example, as PNG and DR2D, and the DR2D drawn again.
step=4
drawdt=$top/build/drawdt
if [ $# -gt 0 ]; then drawings=("$@"); else drawings=("$top"/examples/*.svg); fi
say "the default drawing: ${#drawings[@]} drawings into $out"
for drawing in "${drawings[@]}"; do
  name=$(basename "${drawing%.*}")
  {
    "$drawdt" render "$drawing" -o "$out/$name.png"
    "$drawdt" convert "$drawing" -o "$out/$name.dr2d"
    "$drawdt" render "$out/$name.dr2d" -o "$out/$name.dr2d.png"
  } 2>> "$log"
  echo "$drawing:"
  echo "  picture            $out/$name.png"
  echo "  DR2D drawing       $out/$name.dr2d"
  echo "  DR2D drawn again   $out/$name.dr2d.png"
done
echo "Look at one in a window with: $drawdt view $out/$name.dr2d"
