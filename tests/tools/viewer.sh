#!/usr/bin/env bash
# drawdt view in a real window under Xvfb: the window shows the drawing, laid out again
# after a resize; S saves beside the file under a free name. Skipped (77) without Xvfb.
source "$(dirname "$0")/lib.sh" "$1"
command -v Xvfb > /dev/null || { echo "Xvfb not found: skipped"; exit 77; }
"$DRAWDT" view /nonexistent 2>&1 | grep -q "without the viewer" && { echo "drawdt has no viewer: skipped"; exit 77; }
cd "$TMP"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> display 2> /dev/null &
xvfb=$!
trap 'kill $xvfb 2> /dev/null; wait $xvfb 2> /dev/null; rm -rf "$TMP"' EXIT
for _ in $(seq 50); do [ -s display ] && break; sleep 0.1; done
export DISPLAY=:$(cat display)
# The software renderer reads back exactly what was drawn. SDL and the X libraries keep
# memory to the end, which is none of ours.
export SDL_RENDER_DRIVER=software ASAN_OPTIONS=detect_leaks=0

cp "$LIGHTHOUSE" house.svg
out=$("$DRAWDT" view house.svg --size 320x240 --resize 400x300 --keys s --screenshot shot.png --exit-after-draw)
check "the viewer runs and closes (status $?)" [ $? -eq 0 ]
"$DRAWDT" render house.svg --size 400x300 -o expected.png
check "the window after the resize shows the drawing at the new size" cmp -s shot.png expected.png
check "S saves beside the file" is_dr2d house.dr2d
check "the save is reported on stdout" [ "$out" = "saved house.dr2d" ]
# The saved header holds the box of the last layout: the window's 400 x 300 as IEEE floats.
check "the saved drawing has the resized box" grep -q "43c8000043960000" <(od -An -tx1 -v house.dr2d | tr -d ' \n')

# --classic: the platform's drawing, in the box one pixel smaller than the window.
mkdir classic && cp "$LIGHTHOUSE" classic/house.svg
"$DRAWDT" view classic/house.svg --classic --size 400x300 --keys s --screenshot classic/shot.png --exit-after-draw > /dev/null
"$DRAWDT" render classic/house.svg --classic --size 400x300 -o classic/expected.png
check "--classic: the window shows the classic drawing" cmp -s classic/shot.png classic/expected.png
check "--classic: the window differs from the default" [ "$(cksum < classic/shot.png)" != "$(cksum < shot.png)" ]
check "--classic: the saved box is 399 x 299" grep -q "43c7800043958000" <(od -An -tx1 -v classic/house.dr2d | tr -d ' \n')

before=$(cksum < house.dr2d)
out=$("$DRAWDT" view house.svg --size 200x150 --keys s --exit-after-draw)
check "a second save takes the next free name" [ "$out" = "saved house-1.dr2d" ]
check "the second save is a DR2D file" is_dr2d house-1.dr2d
check "an existing file is not overwritten" [ "$(cksum < house.dr2d)" = "$before" ]

err=$("$DRAWDT" view missing.svg 2>&1)
check "a missing file: status 1" [ $? -eq 1 ]
check "a missing file: the reason" [ "$err" = "drawdt: missing.svg: no such file" ]
finish
