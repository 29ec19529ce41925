#!/usr/bin/env bash
# Benchmarks: SVG and DR2D loading, library opening, and drawdt render against
# rsvg-convert (whole processes, wall time and peak memory). Installs librsvg2-bin when missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deps=$("$top/scripts/deps.sh")
"$top/scripts/build.sh" >&2
command -v rsvg-convert >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq librsvg2-bin >/dev/null
tiger=$deps/share/svgtiny-testdata/data/tiger.svg

# A drawing of a few megabytes: the tiger's shapes many times over.
big=/tmp/drawdt-bench-big.svg
{
  head -n 3 "$tiger" | grep -v '^$' | head -n 1
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="900" height="900">'
  for i in $(seq 0 39); do
    echo "<g transform=\"translate($(( (i % 8) * 100 )) $(( (i / 8) * 150 ))) scale(0.2)\">"
    sed -n '/<g/,/<\/svg>/p' "$tiger" | sed '$d'
    echo '</g>'
  done
  echo '</svg>'
} > "$big"

"$top/build/drawdt_bench" "$top/build" "$tiger" "$big"

measure() {  # prints "best_wall_ms max_rss_kB" over 10 runs
  local best=999999 rss=0 t0 t1 ms m
  for _ in $(seq 10); do
    t0=$(date +%s%N)
    /usr/bin/time -f '%M' -o /tmp/drawdt-bench-time "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000 ))
    m=$(tail -n 1 /tmp/drawdt-bench-time)
    [ "$ms" -lt "$best" ] && best=$ms
    [ "$m" -gt "$rss" ] && rss=$m
  done
  echo "$(awk "BEGIN{printf \"%.1f\", $best / 1000}") $rss"
}
command -v /usr/bin/time >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
read -r dt dm <<<"$(measure "$top/build/drawdt" render "$tiger" -o /tmp/drawdt-bench.png --size 1000x800)"
read -r ct cm <<<"$(measure "$top/build/drawdt" render --classic "$tiger" -o /tmp/drawdt-bench.png --size 1000x800)"
read -r rt rm <<<"$(measure rsvg-convert -w 1000 -h 800 -o /tmp/drawdt-bench-rsvg.png "$tiger")"
echo "render tiger 1000x800: drawdt ${dt} ms, ${dm} kB peak; drawdt --classic ${ct} ms, ${cm} kB peak;" \
  "rsvg-convert ${rt} ms, ${rm} kB peak"
# The same on one processor (drawdt draws the bands of a picture on every processor it has),
# the wall ratio to rsvg-convert, and the sizes of the pictures written.
read -r dt1 _ <<<"$(measure taskset -c 0 "$top/build/drawdt" render "$tiger" -o /tmp/drawdt-bench.png --size 1000x800)"
echo "render tiger 1000x800: drawdt on one processor ${dt1} ms;" \
  "drawdt / rsvg-convert wall $(awk "BEGIN{printf \"%.2f\", $dt / $rt}") (one processor $(awk "BEGIN{printf \"%.2f\", $dt1 / $rt}"));" \
  "PNG $(stat -c %s /tmp/drawdt-bench.png) bytes, rsvg-convert's $(stat -c %s /tmp/drawdt-bench-rsvg.png)"

# Peak memory per pixel of a big picture (8000 x 6400), in both ways of drawing.
for mode in "" --classic; do
  /usr/bin/time -f '%M' -o /tmp/drawdt-bench-time "$top/build/drawdt" render $mode "$tiger" \
    -o /tmp/drawdt-bench.png --width 8000 >/dev/null 2>&1
  kb=$(tail -n 1 /tmp/drawdt-bench-time)
  echo "render tiger 8000x6400${mode:+ $mode}: $kb kB peak, $(awk "BEGIN{printf \"%.2f\", $kb * 1024 / (8000 * 6400)}") bytes a pixel"
done

