#!/usr/bin/env bash
# The main job: builds drawdt, converts the bundled example drawings (or the drawings given
# as arguments) to PNG and DR2D, loads each DR2D again and renders it, and says where the
# results are.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" >&2
drawdt=$top/build/drawdt
out=$top/out
mkdir -p "$out"
if [ $# -gt 0 ]; then drawings=("$@"); else drawings=("$top"/examples/*.svg); fi
for drawing in "${drawings[@]}"; do
  name=$(basename "${drawing%.*}")
  "$drawdt" render "$drawing" -o "$out/$name.png"
  "$drawdt" convert "$drawing" -o "$out/$name.dr2d"
  "$drawdt" render "$out/$name.dr2d" -o "$out/$name.dr2d.png"
  echo "$drawing:"
  echo "  picture            $out/$name.png"
  echo "  DR2D drawing       $out/$name.dr2d"
  echo "  DR2D drawn again   $out/$name.dr2d.png"
done
echo "Look at one in a window with: $drawdt view $out/$name.dr2d"
