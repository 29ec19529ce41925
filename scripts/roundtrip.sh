#!/usr/bin/env bash
# Round trip through DR2D on real drawings from Debian's openclipart-svg: each drawing is
# rendered from its SVG, converted to DR2D at the same size and rendered again from the DR2D;
# the two pictures are compared over the pixels drawn in either (drawdt_agreement), and the
# share of drawings whose round trip keeps 99% of those pixels (within TOLERANCE, default 32
# of 255) is reported. Drawings that use what drawdt does not draw yet (text, patterns, clip
# paths, masks, filters, images, markers, <use>) are left out, by a test on their text that
# does not depend on drawdt, so that runs before and after a change count the same files.
# The set: every STEP-th (default 20) drawing under 150 KB, sorted by path.
# Usage: scripts/roundtrip.sh [drawdt options...]   (e.g. --classic)
# NOBUILD=1 uses build/ as it is; DRAWDT=PROGRAM another drawdt; OUT=DIR keeps the files.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/measure_common.sh" openclipart-svg
step=${STEP:-20}
unsupported='<(text|pattern|clipPath|mask|filter|image|marker|use)[ >/]|clip-path|mask=|filter:|filter='

mapfile -t all < <(clipart_sample 1)
total=0 kept=0 failed=0 left_out=0
for ((i = 0; i < ${#all[@]}; i += step)); do
  d=${all[i]}
  if grep -Eq "$unsupported" "$clipart/$d"; then left_out=$((left_out + 1)); continue; fi
  name=$(echo "$d" | tr / _)
  svg_png=$out/$name.svg.png dr2d=$out/$name.dr2d dr2d_png=$out/$name.dr2d.png
  total=$((total + 1))
  if ! "$drawdt" render "$clipart/$d" -o "$svg_png" --width "$width" -q "$@" 2>/dev/null; then
    failed=$((failed + 1)); printf '%-70s failed (svg)\n' "$d"; continue
  fi
  read -r w h <<<"$("$agree" --size "$svg_png")"
  if ! "$drawdt" convert "$clipart/$d" -o "$dr2d" --size "${w}x$h" -q "$@" 2>/dev/null ||
     ! "$drawdt" render "$dr2d" -o "$dr2d_png" --size "${w}x$h" -q "$@" 2>/dev/null; then
    failed=$((failed + 1)); printf '%-70s failed (dr2d)\n' "$d"; continue
  fi
  a=$("$agree" "$dr2d_png" "$svg_png" "$tolerance")
  awk "BEGIN { exit !($a >= 0.99) }" && kept=$((kept + 1))
  printf '%-70s %s\n' "$d" "$a"
done
echo "round trip through DR2D: ${kept} of ${total} drawings within 1% of their drawn pixels ($(awk "BEGIN { printf \"%.1f\", $total ? 100 * $kept / $total : 0 }")%), ${failed} failed; ${left_out} left out for features not drawn; every ${step}th drawing under 150 KB, ${width} wide"