# Pixel agreement with rsvg-convert (share of pixels within 32 of 255 on each channel) on
# libsvgtiny's test drawings, each at drawdt's nominal size, in both ways of drawing.
agree=()
for svg in "$deps"/share/svgtiny-testdata/data/*.svg; do
  # Some of them are broken on purpose: no size, no line.
  size=$("$top/build/drawdt" info "$svg" 2>/dev/null | awk '/^nominal size:/ {print $3 "x" $5}' || true)
  [ -n "$size" ] || continue
  "$top/build/drawdt" render "$svg" -o /tmp/drawdt-bench-a.png --size "$size" 2>/dev/null || continue
  "$top/build/drawdt" render --classic "$svg" -o /tmp/drawdt-bench-c.png --size "$size" 2>/dev/null || continue
  rsvg-convert -w "${size%x*}" -h "${size#*x}" -o /tmp/drawdt-bench-rsvg.png "$svg" 2>/dev/null || continue
  a=$("$top/build/drawdt_agreement" /tmp/drawdt-bench-a.png /tmp/drawdt-bench-rsvg.png)
  c=$("$top/build/drawdt_agreement" /tmp/drawdt-bench-c.png /tmp/drawdt-bench-rsvg.png)
  echo "agreement with rsvg-convert, $(basename "$svg") at $size: $a (--classic $c)"
  agree+=("$a")
done
[ "${#agree[@]}" -gt 0 ] && echo "median agreement: $(printf '%s\n' "${agree[@]}" | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}')"

# Round curves when large: a disc drawn 3000 pixels wide, the distance between drawdt's edge
# and rsvg-convert's along 3600 rays from its centre (and each one's from the true circle;
# both draw a circle as four cubic curves, which lie up to 0.03% of the radius outside it).
circle=/tmp/drawdt-bench-circle.svg
echo '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100"><circle cx="50" cy="50" r="45"/></svg>' > "$circle"
"$top/build/drawdt" render "$circle" -o /tmp/drawdt-bench-circle.png --size 3000x3000
rsvg-convert -w 3000 -h 3000 -o /tmp/drawdt-bench-circle-rsvg.png "$circle"
echo "circle 3000 wide, drawdt (A) against rsvg-convert (B): $("$top/build/circle_edges" /tmp/drawdt-bench-circle.png /tmp/drawdt-bench-circle-rsvg.png 1500 1500 1350)"

# libsvgtiny as we patch it: a real drawing made of one 1.65 MB path (openclipart's
# jacob_leisler_mo_01.svg, from Debian's openclipart-svg, installed when missing) to PNG at
# 1000 wide against rsvg-convert, and a generated path of 500,000 segments loaded (libsvgtiny's
# parse alone and the whole load through svg.datatype).
dpkg-query -W -f='${Status}' openclipart-svg 2>/dev/null | grep -q 'install ok installed' ||
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq openclipart-svg >/dev/null
jacob=/usr/share/openclipart/svg/people/clothing/hats/jacob_leisler_mo_01.svg
read -r dt dm <<<"$(measure "$top/build/drawdt" render "$jacob" -o /tmp/drawdt-bench.png --width 1000)"
read -r rt rm <<<"$(measure rsvg-convert -w 1000 -o /tmp/drawdt-bench-rsvg.png "$jacob")"
echo "render jacob_leisler_mo_01.svg 1000 wide: drawdt ${dt} ms, ${dm} kB peak; rsvg-convert ${rt} ms, ${rm} kB peak"

# A dense wide polygon: one DR2D polygon of 65535 points zigzagging across a drawing 4000
# units square with an outline 800 units wide (512 KB), drawn 2000 pixels wide. Its outline's
# pieces overlap hundreds deep; drawn as one nonzero fill, its cost grows with the edges'
# length and the pixels, not with the pieces' areas.
zigzag=/tmp/drawdt-bench-zigzag.dr2d
"$top/build/zigzag_dr2d" "$zigzag"
read -r zt zm <<<"$(measure "$top/build/drawdt" render "$zigzag" -o /tmp/drawdt-bench.png --width 2000)"
echo "render zigzag.dr2d ($(( $(stat -c %s "$zigzag") / 1024 )) KB) 2000 wide: drawdt ${zt} ms, ${zm} kB peak"

segments=/tmp/drawdt-bench-segments.svg
awk 'BEGIN {
  printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\"><path d=\"M0 0"
  for (i = 1; i <= 500000; i++) printf " L%.2f,%.2f", (i * 7919) % 1000 + 0.25, (i * 104729) % 1000 + 0.5
  print "\" fill=\"none\" stroke=\"#000000\"/></svg>"
}' > "$segments"
echo "a path of 500,000 segments ($(( $(stat -c %s "$segments") / 1024 )) KB):"
"$top/build/drawdt_bench" "$top/build" "$segments"

# Batch conversion in worker processes: 300 real drawings from Debian's openclipart-svg
# (every 22nd file by name, one per base name), -j 2 against -j 1; best wall time of 3.
clipart=/usr/share/openclipart/svg
batch_list=/tmp/drawdt-bench-batch.txt
find "$clipart" -name '*.svg' | LC_ALL=C sort | awk -F/ '!seen[$NF]++' | awk 'NR % 22 == 0' | head -n 300 > "$batch_list"
batch() {  # prints the best wall time in ms of drawdt convert --outdir with -j $1
  local best=999999 t0 t1 ms
  for _ in 1 2 3; do
    rm -rf /tmp/drawdt-bench-batch
    t0=$(date +%s%N)
    xargs -a "$batch_list" -d '\n' "$top/build/drawdt" convert --outdir /tmp/drawdt-bench-batch -j "$1" -q 2>/dev/null || true
    t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    [ "$ms" -lt "$best" ] && best=$ms
  done
  echo "$best"
}
j1=$(batch 1)
j2=$(batch 2)
echo "batch of $(wc -l < "$batch_list") openclipart drawings to DR2D: -j 1 ${j1} ms, -j 2 ${j2} ms, ratio $(awk "BEGIN{printf \"%.2f\", $j2 / $j1}") ($(nproc) processors)"
