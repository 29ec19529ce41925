#!/usr/bin/env bash
# The main job: builds drawdt and shows what it does with the bundled example drawing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" >&2
drawing=${1:-$top/examples/lighthouse.svg}
"$top/build/drawdt" records "$drawing"
